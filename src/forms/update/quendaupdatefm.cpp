/*
 * Drives the update window through a chain of asynchronous steps. Form_Load starts an HTTP read of
 * the update descriptor, and the response handlers show its progress; when it completes they store
 * the descriptor and read its fields, while a failed or invalid read counts down and tries again.
 * “升级” downloads the program with one DownLoad, and its completion fetches the .minisig file with
 * a second one. Only a signature that checkSignature accepts leads to install, which puts the
 * program in place, starts it and ends this process through the ender. A generation counter in
 * Private goes up on every load and every accepted close, so handlers that waited can tell that
 * their opening is over.
 */
#include "quendaupdatefm.h"

#include "appversion.h"
#include "contentserver.h"
#include "dialogservice.h"
#include "download.h"
#include "formmain.h"
#include "httprequest.h"
#include "minisign.h"
#include "modsl.h"
#include "programfolder.h"
#include "quendasz.h"
#include "rkhotkey.h"
#include "updatedescriptor.h"
#include "updateinstall.h"
#include "updatekey.h"
#include "updatelogging.h"
#include "wt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Spinner glyphs shown after “收到数据” when the length is unknown; d->cycle steps 0, 1, 2 and back to
// 0.
const QString kCycle[] = {QStringLiteral("／"), QStringLiteral("＼"), QStringLiteral("－")};

// A signature file is four short lines; anything much longer is not one.
constexpr qint64 kMaxSignatureBytes = 64 * 1024;

// Per cent, rounded to a whole number with halves to even.
int percent(qint64 part, qint64 whole)
{
    // With the default rounding mode, 3 of 8 is 37.5 and gives 38, and 1 of 8 is 12.5 and gives
    // 12. Callers only pass a positive whole; a part beyond the whole gives more than 100, which
    // they clamp for the bar.
    return int(std::nearbyint(double(part) / double(whole) * 100.0));
}

QString homePageText()
{
    return ContentServer::homePage().toString();
}

// A function-local static, so it exists from first use, starts as ModSl::EndAtOnce and is shared
// by every instance; setEnder assigns to it.
QuendaUpdateFm::Ender &ender()
{
    static QuendaUpdateFm::Ender end = [] { ModSl::EndAtOnce(); };
    return end;
}

} // namespace

struct QuendaUpdateFm::Private
{
    // Counts the openings and closings: a handler that waited checks it
    // afterwards and stops when the window it worked for is gone.
    int generation = 0;
    // Set by Form_Load and cleared by an accepted close; showModeless and closeEvent read it to
    // tell an open window from one that must start over.
    bool loaded = false;
    // A yes from queryUnload, spent by the next closeEvent so the question is not asked twice.
    bool closeAgreed = false;
    // The descriptor's Content-Length, or 0 when it is missing, unparsable or not positive; 0
    // switches the progress display to the spinner.
    qint64 contentLength = 0;
    qint64 received = 0;
    int cycle = 0;
    // Kept apart from UpDownLoad so that its completion goes to signatureArrived and not to the
    // program's handler.
    DownLoad *signatureDownLoad = nullptr;
    // Empty when no download waits for its signature; it is cleared whenever the file is handed on
    // or removed.
    QString programFile; // the downloaded program while its signature is fetched
};

// Builds the controls and both downloaders and wires their signals; the constructor reads nothing,
// and the descriptor is first read when showModeless calls Form_Load.
QuendaUpdateFm::QuendaUpdateFm(QWidget *parent)
    : QWidget(parent, Qt::Window), d(std::make_unique<Private>())
{
    adopt(this);
    setObjectName(QStringLiteral("QuendaUpdateFm"));
    setWindowTitle(QStringLiteral("Aurilo在线升级"));
    setAccessibleName(QStringLiteral("Aurilo在线升级"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    TopImG = new QLabel(this);
    TopImG->setObjectName(QStringLiteral("TopImG"));
    TopImG->setPixmap(QIcon(QStringLiteral(":/images/update-header.svg"))
                          .pixmap(QSize(420, 56), devicePixelRatioF()));
    TopImG->setFixedSize(420, 56);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("升级状态"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("升级日志"));
    Text1->setReadOnly(true);
    // Read-only, the log still takes the focus, so a screen reader can read
    // it line by line.
    Text1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Text1->setMinimumHeight(180);
    Label2 = new QLabel(QStringLiteral("升级进度："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    PBar1 = new QProgressBar(this);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setAccessibleName(QStringLiteral("升级进度"));
    PBar1->setRange(0, 100);
    PBar1->setValue(0);
    Label2->setBuddy(PBar1);
    BeginUpdate = new QPushButton(QStringLiteral("升级"), this);
    BeginUpdate->setObjectName(QStringLiteral("BeginUpdate"));
    // Stays off until a descriptor that was read gives a download address.
    BeginUpdate->setEnabled(false);
    JsUpdata = new QPushButton(QStringLiteral("关闭"), this);
    JsUpdata->setObjectName(QStringLiteral("JsUpdata"));

    UpDownLoad = new DownLoad(this, QStringLiteral("UpDownLoad"));
    d->signatureDownLoad = new DownLoad(this, QStringLiteral("UpDownLoadSignature"));

    auto *progress = new QHBoxLayout;
    progress->addWidget(Label2);
    progress->addWidget(PBar1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BeginUpdate);
    buttons->addWidget(JsUpdata);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addWidget(Label1);
    body->addWidget(Text1, 1);
    body->addLayout(progress);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(TopImG);
    layout->addLayout(body, 1);
    setFixedWidth(420);

    connect(BeginUpdate, &QPushButton::clicked, this, &QuendaUpdateFm::BeginUpdate_Click);
    connect(JsUpdata, &QPushButton::clicked, this, &QuendaUpdateFm::JsUpdata_Click);
    connect(UpDownLoad, &DownLoad::AsyncReadProgress, this,
            &QuendaUpdateFm::UpDownLoad_AsyncReadProgress);
    connect(UpDownLoad, &DownLoad::AsyncReadComplete, this,
            &QuendaUpdateFm::UpDownLoad_AsyncReadComplete);
    connect(d->signatureDownLoad, &DownLoad::AsyncReadComplete, this,
            &QuendaUpdateFm::signatureArrived);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc goes through close, so closeEvent asks the same question as the close box and “关闭” do.
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

QuendaUpdateFm::~QuendaUpdateFm()
{
    // A program still waiting for its signature never runs, so its file goes with the window.
    if (!d->programFile.isEmpty())
        QFile::remove(d->programFile);
}

void QuendaUpdateFm::setEnder(Ender end)
{
    // An empty function would leave install ending nothing, so it is replaced by the default.
    ender() = end ? std::move(end) : Ender([] { ModSl::EndAtOnce(); });
}

void QuendaUpdateFm::showModeless()
{
    // A visible, loaded window is only brought to the front; a hidden one, or one closed and not
    // reloaded, clears its log and reads the descriptor anew.
    if (!d->loaded || isHidden())
        Form_Load();
    show();
    raise();
    activateWindow();
}

void QuendaUpdateFm::Log(const QString &message, bool stamped)
{
    const QString line =
        stamped ? QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat) +
                      QStringLiteral("    ") + message
                : message;
    // The first line fills the empty document; each later one is appended as a new paragraph.
    if (Text1->document()->isEmpty())
        Text1->setPlainText(line);
    else
        Text1->appendPlainText(line);
    // The newest line in sight, as the listener reads along.
    QTextCursor end = Text1->textCursor();
    end.movePosition(QTextCursor::End);
    Text1->setTextCursor(end);
    Text1->verticalScrollBar()->setValue(Text1->verticalScrollBar()->maximum());
}

QStringList QuendaUpdateFm::logLines() const
{
    // Empty lines are dropped, so an empty message leaves no entry.
    return Text1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

void QuendaUpdateFm::Form_Load()
{
    // Raising the generation first makes handlers still waiting from an earlier opening return at
    // their next check.
    ++d->generation;
    d->loaded = true;
    d->closeAgreed = false;
    Text1->clear();
    PBar1->setValue(0);
    if (XMLSL)
        XMLSL->deleteLater(); // may be the sender of a handler still running
    XMLSL = new HttpRequest(this, QStringLiteral("XMLSL"));
    connect(XMLSL, &HttpRequest::OnResponseStart, this, &QuendaUpdateFm::XMLSL_OnResponseStart);
    connect(XMLSL, &HttpRequest::OnResponseDataAvailable, this,
            &QuendaUpdateFm::XMLSL_OnResponseDataAvailable);
    connect(XMLSL, &HttpRequest::OnResponseFinished, this,
            &QuendaUpdateFm::XMLSL_OnResponseFinished);
    connect(XMLSL, &HttpRequest::OnError, this, &QuendaUpdateFm::XMLSL_OnError);
    BeginUpdate->setEnabled(false);
    Label1->setText(QStringLiteral("开始读取。"));
    Log(QStringLiteral("开始读取网络版本！"));
    // The first read uses kPath; retries after an error use kRetryPath.
    XMLSL->Open(QStringLiteral("GET"),
                ContentServer::url(QString::fromLatin1(UpdateDescriptor::kPath)).toString());
    XMLSL->Send();
}

void QuendaUpdateFm::XMLSL_OnResponseStart(int /*Status*/, const QString & /*ContentType*/)
{
    Label1->setText(QStringLiteral("读取数据。"));
    bool ok = false;
    const qint64 length =
        XMLSL->GetResponseHeader(QStringLiteral("Content-Length")).toLongLong(&ok);
    // A header of “2048” gives 2048; a missing header fails to parse and gives 0.
    d->contentLength = ok && length > 0 ? length : 0;
    d->received = 0;
    d->cycle = 0;
}

void QuendaUpdateFm::XMLSL_OnResponseDataAvailable(const QByteArray &Data)
{
    // With a known length, 512 bytes of 2048 show 25. More bytes than announced push the label
    // past 100, but the bar is clamped.
    if (d->contentLength > 0) {
        d->received += Data.size();
        const int share = percent(d->received, d->contentLength);
        Label1->setText(QStringLiteral("收到数据 %1%").arg(share));
        PBar1->setValue(qBound(0, share, 100));
        return;
    }
    // With an unknown length, each chunk logs a line and the label gets the next spinner glyph.
    Label1->setText(QStringLiteral("收到数据"));
    Log(QStringLiteral("收到版本数据，开始加载！"));
    Label1->setText(Label1->text() + kCycle[d->cycle]);
    d->cycle = (d->cycle + 1) % 3;
}

bool QuendaUpdateFm::waitAlive(int milliseconds, int generation)
{
    wt timer;
    try {
        // A wait that fails is logged and treated as finished; the generation is still checked
        // afterwards.
        timer.Wait(milliseconds);
    } catch (const WaitError &error) {
        qCWarning(lcUpdate) << error.what();
    }
    // Equal only when no Form_Load and no accepted close happened during the wait.
    return generation == d->generation;
}

void QuendaUpdateFm::XMLSL_OnResponseFinished()
{
    // Taken before any wait, so each check after a wait compares against the opening this response
    // belongs to.
    const int generation = d->generation;
    // An error page, a body without a version or any status but 200 is no
    // descriptor: it goes the way of a failed read, and Update.dll stays.
    if (!UpdateDescriptor::store(XMLSL->Status(), XMLSL->ResponseBody())) {
        // An invalid response takes the error path, with its countdown and retry.
        XMLSL_OnError(HttpRequest::ErrorInvalidServerResponse,
                      QStringLiteral("服务器返回的不是版本数据"));
        return;
    }
    Log(QStringLiteral("开始写入数据，正在进行写入初始化！"));
    Log(QStringLiteral("初始化完毕，开始写入！"));
    Label1->setText(QStringLiteral("读取完毕，"));
    Log(QStringLiteral("写入网络版本数据完毕，开始读取对比！"));
    const UpdateDescriptor::Fields fields = UpdateDescriptor::read();
    Appbb = fields.Appbb;
    AppUrl = fields.AppUrl;
    Qz = fields.Qz;
    GCqName = fields.GCqName;
    Log(QStringLiteral("当前程序版本号：") + AppVersion::text(), false);
    Log(QStringLiteral("网络最新版本号：") + Appbb, false);
    // The window stays responsive during each pause; if it was closed or reopened meanwhile, the
    // rest of the report is skipped.
    if (!waitAlive(1000, generation))
        return;
    Log(QStringLiteral("查询该版本是否重要更新中......"));
    if (!waitAlive(2000, generation))
        return;
    // Any '0' in Qz counts as not important, so both “0” and “10” log the optional message.
    if (Qz.contains(u'0'))
        Log(QStringLiteral("该版本并非重要更新，您可以选择不更新到该最新版本！"));
    else
        Log(QStringLiteral("该版本有重要更新内容，建议您立即更新到该版本！"));
    if (AppUrl.isEmpty())
        Log(QStringLiteral("没有获取到新版本的下载地址，请稍后重试！"));
    // No download address means no download.
    BeginUpdate->setEnabled(!AppUrl.isEmpty());
    XMLSL->Abort();
}

void QuendaUpdateFm::XMLSL_OnError(int ErrorNumber, const QString &ErrorDescription)
{
    qCInfo(lcUpdate) << "reading the descriptor failed:" << ErrorNumber << ErrorDescription;
    // Captured before the countdown; a reopening or a close during it ends the countdown without a
    // retry.
    const int generation = d->generation;
    BeginUpdate->setEnabled(false);
    Label1->setText(QStringLiteral("读取出错。"));
    Log(QStringLiteral("读取出错，可能是因为网络原因！程序将在5秒后重试！"));
    // Five lines, from 5 down to 1, a second apart.
    for (int seconds = 5; seconds >= 1; --seconds) {
        Log(QStringLiteral("%1秒后程序将重新开始读取网络版本！").arg(seconds));
        if (!waitAlive(1000, generation))
            return;
    }
    Log(QStringLiteral("程序开始重新读取网络列表！"));
    // The retry reuses the same request and comes back through these same handlers, so a retry
    // that fails again counts down again.
    XMLSL->Open(QStringLiteral("GET"),
                ContentServer::url(QString::fromLatin1(UpdateDescriptor::kRetryPath)).toString());
    XMLSL->Send();
}

void QuendaUpdateFm::BeginUpdate_Click()
{
    // Ignores a click that arrives without a download address.
    if (AppUrl.isEmpty())
        return;
    // One download at a time; a failed one gives the button back.
    BeginUpdate->setEnabled(false);
    Log(QStringLiteral("开始下载新版本！"));
    UpDownLoad->OpenUrl(AppUrl);
}

void QuendaUpdateFm::UpDownLoad_AsyncReadProgress(int BytesRead, int bytesMax)
{
    // The bar is reset first, so a report with no total leaves it at 0 rather than at an old
    // value.
    PBar1->setValue(0);
    if (bytesMax <= 0)
        return;
    // 300 of 1200 bytes shows 25.
    PBar1->setValue(qBound(0, percent(BytesRead, bytesMax), 100));
}

void QuendaUpdateFm::UpDownLoad_AsyncReadComplete(bool hasError, const QString &szPath)
{
    // The update folder is made before the result is looked at; failing to make it is only logged.
    const QString updateFolder = UpdateInstall::updateFolder(ProgramFolder::path());
    if (!QDir().mkpath(updateFolder))
        qCWarning(lcUpdate) << "cannot create" << updateFolder;
    if (hasError) {
        Log(QStringLiteral("下载新版本失败，您可以重新点击“升级”。"));
        BeginUpdate->setEnabled(true);
        return;
    }
    // Without the name, the download is discarded and the button comes back for another try.
    if (GCqName.isEmpty()) {
        QFile::remove(szPath);
        Dialogs::show(QStringLiteral("没有获取到新版本的名称参数，请重试！"), Dialogs::Buttons::Ok,
                      Dialogs::Icon::None, this);
        BeginUpdate->setEnabled(true);
        return;
    }
    // The program runs only once the site's signature on it holds.
    if (!d->programFile.isEmpty())
        QFile::remove(d->programFile);
    d->programFile = szPath;
    Log(QStringLiteral("下载完毕，正在校验升级文件！"));
    // The signature is fetched from the program's address with “.minisig” appended.
    d->signatureDownLoad->OpenUrl(AppUrl + QStringLiteral(".minisig"));
}

QString QuendaUpdateFm::checkSignature(const QString &programFile, const QString &signaturePath)
{
    // The checks run in order: the file opens, it is within 64 KiB, and a public key is
    // configured. Then UpdateKey::refusal gets the program, the signature bytes, the key, the
    // descriptor's version and the running version, and its text is the answer.
    QFile file(signaturePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no signature file");
    if (file.size() > kMaxSignatureBytes)
        return QStringLiteral("the signature file is too large");
    const std::optional<Minisign::PublicKey> key = UpdateKey::sitePublicKey();
    if (!key)
        return QStringLiteral("the configured public key is not a minisign key");
    return UpdateKey::refusal(programFile, file.readAll(), *key, Appbb, AppVersion::text());
}

void QuendaUpdateFm::signatureArrived(bool hasError, const QString &szPath)
{
    // Taking the path clears it, so a second arrival, or one after a close, finds nothing pending
    // and only removes its own file.
    const QString program = std::exchange(d->programFile, QString());
    if (program.isEmpty()) {
        QFile::remove(szPath);
        return;
    }
    const QString refusal = hasError ? QStringLiteral("no signature could be downloaded")
                                     : checkSignature(program, szPath);
    // A failed download leaves no signature file to remove.
    if (!hasError)
        QFile::remove(szPath);
    if (!refusal.isEmpty()) {
        qCWarning(lcUpdate) << "update refused:" << refusal;
        QFile::remove(program);
        Log(QStringLiteral("升级文件校验失败！"));
        Dialogs::show(
            QStringLiteral("升级文件校验失败，程序没有运行该文件。请重试，或者到官方网站上面"
                           "重新下载，官方网站：") +
                homePageText(),
            Dialogs::Buttons::Ok, Dialogs::Icon::Warning, this);
        BeginUpdate->setEnabled(true);
        return;
    }
    Log(QStringLiteral("升级文件校验通过，开始安装！"));
    install(program);
}

QString QuendaUpdateFm::executablePath()
{
    // Joins the executable folder with the running program's file name.
    return ProgramFolder::executableFolder() + u'/' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void QuendaUpdateFm::install(const QString &program)
{
    const QString executable = executablePath();
    // Only Installed goes on; both failures tell the listener and give the button back.
    switch (UpdateInstall::install(program, executable)) {
    case UpdateInstall::Result::ReadOnlyFolder:
        Log(QStringLiteral("程序文件夹不可写入，没有安装新版本！"));
        Dialogs::show(
            QStringLiteral("本程序由系统的软件包管理器安装，请使用软件包管理器升级到新版本。"),
            Dialogs::Buttons::Ok, Dialogs::Icon::Information, this);
        BeginUpdate->setEnabled(true);
        return;
    case UpdateInstall::Result::Failed:
        Dialogs::show(
            QStringLiteral("无法找到下载后的升级文件，可能是因为网络原因或者程序异常，您可以重"
                           "试或者到官方网站上面重新下载，官方网站：") +
                homePageText(),
            Dialogs::Buttons::Ok, Dialogs::Icon::None, this);
        BeginUpdate->setEnabled(true);
        return;
    case UpdateInstall::Result::Installed:
        break;
    }
    // The new version must not meet this one's lock ("already running") or
    // its keys (a hot-key conflict).
    FormMain::ReleaseSingleInstance();
    if (QuendaSz *settings = QuendaSz::existing()) {
        for (RKHotKey *hotKey : {settings->HK1, settings->HK2, settings->HK3})
            hotKey->setHotKeyEnabled(false);
    }
    // A failed launch is only logged; the process ends either way.
    if (!UpdateInstall::launch(executable))
        qCWarning(lcUpdate) << "the new version did not start:" << executable;
    // Ends at once, without the shutdown procedure.
    ender()();
}

bool QuendaUpdateFm::queryUnload()
{
    const auto answer = Dialogs::show(QStringLiteral("您要退出升级程序吗？"),
                                      Dialogs::Buttons::YesNo, Dialogs::Icon::None, this);
    // Stored so that the close that follows does not ask again.
    d->closeAgreed = answer == Dialogs::Answer::Yes;
    return d->closeAgreed;
}

void QuendaUpdateFm::JsUpdata_Click()
{
    close();
}

void QuendaUpdateFm::closeEvent(QCloseEvent *event)
{
    // A window that is not open has nothing to ask.
    if (!d->loaded) {
        d->closeAgreed = false;
        event->accept();
        return;
    }
    // The exchange spends an earlier yes; without one the question is asked, and a no keeps the
    // window open.
    if (!std::exchange(d->closeAgreed, false) && !queryUnload()) {
        d->closeAgreed = false;
        event->ignore();
        return;
    }
    d->closeAgreed = false;
    event->accept();
    // Unloaded: whatever still runs for this opening stops here.
    ++d->generation;
    d->loaded = false;
    if (XMLSL)
        XMLSL->Abort();
    // Stops the reading and both downloads started for this opening, then removes any program that
    // was waiting for its signature.
    UpDownLoad->Cancel();
    d->signatureDownLoad->Cancel();
    if (!d->programFile.isEmpty())
        QFile::remove(std::exchange(d->programFile, QString()));
    BeginUpdate->setEnabled(false);
}

bool QuendaUpdateFm::isOpen() const
{
    // A loaded window that was hidden some other way does not count as open.
    return d->loaded && isVisible();
}
