#pragma once

#include "catalogwriter.h"

#include <QString>

#include <optional>

// The folder the demo content server serves:
//
//   index.html                  home page listing the categories (UTF-8)
//   flashxmlfile/LDsend.txt     the data-cache file (GBK)
//   flashxmlfile/version.xml    catalog version and the data-cache address
//   page/<id>.html              one page per resource (UTF-8)
//   covers/<id>.png|gif         one cover picture per resource, every fourth
//                               one an animated GIF (the file litpic names)
//   flash/<id>.swf              one movie per resource that speaks its title and
//                               introduction (espeak-ng) over a still picture
//   ad1.txt                     the advertisement configuration (GBK INI)
//   ad/topad.html, ad/head.html, ad/1.html ...
//                               the pop-up advertisement and the pages the
//                               advertisements open (UTF-8)
//   soft/Update.txt, soft/Update.html
//                               the update descriptor (GBK INI), only when the
//                               site offers an update
//   soft/Aurilo-<version>, soft/Aurilo-<version>.minisig
//                               the offered program and its signature
namespace Demo {

// A program the site offers as the update. The program only installs a
// download whose signature's trusted comment reads "Aurilo <version>" with
// the version the descriptor announces, so the version comes from there.
struct UpdateOffer
{
    QString programPath; // the new program; its signature is programPath + ".minisig"
    QString version;     // "1.0.2"
};

// The offer for the program at programPath: reads its signature and the
// version the trusted comment names. A non-empty requestedVersion must be
// that version, since the program would refuse any other. On failure returns
// nullopt and sets *error.
std::optional<UpdateOffer> updateOffer(const QString &programPath, const QString &requestedVersion,
                                       QString *error);

// The version in the trusted comment of a .minisig file's text ("trusted
// comment: Aurilo 1.0.2" gives "1.0.2"); empty when there is none or it is
// not a dotted version.
QString signedVersion(const QByteArray &signatureText);

// Writes the demo site for demoCatalog(baseUrl) into dir, creating folders.
// catalogVersion is what version.xml announces; raising it makes the program
// download the catalog again. With an update the site offers it under soft/;
// without one, an offer left in dir by an earlier run is removed, so the site
// offers none. On failure returns false and sets *error.
bool writeSite(const QString &dir, const QString &baseUrl, int catalogVersion, QString *error,
               const std::optional<UpdateOffer> &update = std::nullopt);

// Copies the program and its signature to soft/ and writes the descriptor
// under both its addresses, the descriptor last: it never names a file that
// is not there yet.
bool writeUpdate(const QString &dir, const QString &baseUrl, const UpdateOffer &update,
                 QString *error);

// The descriptor for version: section "Main" with "Version", "Url" (the
// program under baseUrl + "/soft/"), "QzUpdate" and "BeeName"; GBK, CR LF.
QByteArray updateDescriptor(const QString &baseUrl, const QString &version);

// The offered program's file name in soft/: "Aurilo-1.0.2".
QString updateProgramName(const QString &version);

// The advertisement configuration: the pop-up ("TOPAD"), the head
// advertisement ("headad") and the text advertisements "AD1".."AD3", their
// pages under baseUrl + "/ad/"; GBK, CR LF.
QByteArray adConfig(const QString &baseUrl);

// Writes one speaking movie like the demo resources' to path: text spoken,
// repeated after a short pause until the file has at least minBytes (so a
// benchmark can ask for a big resource). Sets *error on failure.
bool writeSpeakingMovie(const QString &path, const QString &text, qint64 minBytes, QString *error);

// The version file the program asks for at every start.
QByteArray versionFile(const QString &baseUrl, int catalogVersion);

// Replaces path with bytes through a temporary file, so a reader never sees
// half a file; creates the parent folder. Sets *error on failure.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace Demo
