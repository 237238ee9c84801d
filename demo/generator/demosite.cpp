#include "demosite.h"

#include "ansicodec.h"
#include "democatalog.h"
#include "gifwriter.h"
#include "speech.h"
#include "swfwriter.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace Demo {

namespace {

constexpr int kCoverWidth = 160;
constexpr int kCoverHeight = 120;
// An animated cover: one turn of its motion in eight frames of 0.12 s.
constexpr int kCoverFrames = 8;
constexpr int kCoverFrameDelay = 12;
constexpr int kCoverBars = 8;
// The movie's stage; the player scales it to its window.
constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 240;
// Enough for a still picture; each frame costs two bytes.
constexpr int kMovieFramesPerSecond = 12;
constexpr int kMovieBars = 12;

QString trimmedBase(const QString &baseUrl)
{
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

QByteArray pageHead(const QString &title)
{
    return (u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"_s +
            html(title) +
            u"</title>\n<style>body{font-family:sans-serif;margin:2em;max-width:40em}"_s
            u"li{margin:.2em 0}</style>\n</head>\n<body>\n"_s)
        .toUtf8();
}

QByteArray indexPage(const QList<Category> &catalog)
{
    QString body = u"<h1>Sonavel 有声读物</h1>\n<p>经典名著、诗词、民间故事，随时收听。</p>\n"_s;
    for (const Category &category : catalog) {
        body += u"<h2>"_s + html(category.name) + u"</h2>\n<ul>\n"_s;
        for (const Resource &resource : category.resources) {
            body += u"<li><a href=\"/page/"_s + QString::number(resource.id) + u".html\">"_s +
                    html(resource.title) + u"</a></li>\n"_s;
        }
        body += u"</ul>\n"_s;
    }
    body += u"</body>\n</html>\n"_s;
    return pageHead(u"Sonavel 有声读物"_s) + body.toUtf8();
}

QByteArray resourcePage(const Category &category, const Resource &resource)
{
    const QString id = QString::number(resource.id);
    // litpic is relative to the root and the page sits one folder below it.
    const QString body =
        u"<p><a href=\"/\">Sonavel 有声读物</a> &gt; "_s + html(category.name) + u"</p>\n<h1>"_s +
        html(resource.title) + u"</h1>\n<img src=\"/"_s + html(resource.litpic) +
        u"\" alt=\"\" width=\"160\" height=\"120\">\n<p>"_s + html(resource.flashSay) +
        u"</p>\n<p>朗读方式："_s + html(resource.flashFangfa) + u"　大小："_s +
        html(resource.fileSize) + u"</p>\n<p><a href=\"/flash/"_s + id +
        u".swf\">收听</a></p>\n</body>\n</html>\n"_s;
    return pageHead(resource.title + u" - Sonavel 有声读物"_s) + body.toUtf8();
}

QColor categoryColour(int categoryIndex)
{
    return QColor::fromHsv((categoryIndex * 67) % 360, 110, 200);
}

// A plain picture per resource: the category's colour with a pattern that
// changes with the id, so neighbouring covers can be told apart. An animated
// cover (phase 0..1 of its loop) moves the disc round a small circle and runs
// a wave of level bars through the bottom strip; a still one has phase < 0.
QImage coverImage(int categoryIndex, int id, double phase)
{
    QImage image(kCoverWidth, kCoverHeight, QImage::Format_RGB32);
    const QColor base = categoryColour(categoryIndex);
    image.fill(base);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base.lighter(130));
    const int radius = 20 + (id * 13) % 40;
    QPointF centre((id * 29) % kCoverWidth, (id * 17) % kCoverHeight);
    const double turn = 2.0 * std::numbers::pi * phase;
    if (phase >= 0.0)
        centre += QPointF(10.0 * std::cos(turn), 10.0 * std::sin(turn));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(base.darker(130));
    const QRect strip(0, kCoverHeight - 24, kCoverWidth, 24);
    painter.drawRect(strip);
    if (phase >= 0.0) {
        painter.setBrush(base.lighter(150));
        const int slot = kCoverWidth / kCoverBars;
        for (int bar = 0; bar < kCoverBars; ++bar) {
            // Whole turns of the sine over the loop, so the last frame leads
            // smoothly back to the first.
            const double level =
                0.5 + 0.5 * std::sin(turn + bar * 2.0 * std::numbers::pi / kCoverBars);
            const int height = 3 + int(level * (strip.height() - 8));
            painter.drawRect(slot * bar + slot / 4, strip.bottom() - 2 - height, slot / 2, height);
        }
    }
    painter.end();
    return image;
}

// The file litpic names: a GIF of one loop of the motion, or a still PNG.
QByteArray coverFile(int categoryIndex, const Resource &resource)
{
    if (resource.litpic.endsWith(u".gif"_s)) {
        GifWriter gif(QSize(kCoverWidth, kCoverHeight), kCoverFrameDelay);
        for (int frame = 0; frame < kCoverFrames; ++frame)
            gif.addFrame(coverImage(categoryIndex, resource.id, double(frame) / kCoverFrames));
        return gif.toBytes();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    coverImage(categoryIndex, resource.id, -1.0).save(&buffer, "PNG");
    return bytes;
}

// The placeholder the details window shows while a cover loads: eight dots in
// a ring, the bright one going round.
QByteArray loadingPicture()
{
    constexpr int kDots = 8;
    GifWriter gif(QSize(kCoverWidth, kCoverHeight), kCoverFrameDelay);
    for (int frame = 0; frame < kDots; ++frame) {
        QImage image(kCoverWidth, kCoverHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QPointF centre(kCoverWidth / 2.0, kCoverHeight / 2.0);
        for (int dot = 0; dot < kDots; ++dot) {
            const double angle = 2.0 * std::numbers::pi * dot / kDots;
            const int age = (frame - dot + kDots) % kDots; // 0: the bright one
            painter.setBrush(QColor::fromHsv(30, 200, 255 - age * 24));
            painter.drawEllipse(centre + QPointF(30.0 * std::cos(angle), 30.0 * std::sin(angle)),
                                7.0, 7.0);
        }
        painter.end();
        gif.addFrame(image);
    }
    return gif.toBytes();
}

// Loudness of each of kMovieBars equal stretches of the speech, 0..1 of the
// loudest, so the movie's bars show the shape of what it says.
QList<double> loudness(const Pcm &speech)
{
    QList<double> levels(kMovieBars, 0.0);
    const qsizetype stretch = speech.samples.size() / kMovieBars;
    if (stretch == 0)
        return levels;
    double loudest = 0.0;
    for (int bar = 0; bar < kMovieBars; ++bar) {
        double sum = 0.0;
        for (qsizetype i = bar * stretch; i < (bar + 1) * stretch; ++i)
            sum += double(speech.samples.at(i)) * speech.samples.at(i);
        levels[bar] = std::sqrt(sum / double(stretch));
        loudest = std::max(loudest, levels.at(bar));
    }
    if (loudest > 0.0) {
        for (double &level : levels)
            level /= loudest;
    }
    return levels;
}

// The movie shows a panel in the category's colour with bars that follow the
// speech; text would need embedded fonts, and the title is in the window
// around the player anyway.
QByteArray speakingMovie(const Pcm &speech, const QColor &base)
{
    SwfWriter writer(QSize(kMovieWidth, kMovieHeight), kMovieFramesPerSecond);
    writer.setBackground(base.darker(170));
    const QRect panel(16, 16, kMovieWidth - 32, kMovieHeight - 32);
    writer.addRectangle(panel, base);
    const QRect floor(panel.left(), panel.bottom() - 31, panel.width(), 32);
    writer.addRectangle(floor, base.darker(130));

    const QList<double> levels = loudness(speech);
    const int slot = panel.width() / kMovieBars;
    const int tallest = floor.top() - panel.top() - 24;
    for (int bar = 0; bar < kMovieBars; ++bar) {
        const int height = 6 + int(levels.at(bar) * (tallest - 6));
        writer.addRectangle(
            QRect(panel.left() + bar * slot + slot / 4, floor.top() - height, slot / 2, height),
            base.lighter(150));
    }
    writer.setSound(speech.samples, speech.sampleRate);
    return writer.toBytes();
}

QString spokenText(const Resource &resource)
{
    return resource.title + u"。"_s + resource.flashSay;
}

// Where the program and its updater ask for the descriptor.
const QString kDescriptorPaths[] = {u"soft/Update.txt"_s, u"soft/Update.html"_s};
constexpr QLatin1StringView kSignatureSuffix(".minisig");
constexpr QLatin1StringView kTrustedComment("trusted comment: ");
constexpr QLatin1StringView kCommentProgram("Aurilo ");

// The version becomes part of a file name and an address, so only plain
// dotted numbers pass.
bool isVersion(const QString &text)
{
    static const QRegularExpression pattern(u"^[0-9]+(\\.[0-9]+)*$"_s);
    return pattern.match(text).hasMatch();
}

// An INI file as the site's Windows tools write it: "[section]" and
// "key=value" lines in GBK, each ending in CR LF.
struct IniSection
{
    QString name;
    QList<std::pair<QString, QString>> values;
};

QByteArray iniFile(const QList<IniSection> &sections)
{
    QString text;
    for (const IniSection &section : sections) {
        text += u'[' + section.name + u"]\r\n"_s;
        for (const auto &[key, value] : section.values)
            text += key + u'=' + value + u"\r\n"_s;
    }
    return Ansi::encode(text);
}

struct TextAd
{
    QString name;  // the line under the player
    QString title; // its page's heading
    QString body;
};

QList<TextAd> textAds()
{
    return {
        {u"欢迎来到Sonavel有声书，经典名著随时听"_s, u"欢迎来到Sonavel有声书"_s,
         u"四大名著、诸子百家、唐诗宋词，都有人为您朗读。"_s},
        {u"唐诗宋词天天听，名篇佳句伴您左右"_s, u"唐诗宋词天天听"_s,
         u"每天一首诗词，听一听千年前的月色与江水。"_s},
        {u"睡前故事陪孩子，成语寓言全收录"_s, u"睡前故事陪孩子"_s,
         u"民间故事、成语故事、寓言童话，温和的声音陪孩子入睡。"_s},
    };
}

QString adPage(int n)
{
    return u"ad/%1.html"_s.arg(n);
}

QByteArray adPageFile(const TextAd &ad)
{
    const QString body = u"<h1>"_s + html(ad.title) + u"</h1>\n<p>"_s + html(ad.body) +
                         u"</p>\n<p><a href=\"/\">进入 Sonavel 有声读物</a></p>\n"_s
                         u"</body>\n</html>\n"_s;
    return pageHead(ad.title + u" - Sonavel 有声读物"_s) + body.toUtf8();
}

// The head advertisement: a banner-sized page.
QByteArray headAdPage()
{
    const QString body = u"<h1>Sonavel 有声读物</h1>\n<p>好书不必看，用耳朵听。</p>\n"_s
                         u"<p><a href=\"/\">进入首页</a></p>\n</body>\n</html>\n"_s;
    return pageHead(u"Sonavel 有声读物"_s) + body.toUtf8();
}

// The pop-up shows this page in a window of about 250 x 180 pixels, so it
// keeps to that size, without margins or scroll bars.
QByteArray topAdPage()
{
    return uR"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>Sonavel 有声读物</title>
<style>
html,body{margin:0;padding:0;overflow:hidden}
body{width:250px;height:180px;box-sizing:border-box;padding:14px 16px;
font-family:sans-serif;color:#fff;background:#b5462f;
background:linear-gradient(160deg,#c8553d 0%,#8c2f39 100%)}
h1{margin:0 0 6px;font-size:20px}
p{margin:0 0 10px;font-size:13px;line-height:1.45}
a{display:inline-block;padding:5px 12px;border-radius:4px;background:#f2d0a4;
color:#5a1e24;font-size:13px;font-weight:bold;text-decoration:none}
</style>
</head>
<body>
<h1>本周新上架</h1>
<p>《西游记》全本朗读，每晚一回；<br>唐诗三百首，名家领读。</p>
<a href="/" target="_blank">免费收听</a>
</body>
</html>
)"_s.toUtf8();
}

bool writeAdvertising(const QDir &root, const QString &baseUrl, QString *error)
{
    if (!writeFile(root.filePath(u"ad1.txt"_s), adConfig(baseUrl), error) ||
        !writeFile(root.filePath(u"ad/topad.html"_s), topAdPage(), error) ||
        !writeFile(root.filePath(u"ad/head.html"_s), headAdPage(), error)) {
        return false;
    }
    const QList<TextAd> ads = textAds();
    for (int n = 1; n <= ads.size(); ++n) {
        if (!writeFile(root.filePath(adPage(n)), adPageFile(ads.at(n - 1)), error))
            return false;
    }
    return true;
}

// The copy keeps the original's permissions, so an executable stays one.
bool copyFile(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = from + u": "_s + source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        *error = from + u": "_s + source.errorString();
        return false;
    }
    if (!writeFile(to, bytes, error))
        return false;
    if (!QFile::setPermissions(to, source.permissions())) {
        *error = u"cannot set the permissions of "_s + to;
        return false;
    }
    return true;
}

// Removes what an earlier run offered: the descriptor (unless keepDescriptor)
// and every offered program and signature but keepProgram's.
bool removeOffers(const QDir &root, bool keepDescriptor, const QString &keepProgram, QString *error)
{
    QStringList stale;
    if (!keepDescriptor) {
        for (const QString &path : kDescriptorPaths)
            stale.append(root.filePath(path));
    }
    const QDir soft(root.filePath(u"soft"_s));
    for (const QString &name : soft.entryList({updateProgramName(u"*"_s)}, QDir::Files)) {
        if (name != keepProgram && name != keepProgram + kSignatureSuffix)
            stale.append(soft.filePath(name));
    }
    for (const QString &path : stale) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            *error = u"cannot remove "_s + path;
            return false;
        }
    }
    return true;
}

} // namespace

QString signedVersion(const QByteArray &signatureText)
{
    for (QByteArray line : signatureText.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith(kTrustedComment))
            continue;
        const QString comment = QString::fromUtf8(line.mid(kTrustedComment.size()));
        if (!comment.startsWith(kCommentProgram))
            return {};
        const QString version = comment.mid(kCommentProgram.size());
        return isVersion(version) ? version : QString();
    }
    return {};
}

std::optional<UpdateOffer> updateOffer(const QString &programPath, const QString &requestedVersion,
                                       QString *error)
{
    if (!QFileInfo(programPath).isFile()) {
        *error = programPath + u": no such file"_s;
        return std::nullopt;
    }
    const QString signaturePath = programPath + kSignatureSuffix;
    QFile signature(signaturePath);
    if (!signature.open(QIODevice::ReadOnly)) {
        *error = signaturePath + u": "_s + signature.errorString();
        return std::nullopt;
    }
    // A signature file is four short lines; a bigger file is no signature.
    constexpr qint64 kMaxSignatureBytes = 4096;
    const QString version = signedVersion(signature.read(kMaxSignatureBytes));
    if (version.isEmpty()) {
        *error = signaturePath + u": no trusted comment \"Aurilo <version>\""_s;
        return std::nullopt;
    }
    if (!requestedVersion.isEmpty() && requestedVersion != version) {
        *error = u"version %1 was asked for, but the program is signed as version %2"_s.arg(
            requestedVersion, version);
        return std::nullopt;
    }
    return UpdateOffer{programPath, version};
}

QString updateProgramName(const QString &version)
{
    return u"Aurilo-"_s + version;
}

QByteArray updateDescriptor(const QString &baseUrl, const QString &version)
{
    return iniFile({{u"Main"_s,
                     {{u"Version"_s, version},
                      {u"Url"_s, trimmedBase(baseUrl) + u"/soft/"_s + updateProgramName(version)},
                      {u"QzUpdate"_s, u"1"_s},
                      {u"BeeName"_s, u"Aurilo"_s}}}});
}

QByteArray adConfig(const QString &baseUrl)
{
    const QString base = trimmedBase(baseUrl) + u'/';
    // The pop-up opens three seconds after the configuration arrives; the
    // head advertisement is listed as the site's tools list it.
    QList<IniSection> sections = {
        {u"TOPAD"_s, {{u"Timer"_s, u"3000"_s}, {u"url"_s, base + u"ad/topad.html"_s}}},
        {u"headad"_s, {{u"Timer"_s, u"0"_s}, {u"url"_s, base + u"ad/head.html"_s}}},
    };
    const QList<TextAd> ads = textAds();
    for (int n = 1; n <= ads.size(); ++n) {
        sections.append({u"AD"_s + QString::number(n),
                         {{u"ADNAME"_s, ads.at(n - 1).name}, {u"ADURL"_s, base + adPage(n)}}});
    }
    return iniFile(sections);
}

bool writeUpdate(const QString &dir, const QString &baseUrl, const UpdateOffer &update,
                 QString *error)
{
    if (!isVersion(update.version)) {
        *error = u"not a version: "_s + update.version;
        return false;
    }
    const QDir root(dir);
    const QString name = updateProgramName(update.version);
    const QString program = root.filePath(u"soft/"_s + name);
    if (!copyFile(update.programPath, program, error) ||
        !copyFile(update.programPath + kSignatureSuffix, program + kSignatureSuffix, error)) {
        return false;
    }
    const QByteArray descriptor = updateDescriptor(baseUrl, update.version);
    for (const QString &path : kDescriptorPaths) {
        if (!writeFile(root.filePath(path), descriptor, error))
            return false;
    }
    return removeOffers(root, true, name, error);
}

bool writeSpeakingMovie(const QString &path, const QString &text, qint64 minBytes, QString *error)
{
    Pcm speech;
    if (!Speech::speak(text, &speech, error))
        return false;
    // Each sample takes two bytes of the file; the pause keeps the repeats
    // apart and pads a text that says nothing.
    const QList<qint16> once = speech.samples;
    const QList<qint16> pause(Speech::kSampleRate / 2, 0);
    while (qint64(speech.samples.size()) * 2 < minBytes) {
        speech.samples += pause;
        speech.samples += once;
    }
    return writeFile(path, speakingMovie(speech, categoryColour(0)), error);
}

QByteArray versionFile(const QString &baseUrl, int catalogVersion)
{
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root><data><version>"_s +
            QString::number(catalogVersion) + u"</version><updateurl>"_s + trimmedBase(baseUrl) +
            u"/flashxmlfile/LDsend.txt</updateurl></data></root>"_s)
        .toUtf8();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = u"cannot create folder "_s + folder;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = path + u": "_s + file.errorString();
        return false;
    }
    return true;
}

bool writeSite(const QString &dir, const QString &baseUrl, int catalogVersion, QString *error,
               const std::optional<UpdateOffer> &update)
{
    const QDir root(dir);
    const QList<Category> catalog = demoCatalog(baseUrl);

    if (!writeFile(root.filePath(u"flashxmlfile/LDsend.txt"_s), CatalogWriter::write(catalog),
                   error) ||
        !writeFile(root.filePath(u"flashxmlfile/version.xml"_s),
                   versionFile(baseUrl, catalogVersion), error) ||
        !writeFile(root.filePath(u"index.html"_s), indexPage(catalog), error) ||
        !writeFile(root.filePath(u"ImgLoading.gif"_s), loadingPicture(), error) ||
        !writeAdvertising(root, baseUrl, error)) {
        return false;
    }
    if (update ? !writeUpdate(dir, baseUrl, *update, error)
               : !removeOffers(root, false, QString(), error)) {
        return false;
    }
    // All speech first: the voices run a few at a time.
    QStringList texts;
    for (const Category &category : catalog) {
        for (const Resource &resource : category.resources)
            texts.append(spokenText(resource));
    }
    QList<Pcm> speeches;
    if (!Speech::speakAll(texts, &speeches, error))
        return false;

    qsizetype spoken = 0;
    for (int c = 0; c < catalog.size(); ++c) {
        for (const Resource &resource : catalog.at(c).resources) {
            const QString id = QString::number(resource.id);
            if (!writeFile(root.filePath(u"page/"_s + id + u".html"_s),
                           resourcePage(catalog.at(c), resource), error) ||
                !writeFile(root.filePath(resource.litpic), coverFile(c, resource), error) ||
                !writeFile(root.filePath(u"flash/"_s + id + u".swf"_s),
                           speakingMovie(speeches.at(spoken++), categoryColour(c)), error)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace Demo
