// Playback figures on the local demo server, for a 1 MB speaking movie, in
// one run:
// - first sound: the time to the first audible sound on the sound server's
//   null sink, from the double click on the resource in Aurilo, once Aurilo
//   has been idle for 3 s after its start and right after its window showed;
//   against the floor, a bare window whose player page (the same web player)
//   is loaded already, from the play request (goals: 1.3x and 2x the floor);
// - the resident memory of Aurilo and all its browser processes while the
//   movie plays, beside a bare QtWebEngine window playing the same movie
//   through the same player page (goal: within 1.0x).
// Needs an X display, a PulseAudio server with the sink "aurilo_null" (as the
// test command starts them), xdotool, and the built Aurilo, aurilo-httpd and
// aurilo-demo-gen beside this program.
//
//   bench_playback              run everything and print the figures
//   bench_playback --bare URL   (internal) a bare window playing URL
#include "browserhost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kAudible = 300.0; // RMS of a 10 ms block that counts as sound
constexpr int kRuns = 5;

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString tool(const char *name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
}

// Resident memory (kB) of a process and all its descendants.
qint64 treeRssKb(qint64 root)
{
    QMap<qint64, qint64> parentOf;
    QMap<qint64, qint64> rss;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(status.readAll());
        const auto ppid = QRegularExpression(QStringLiteral("PPid:\\s+(\\d+)")).match(text);
        const auto vmrss = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(text);
        if (ppid.hasMatch())
            parentOf[pid] = ppid.captured(1).toLongLong();
        if (vmrss.hasMatch())
            rss[pid] = vmrss.captured(1).toLongLong();
    }
    qint64 total = 0;
    for (auto it = rss.cbegin(); it != rss.cend(); ++it) {
        for (qint64 p = it.key(); p > 1; p = parentOf.value(p, 0)) {
            if (p == root) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

qint64 peakTreeRssKb(qint64 root, int forMs)
{
    qint64 peak = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < forMs) {
        peak = std::max(peak, treeRssKb(root));
        QTest::qWait(250);
    }
    return peak;
}

int bareWindow(const QString &url)
{
    BrowserHost host;
    host.resize(552, 390);
    host.show();
    host.Navigate(url);
    return QApplication::exec();
}

// The sink's monitor, read as it comes: heard() is the time, from start(),
// of the first audible 10 ms block.
class Recorder
{
public:
    bool open()
    {
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=aurilo_null.monitor"), QStringLiteral("--raw"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                         QStringLiteral("--rate=%1").arg(kRate),
                         QStringLiteral("--latency-msec=10")});
        if (!m_process.waitForStarted())
            return false;
        QTest::qWait(300);
        return true;
    }
    ~Recorder()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    // Waits until the sink is silent for a while (an earlier movie paused).
    void waitForSilence()
    {
        QElapsedTimer quiet;
        quiet.start();
        QElapsedTimer limit;
        limit.start();
        while (quiet.elapsed() < 500 && limit.elapsed() < 10000) {
            QTest::qWait(20);
            if (loudest(m_process.readAllStandardOutput()) > kAudible)
                quiet.restart();
        }
    }
    void start()
    {
        m_process.readAllStandardOutput(); // what came before
        m_pending.clear();
        m_timer.start();
    }
    // Milliseconds from start() to the first audible block, -1 when none
    // came within 15 s.
    double heard()
    {
        while (m_timer.elapsed() < 15000) {
            QTest::qWait(5);
            m_pending += m_process.readAllStandardOutput();
            while (m_pending.size() >= kBlock) {
                const bool audible = loudest(m_pending.first(kBlock)) > kAudible;
                m_pending.remove(0, kBlock);
                if (audible)
                    return m_timer.nsecsElapsed() / 1e6;
            }
        }
        return -1;
    }

private:
    static constexpr qsizetype kBlock = kRate / 100 * 2; // 10 ms of 16-bit samples

    static double loudest(const QByteArray &bytes)
    {
        double loudest = 0;
        for (qsizetype at = 0; at + kBlock <= bytes.size(); at += kBlock) {
            const auto *s = reinterpret_cast<const qint16 *>(bytes.constData() + at);
            double sum = 0;
            for (qsizetype i = 0; i < kBlock / 2; ++i)
                sum += double(s[i]) * s[i];
            loudest = std::max(loudest, std::sqrt(sum / (kBlock / 2)));
        }
        return loudest;
    }

    QProcess m_process;
    QByteArray m_pending;
    QElapsedTimer m_timer;
};

// The floor: a bare window whose player page is loaded already.
std::vector<double> floorTimes(const QString &url, int runs)
{
    std::vector<double> times;
    Recorder recorder;
    if (!recorder.open())
        return times;
    BrowserHost host;
    host.resize(552, 390);
    host.show();
    host.warmUp();
    QElapsedTimer limit;
    limit.start();
    while (
        !(host.page() && host.page()->url().scheme() == u"aurilo" && !host.page()->isLoading()) &&
        limit.elapsed() < 30000)
        QTest::qWait(20);
    QTest::qWait(1000);
    for (int run = 0; run < runs; ++run) {
        host.setMovieSuspended(true);
        recorder.waitForSilence();
        recorder.start();
        host.Navigate(url + QStringLiteral("?floor=%1").arg(run));
        const double ms = recorder.heard();
        if (ms >= 0)
            times.push_back(ms);
    }
    return times;
}

// Aurilo started in its folder; the time from the double click on its one
// resource to the first sound, the click given idleMs after the window
// showed.
double auriloFirstSound(const QString &program, int idleMs)
{
    Recorder recorder;
    if (!recorder.open())
        return -1;
    recorder.waitForSilence();
    QProcess aurilo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("aurilo.shell.debug=true"));
    aurilo.setProcessEnvironment(environment);
    aurilo.setReadChannel(QProcess::StandardError);
    aurilo.start(program, {});
    QByteArray seen;
    QElapsedTimer limit;
    limit.start();
    while (!seen.contains("the main window is shown") && limit.elapsed() < 30000 &&
           aurilo.state() != QProcess::NotRunning) {
        aurilo.waitForReadyRead(10);
        seen += aurilo.readAllStandardError();
    }
    // The window painted is not yet on the screen: the click waits until
    // the X server shows it.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--sync"),
                       QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^Aurilo$")});
    if (idleMs > 0)
        QTest::qWait(idleMs);
    // The first line of the entry list (the main window at the screen's corner).
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("172"), QStringLiteral("135"),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("1")});
    recorder.start();
    const double ms = recorder.heard();
    aurilo.terminate();
    if (!aurilo.waitForFinished(10000))
        aurilo.kill();
    return ms;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    BrowserHost::registerSchemes();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == u"--bare")
        return bareWindow(args.at(2));

    QTemporaryDir site;
    QTemporaryDir folder;
    const QString movie = site.filePath(QStringLiteral("flash/big.swf"));
    QDir().mkpath(site.filePath(QStringLiteral("flash")));
    QProcess generator;
    generator.start(tool("aurilo-demo-gen"),
                    {QStringLiteral("--swf"), movie, QStringLiteral("--text"),
                     QStringLiteral("静夜思。床前明月光，疑是地上霜。举头望明月，低头思故乡。"),
                     QStringLiteral("--min-bytes"), QStringLiteral("1000000")});
    if (!generator.waitForFinished(120000) || generator.exitCode() != 0) {
        std::fprintf(stderr, "cannot make the movie\n");
        return 1;
    }
    QProcess server;
    server.start(tool("aurilo-httpd"), {QStringLiteral("--root"), site.path(),
                                        QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted() || !server.waitForReadyRead(10000))
        return 1;
    const QString port = QString::fromLatin1(server.readLine()).trimmed().section(u' ', -1);
    const QString base = QStringLiteral("http://127.0.0.1:") + port;
    const QString url = base + QStringLiteral("/flash/big.swf");

    QFile::copy(tool("Aurilo"), folder.filePath(QStringLiteral("Aurilo")));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), tool("ruffle"), folder.path()});
    write(folder.filePath(QStringLiteral("Server.ini")),
          "[Server]\r\nBaseUrl=" + base.toLatin1() + "\r\n");
    // A catalog of one resource: the movie.
    write(folder.filePath(QStringLiteral("LDsend.Dll")),
          QByteArray("<root><category name=\"bench\"><data id=\"1\" title=\"big\" flashurl=\"") +
              url.toLatin1() + "\" /></category></root>");
    const QString program = folder.filePath(QStringLiteral("Aurilo"));

    // 1. The first sound, in turns, so that a busy moment weighs on all three.
    std::vector<double> floor, idle, early;
    for (int run = 0; run < kRuns; ++run) {
        for (double ms : floorTimes(url + QStringLiteral("?run=%1").arg(run), 1))
            floor.push_back(ms);
        if (const double ms = auriloFirstSound(program, 3000); ms >= 0)
            idle.push_back(ms);
        if (const double ms = auriloFirstSound(program, 0); ms >= 0)
            early.push_back(ms);
    }

    // 2. Memory while playing: a bare window, then Aurilo itself.
    QProcess bare;
    bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), url});
    bare.waitForStarted();
    QTest::qWait(4000);
    const qint64 bareKb = peakTreeRssKb(bare.processId(), 6000);
    bare.kill();
    bare.waitForFinished();

    QProcess aurilo;
    aurilo.start(program, {});
    aurilo.waitForStarted();
    QTest::qWait(5000);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("172"), QStringLiteral("135"),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("1")});
    QTest::qWait(4000);
    const qint64 auriloKb = peakTreeRssKb(aurilo.processId(), 6000);
    aurilo.terminate();
    aurilo.waitForFinished(10000);
    server.terminate();
    server.waitForFinished();

    const double f = median(floor);
    std::printf("first sound, 1 MB movie, median of %d runs each:\n", kRuns);
    std::printf("  floor (a bare window, its player page loaded): %.0f ms (%zu heard)\n", f,
                floor.size());
    std::printf("  Aurilo, idle 3 s after its start: %.0f ms, ratio %.2f  (goal <= 1.3; %zu "
                "heard)\n",
                median(idle), f > 0 ? median(idle) / f : 0.0, idle.size());
    std::printf("  Aurilo, right after its window showed: %.0f ms, ratio %.2f  (goal <= 2; %zu "
                "heard)\n",
                median(early), f > 0 ? median(early) / f : 0.0, early.size());
    std::printf("memory while playing: Aurilo and its browser processes %.1f MB, bare "
                "QtWebEngine window %.1f MB, ratio %.2f  (goal <= 1.0)\n",
                auriloKb / 1024.0, bareKb / 1024.0, bareKb ? double(auriloKb) / bareKb : 0.0);
    return 0;
}
