// The demo site's update offer and advertisement configuration, read the way
// the program reads them (private-profile functions over GBK files), and the
// signed demo update the build makes, checked by the real minisign program.
#include "demosite.h"

#include "ansicodec.h"
#include "appversion.h"
#include "privateprofile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The minisign program and the demo public key are paths fixed at build time; initTestCase checks
// that the program is executable.
const QString kMinisign = QStringLiteral(AURILO_MINISIGN);
const QString kPublicKey = QStringLiteral(AURILO_DEMO_PUBLIC_KEY);

// A missing or unreadable file reads as empty, which the checks treat as failure.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails on a failed open or a short write; the file is closed when the QFile goes out of scope.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The version after the running program's: its last number plus one
// ("1.0.1" gives "1.0.2"), the one the build signs the demo update as.
QString nextRevision(const QString &version)
{
    QStringList parts = version.split(u'.');
    // A non-numeric last part counts as 0, so "1.0.x" gives "1.0.1"; the other parts are kept as
    // text.
    parts.last() = QString::number(parts.last().toInt() + 1);
    return parts.join(u'.');
}

// Lays out the lines of a minisign signature file around the given trusted comment, each ending in
// LF; only the comment changes between callers.
QByteArray signature(const QByteArray &trustedComment)
{
    return "untrusted comment: signature from minisign secret key\n"
           "RUSkCdsmzSsSsmN4pN8bXtKvxFy6UOt7pY9Q1DWp0PU21VwV30CgZWQ6uZgeXqbvnuca/XmGvMf6yW8uF8TBI/"
           "dvnF4f8/pcvA8=\n"
           "trusted comment: " +
           trustedComment +
           "\n"
           "dE8jHItJTEIUwsmhKFeHAr6nAAjNbn1Fg6ol7Q7Yo09mWXKWRhrs252k75QXv7WrAnRlxsxgGbci9zA/"
           "SZ6bAw==\n";
}

struct Run
{
    int exitCode = -1;
    QByteArray output; // standard output and error
};

// Standard output and error are merged so that error messages can be searched and printed in
// failure messages.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A failed start or a run longer than two minutes gives exit code -1 and no output.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return {};
    // A crash also gives -1, but the output so far is kept for the failure message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

// The file an address of the site names, when it lies under base.
QString siteFile(const QString &siteDir, const QString &base, const QString &address)
{
    if (!address.startsWith(base + u'/'))
        return {};
    return QDir(siteDir).filePath(QUrl(address).path().mid(1));
}

// Every line of an INI file the Windows tools write ends in CR LF.
void verifyCrLf(const QByteArray &bytes)
{
    // The last line too must end in CR LF.
    QVERIFY(bytes.endsWith("\r\n"));
    // Equal counts mean every LF is preceded by a CR.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    // And no CR stands alone.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
}

QStringList filesUnder(const QString &dir)
{
    QStringList files;
    // Files only, hidden ones included, through all subfolders; folders themselves are not listed.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    // Sorted so comparisons do not depend on the order the folder is read in.
    files.sort();
    return files;
}

} // namespace

// The generator and the signed update come from environment variables checked once in
// initTestCase; each test writes into its own temporary folder.
class TestDemoUpdate : public QObject
{
    Q_OBJECT

    QString m_generator;
    QString m_update;  // the signed demo update
    QString m_version; // the version it must be signed as

    // Checks the update descriptor a site holds: its format, its values, and the program copy and
    // signature its address names.
    void verifyDescriptor(const QString &siteDir, const QString &base,
                          const QString &programSource);
    // Checks an advertisement configuration file and, when siteDir is not empty, the pages its
    // addresses name.
    void verifyAdConfig(const QString &file, const QString &base, const QString &siteDir);

private slots:
    void initTestCase();
    void signedVersion_data();
    void signedVersion();
    void updateOffer_data();
    void updateOffer();
    void writeUpdate_data();
    void writeUpdate();
    void newerOfferReplacesOlder();
    void adConfig_data();
    void adConfig();
    void demoUpdateIsSigned();
    void generatorOffersUpdate();
    void generatorRefuses_data();
    void generatorRefuses();
};

void TestDemoUpdate::initTestCase()
{
    m_generator = qEnvironmentVariable("AURILO_DEMO_GEN");
    m_update = qEnvironmentVariable("AURILO_UPDATE_PROGRAM");
    QVERIFY2(QFileInfo(m_generator).isExecutable(), "AURILO_DEMO_GEN names no program");
    QVERIFY2(QFileInfo(m_update).isFile(), "AURILO_UPDATE_PROGRAM names no file");
    QVERIFY(QFileInfo(kMinisign).isExecutable());
    // Every descriptor and signature check compares against this version, one revision above the
    // running program's.
    m_version = nextRevision(AppVersion::text());
}

void TestDemoUpdate::signedVersion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("version");

    QTest::newRow("minisign's file") << signature("Aurilo 1.0.2") << u"1.0.2"_s;
    QByteArray crlf = signature("Aurilo 2.10.7");
    // The same file with CR LF line ends must give the same version.
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF") << crlf << u"2.10.7"_s;
    // A version of four numbers is accepted.
    QTest::newRow("four numbers") << signature("Aurilo 1.0.0.2") << u"1.0.0.2"_s;
    // The program compares the whole comment with "Aurilo " + version.
    QTest::newRow("other program") << signature("Other 1.0.2") << QString();
    QTest::newRow("lower case") << signature("aurilo 1.0.2") << QString();
    QTest::newRow("two blanks") << signature("Aurilo  1.0.2") << QString();
    QTest::newRow("trailing blank") << signature("Aurilo 1.0.2 ") << QString();
    QTest::newRow("not a version") << signature("Aurilo 1.0.x") << QString();
    // A version holding path characters is refused, since the version becomes part of a file name.
    QTest::newRow("path in version") << signature("Aurilo ../1") << QString();
    QTest::newRow("empty version") << signature("Aurilo ") << QString();
    QTest::newRow("timestamp comment")
        << signature("timestamp:1700000000\tfile:Aurilo\thashed") << QString();
    // A file without a trusted comment line is refused.
    QTest::newRow("no trusted comment") << QByteArray("untrusted comment: x\nRUSk\n") << QString();
    // So is an empty file.
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestDemoUpdate::signedVersion()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, version);
    // A refused text yields an empty version.
    QCOMPARE(Demo::signedVersion(text), version);
}

void TestDemoUpdate::updateOffer_data()
{
    QTest::addColumn<bool>("program");
    QTest::addColumn<QByteArray>("minisig"); // empty: no signature file
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("version"); // empty: refused
    QTest::addColumn<QString>("error");   // part of the message

    // One signature for 1.0.2, shared by most rows.
    const QByteArray signed102 = signature("Aurilo 1.0.2");
    QTest::newRow("version from the signature")
        << true << signed102 << QString() << u"1.0.2"_s << QString();
    QTest::newRow("requested and signed agree")
        << true << signed102 << u"1.0.2"_s << u"1.0.2"_s << QString();
    // A requested version that differs from the signed one is refused, with a message naming the
    // signed version.
    QTest::newRow("requested another version")
        << true << signed102 << u"1.0.3"_s << QString() << u"signed as version 1.0.2"_s;
    QTest::newRow("no program") << false << signed102 << QString() << QString()
                                << u"no such file"_s;
    QTest::newRow("no signature") << true << QByteArray() << QString() << QString()
                                  << u".minisig"_s;
    QTest::newRow("comment of another program")
        << true << signature("Other 1.0.2") << QString() << QString()
        << u"no trusted comment \"Aurilo <version>\""_s;
}

void TestDemoUpdate::updateOffer()
{
    QFETCH(bool, program);
    QFETCH(QByteArray, minisig);
    QFETCH(QString, requested);
    QFETCH(QString, version);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Aurilo"_s);
    // The program file and its ".minisig" beside it are written only where the row asks.
    if (program)
        QVERIFY(writeAll(path, "program"));
    if (!minisig.isEmpty())
        QVERIFY(writeAll(path + u".minisig"_s, minisig));

    QString message;
    // On refusal no offer is returned and the message says why.
    const std::optional<Demo::UpdateOffer> offer = Demo::updateOffer(path, requested, &message);
    if (version.isEmpty()) {
        QVERIFY(!offer);
        QVERIFY2(message.contains(error), qPrintable(message));
        return;
    }
    // An unexpected refusal prints its message.
    QVERIFY2(offer, qPrintable(message));
    QCOMPARE(offer->programPath, path);
    QCOMPARE(offer->version, version);
}

void TestDemoUpdate::verifyDescriptor(const QString &siteDir, const QString &base,
                                      const QString &programSource)
{
    const QString txt = QDir(siteDir).filePath(u"soft/Update.txt"_s);
    const QByteArray bytes = readAll(txt);
    // An empty descriptor fails here, before the line checks.
    QVERIFY(!bytes.isEmpty());
    // The updater's retry reads the same descriptor.
    QCOMPARE(readAll(QDir(siteDir).filePath(u"soft/Update.html"_s)), bytes);
    verifyCrLf(bytes);
    // Decoding and encoding again must reproduce the bytes, so the file holds only text the codec
    // maps both ways.
    QCOMPARE(Ansi::encode(Ansi::decode(bytes)), bytes);

    // The descriptor has exactly one section, "Main".
    QCOMPARE(PrivateProfile::sections(txt), QStringList{u"Main"_s});
    QCOMPARE(PrivateProfile::readString(txt, u"Main"_s, u"Version"_s), m_version);
    QCOMPARE(PrivateProfile::readString(txt, u"Main"_s, u"QzUpdate"_s), u"1"_s);
    QCOMPARE(PrivateProfile::readString(txt, u"Main"_s, u"BeeName"_s), u"Aurilo"_s);
    const QString url = PrivateProfile::readString(txt, u"Main"_s, u"Url"_s);
    // The address is the base, then "/soft/", the program's name, a dash and the version.
    QCOMPARE(url, base + u"/soft/Aurilo-"_s + m_version);
    // The program reads each value into a buffer of 255 bytes.
    QVERIFY(Ansi::encode(url).size() <= 254);

    // The address names the copy, and the signature lies at address + ".minisig".
    const QString copy = siteFile(siteDir, base, url);
    // The address must name a file inside the site.
    QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
    // The copy holds exactly the program's bytes, and its signature is copied beside it.
    QCOMPARE(readAll(copy), readAll(programSource));
    QCOMPARE(readAll(copy + u".minisig"_s), readAll(programSource + u".minisig"_s));
}

void TestDemoUpdate::writeUpdate_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("base"); // how the addresses start

    // Base URLs with one or several trailing slashes give addresses without them.
    QTest::newRow("plain") << u"http://127.0.0.1:8123"_s << u"http://127.0.0.1:8123"_s;
    QTest::newRow("trailing slash") << u"http://127.0.0.1:8123/"_s << u"http://127.0.0.1:8123"_s;
    QTest::newRow("https host") << u"https://demo.sonavel.test//"_s
                                << u"https://demo.sonavel.test"_s;
}

void TestDemoUpdate::writeUpdate()
{
    QFETCH(QString, baseUrl);
    QFETCH(QString, base);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(u"in/Aurilo"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"in"_s)));
    // Bytes that a text conversion would change.
    QByteArray bytes("\x7f"
                     "ELF\r\n\0\x1a\xff\n",
                     11);
    // The explicit length of 11 keeps the bytes after the embedded NUL; a copy that changed any
    // byte would fail the comparison in verifyDescriptor.
    QVERIFY(writeAll(program, bytes));
    // Signed as the version writeUpdate is asked for, so the offer is accepted.
    QVERIFY(writeAll(program + u".minisig"_s, signature("Aurilo " + m_version.toLatin1())));
    // The execute bit lets the check below see that the copy keeps it.
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));

    const QString site = dir.filePath(u"site"_s);
    QString error;
    QVERIFY2(Demo::writeUpdate(site, baseUrl, {program, m_version}, &error), qPrintable(error));
    verifyDescriptor(site, base, program);
    // A failed check inside a helper returns only from the helper, so the test must stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo(site + u"/soft/Aurilo-"_s + m_version).isExecutable());
}

void TestDemoUpdate::newerOfferReplacesOlder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(u"Aurilo"_s);
    QVERIFY(writeAll(program, "program"));
    // The first offer, signed for 1.0.2.
    QVERIFY(writeAll(program + u".minisig"_s, signature("Aurilo 1.0.2")));
    const QString site = dir.filePath(u"site"_s);
    QString error;
    QVERIFY2(Demo::writeUpdate(site, u"http://h"_s, {program, u"1.0.2"_s}, &error),
             qPrintable(error));
    // Signing the same file again as 1.0.3 makes a newer offer.
    QVERIFY(writeAll(program + u".minisig"_s, signature("Aurilo 1.0.3")));
    QVERIFY2(Demo::writeUpdate(site, u"http://h"_s, {program, u"1.0.3"_s}, &error),
             qPrintable(error));

    // Only the newer version's copy and signature remain, next to the two descriptor files.
    const QStringList expected = {u"soft/Aurilo-1.0.3"_s, u"soft/Aurilo-1.0.3.minisig"_s,
                                  u"soft/Update.html"_s, u"soft/Update.txt"_s};
    QCOMPARE(filesUnder(site), expected);
    QCOMPARE(PrivateProfile::readString(site + u"/soft/Update.txt"_s, u"Main"_s, u"Version"_s),
             u"1.0.3"_s);
    // A version that is no plain dotted number would become a path.
    QVERIFY(!Demo::writeUpdate(site, u"http://h"_s, {program, u"../1"_s}, &error));
    QCOMPARE(filesUnder(site), expected);
}

void TestDemoUpdate::verifyAdConfig(const QString &file, const QString &base,
                                    const QString &siteDir)
{
    const QByteArray bytes = readAll(file);
    verifyCrLf(bytes);
    // The same round trip as for the descriptor.
    QCOMPARE(Ansi::encode(Ansi::decode(bytes)), bytes);

    // The rotation counts every section: with these five it shows AD1..AD3.
    const QStringList expected = {u"TOPAD"_s, u"headad"_s, u"AD1"_s, u"AD2"_s, u"AD3"_s};
    // Exactly these sections, in this order.
    QCOMPARE(PrivateProfile::sections(file), expected);
    QCOMPARE(PrivateProfile::readString(file, u"TOPAD"_s, u"Timer"_s), u"3000"_s);
    QCOMPARE(PrivateProfile::readString(file, u"headad"_s, u"Timer"_s), u"0"_s);

    QStringList addresses = {PrivateProfile::readString(file, u"TOPAD"_s, u"url"_s),
                             PrivateProfile::readString(file, u"headad"_s, u"url"_s)};
    QCOMPARE(addresses.at(0), base + u"/ad/topad.html"_s);
    QSet<QString> names;
    for (int n = 1; n <= 3; ++n) {
        // The program reads "AD<n>"/"ADNAME" but "ad<n>"/"ADURL".
        const QString name = PrivateProfile::readString(file, u"AD%1"_s.arg(n), u"ADNAME"_s);
        const QString url = PrivateProfile::readString(file, u"ad%1"_s.arg(n), u"ADURL"_s);
        // A '?' or a replacement character would show text that did not survive the conversion.
        QVERIFY2(!name.isEmpty() && !name.contains(u'?') &&
                     !name.contains(QChar::ReplacementCharacter),
                 qPrintable(name));
        // The footer label holds one line; the program's buffer holds 254 bytes.
        QVERIFY(Ansi::encode(name).size() <= 254);
        // Collected to check that the three names differ.
        names.insert(name);
        addresses.append(url);
    }
    QCOMPARE(names.size(), 3);
    for (const QString &address : addresses) {
        QVERIFY2(address.startsWith(base + u"/ad/"_s), qPrintable(address));
        // adConfig passes an empty siteDir because only the file is written there, so no pages are
        // checked.
        if (!siteDir.isEmpty()) {
            const QString page = siteFile(siteDir, base, address);
            const QByteArray html = readAll(page);
            // Each page starts with the HTML5 doctype and declares UTF-8.
            QVERIFY2(html.startsWith("<!DOCTYPE html>"), qPrintable(page));
            QVERIFY(html.contains("<meta charset=\"utf-8\">"));
            // Decoding and re-encoding reproduces the bytes only if they are valid UTF-8.
            QCOMPARE(QString::fromUtf8(html).toUtf8(), html);
            QVERIFY(!html.contains("<script"));
        }
    }
}

void TestDemoUpdate::adConfig_data()
{
    // The same base URLs and expected bases as writeUpdate.
    writeUpdate_data();
}

void TestDemoUpdate::adConfig()
{
    QFETCH(QString, baseUrl);
    QFETCH(QString, base);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"ADConfig.dll"_s);
    // The returned bytes are written unchanged, for the profile functions to read.
    QVERIFY(writeAll(file, Demo::adConfig(baseUrl)));
    verifyAdConfig(file, base, QString());
}

void TestDemoUpdate::demoUpdateIsSigned()
{
    // -V verifies, -p names the public key file and -m the signed file, whose signature minisign
    // reads from that name plus ".minisig".
    const Run verify = run(kMinisign, {u"-V"_s, u"-p"_s, kPublicKey, u"-m"_s, m_update});
    QVERIFY2(verify.exitCode == 0, verify.output.constData());
    // minisign prints the trusted comment; it must be the program's name followed by the expected
    // version.
    QVERIFY2(verify.output.contains("Trusted comment: Aurilo " + m_version.toLatin1() + "\n"),
             verify.output.constData());
    // The test's own parser agrees with minisign.
    QCOMPARE(Demo::signedVersion(readAll(m_update + u".minisig"_s)), m_version);

    // A program of its own, not a copy of the one it updates.
    const QByteArray update = readAll(m_update);
    // The environment names the current program; the update must differ from it byte for byte.
    const QByteArray current = readAll(qEnvironmentVariable("AURILO_BIN"));
    QVERIFY(!update.isEmpty() && !current.isEmpty());
    QVERIFY(update != current);
    QVERIFY(QFileInfo(m_update).isExecutable());
}

void TestDemoUpdate::generatorOffersUpdate()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(u"site"_s);
    const QString base = u"http://127.0.0.1:8123"_s;
    // A base with a trailing slash; the addresses must come out without it.
    const QStringList plain = {u"--out"_s, site, u"--base-url"_s, base + u'/'};

    // Without the update options the site offers nothing.
    Run generated = run(m_generator, plain);
    QVERIFY2(generated.exitCode == 0, generated.output.constData());
    // No soft folder at all.
    QVERIFY(!QFileInfo::exists(site + u"/soft"_s));
    // ad1.txt is written either way, with its pages inside the site.
    verifyAdConfig(site + u"/ad1.txt"_s, base, site);
    if (QTest::currentTestFailed())
        return;

    // Adding the update program makes the site offer it.
    generated = run(m_generator, plain + QStringList{u"--update-program"_s, m_update});
    QVERIFY2(generated.exitCode == 0, generated.output.constData());
    verifyDescriptor(site, base, m_update);
    if (QTest::currentTestFailed())
        return;
    verifyAdConfig(site + u"/ad1.txt"_s, base, site);
    if (QTest::currentTestFailed())
        return;
    const QString copy = site + u"/soft/Aurilo-"_s + m_version;
    // The copy in the site still verifies with minisign.
    const Run verify = run(kMinisign, {u"-V"_s, u"-p"_s, kPublicKey, u"-m"_s, copy});
    QVERIFY2(verify.exitCode == 0, verify.output.constData());
    QVERIFY2(verify.output.contains("Trusted comment: Aurilo " + m_version.toLatin1() + "\n"),
             verify.output.constData());

    // Generated again without it, the old offer goes.
    generated = run(m_generator, plain);
    QVERIFY2(generated.exitCode == 0, generated.output.constData());
    // The soft folder may remain, but it holds no files.
    QCOMPARE(QDir(site + u"/soft"_s).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDemoUpdate::generatorRefuses_data()
{
    QTest::addColumn<QStringList>("options"); // "UPDATE" stands for the demo update
    QTest::addColumn<QString>("error");

    QTest::newRow("another version")
        << QStringList{u"--update-program"_s, u"UPDATE"_s, u"--update-version"_s, u"9.9.9"_s}
        << u"signed as version"_s;
    QTest::newRow("version without program")
        << QStringList{u"--update-version"_s, u"1.0.2"_s} << u"needs --update-program"_s;
    QTest::newRow("missing program")
        << QStringList{u"--update-program"_s, u"NOWHERE"_s} << u"no such file"_s;
    QTest::newRow("program without signature")
        << QStringList{u"--update-program"_s, u"UNSIGNED"_s} << u".minisig"_s;
}

void TestDemoUpdate::generatorRefuses()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A copy of the update with no signature beside it.
    const QString unsignedProgram = dir.filePath(u"unsigned/Aurilo"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"unsigned"_s)));
    QVERIFY(QFile::copy(m_update, unsignedProgram));
    // Placeholders are swapped for real paths only now that the temporary folder exists.
    options.replaceInStrings(u"UNSIGNED"_s, unsignedProgram);
    options.replaceInStrings(u"UPDATE"_s, m_update);
    options.replaceInStrings(u"NOWHERE"_s, dir.filePath(u"nowhere"_s));

    const QString site = dir.filePath(u"site"_s);
    const Run generated = run(m_generator, QStringList{u"--out"_s, site} + options);
    // The generator exits with 1 when it refuses.
    QCOMPARE(generated.exitCode, 1);
    // The output must carry the row's part of the error message.
    QVERIFY2(generated.output.contains(error.toUtf8()), generated.output.constData());
    // Refused before anything is written.
    QVERIFY(!QFileInfo::exists(site));
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestDemoUpdate)
#include "tst_demoupdate.moc"
