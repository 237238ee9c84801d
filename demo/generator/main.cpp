// aurilo-demo-gen: writes the demo content site, just its catalog, or one speaking movie.
//
//   aurilo-demo-gen --out DIR [--base-url http://127.0.0.1:8765] [--catalog-version 1]
//                   [--update-program FILE [--update-version 1.0.2]]
//   aurilo-demo-gen --catalog-only FILE [--base-url ...]
//   aurilo-demo-gen --swf FILE --text TEXT [--min-bytes N]   (one speaking movie, for benchmarks)

#include "catalogwriter.h"
#include "democatalog.h"
#include "demosite.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Prints the message after the program name on stderr and returns 1, so every check in main ends
// the run with `return fail(...)`, and the message becomes its only output and exit status.
int fail(const QString &message)
{
    std::fprintf(stderr, "aurilo-demo-gen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

// All options are checked before anything is written, so a bad argument leaves no partial output.
// The catalog, site and movie modes then run in that order, each only when its option is set, and
// the first failure stops the run. One call may combine several modes.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"aurilo-demo-gen"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Writes the Sonavel demo site for the local server."_s);
    parser.addHelpOption();
    const QCommandLineOption outOption(u"out"_s, u"Write the whole site into <dir>."_s, u"dir"_s);
    const QCommandLineOption catalogOption(
        u"catalog-only"_s, u"Write only the data-cache file to <file>."_s, u"file"_s);
    const QCommandLineOption baseOption(u"base-url"_s,
                                        u"Address the site is served at (default <url>)."_s,
                                        u"url"_s, u"http://127.0.0.1:8765"_s);
    const QCommandLineOption versionOption(
        u"catalog-version"_s, u"Catalog version announced in version.xml (default 1)."_s, u"n"_s,
        u"1"_s);
    const QCommandLineOption swfOption(u"swf"_s, u"Write one movie that speaks --text to <file>."_s,
                                       u"file"_s);
    const QCommandLineOption textOption(u"text"_s, u"The text the --swf movie speaks."_s,
                                        u"text"_s);
    const QCommandLineOption minBytesOption(
        u"min-bytes"_s, u"Repeat the speech until the --swf file has at least <n> bytes."_s, u"n"_s,
        u"0"_s);
    const QCommandLineOption updateOption(
        u"update-program"_s,
        u"With --out: offer <file> as the program update, signed by <file>.minisig, under "
        "soft/ with the descriptor soft/Update.txt and soft/Update.html. The version is the one "
        "the signature's trusted comment names (\"Aurilo <version>\"). Without this option the "
        "site offers no update."_s,
        u"file"_s);
    const QCommandLineOption updateVersionOption(
        u"update-version"_s,
        u"The version the update must have, e.g. 1.0.2; refused when the signature's trusted "
        "comment names another, since the program would not install it."_s,
        u"text"_s);
    parser.addOptions({outOption, catalogOption, baseOption, versionOption, swfOption, textOption,
                       minBytesOption, updateOption, updateVersionOption});
    parser.process(app);

    // At least one output mode is required; the other options only shape what those modes write.
    if (!parser.isSet(outOption) && !parser.isSet(catalogOption) && !parser.isSet(swfOption))
        return fail(u"nothing to do: give --out DIR, --catalog-only FILE or --swf FILE"_s);
    const QString baseUrl = parser.value(baseOption);
    // Only the scheme prefix is checked; the rest of the address goes to the writers as given.
    if (!baseUrl.startsWith(u"http://"_s) && !baseUrl.startsWith(u"https://"_s))
        return fail(u"--base-url must be an http:// or https:// address"_s);
    bool versionOk = false;
    // Only checked for being a number: zero and negative versions pass on to writeSite.
    const int version = parser.value(versionOption).toInt(&versionOk);
    if (!versionOk)
        return fail(u"--catalog-version must be a number"_s);

    bool minBytesOk = false;
    const qint64 minBytes = parser.value(minBytesOption).toLongLong(&minBytesOk);
    // The movie's 16-bit frame count covers some 90 minutes of speech, about
    // 240 MB; beyond that the timeline would end before the sound.
    constexpr qint64 kMaxMovieBytes = 200'000'000;
    // 200'000'000 passes, while 200'000'001 or -1 fails; the default "0" asks for no repetition.
    if (!minBytesOk || minBytes < 0 || minBytes > kMaxMovieBytes)
        return fail(u"--min-bytes must be a number from 0 to %1"_s.arg(kMaxMovieBytes));
    // Text made only of spaces counts as no text.
    if (parser.isSet(swfOption) && parser.value(textOption).trimmed().isEmpty())
        return fail(u"--swf needs --text TEXT to speak"_s);

    // Shared by every step below: the step that fails fills it, and fail() prints it.
    QString error;
    std::optional<Demo::UpdateOffer> update;
    // --update-version only qualifies --update-program, so on its own it is refused before any
    // file is read.
    if (parser.isSet(updateVersionOption) && !parser.isSet(updateOption))
        return fail(u"--update-version needs --update-program FILE"_s);
    if (parser.isSet(updateOption)) {
        if (!parser.isSet(outOption))
            return fail(u"--update-program needs --out DIR"_s);
        // When --update-version is not given, parser.value returns an empty string, since that
        // option has no default.
        update = Demo::updateOffer(parser.value(updateOption), parser.value(updateVersionOption),
                                   &error);
        // An empty optional means the offer was refused, and error then holds the reason.
        if (!update)
            return fail(error);
    }
    if (parser.isSet(catalogOption) &&
        !Demo::writeFile(parser.value(catalogOption),
                         Demo::CatalogWriter::write(Demo::demoCatalog(baseUrl)), &error)) {
        return fail(error);
    }
    // update stays empty unless --update-program was given, so the site offers no update.
    if (parser.isSet(outOption) &&
        !Demo::writeSite(parser.value(outOption), baseUrl, version, &error, update)) {
        return fail(error);
    }
    // With minBytes 0 the speech is written once, with no repetition.
    if (parser.isSet(swfOption) &&
        !Demo::writeSpeakingMovie(parser.value(swfOption), parser.value(textOption), minBytes,
                                  &error)) {
        return fail(error);
    }
    return 0;
}
