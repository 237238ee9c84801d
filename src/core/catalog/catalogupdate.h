#pragma once

#include <QString>

#include <optional>

// The catalog's version check and download, as files of the program folder:
//   LDsend.Dll      the catalog held
//   VerTmp.Dll      the version file of the catalog held
//   VerSionIng.Dll  the version file just fetched, until its catalog is in place
// The site's version file names the catalog's version ("/root/data/version")
// and where the catalog is ("/root/data/updateurl").
namespace CatalogUpdate {

// Where the site keeps its version file.
inline constexpr char kVersionPath[] = "/flashxmlfile/version.xml";

QString heldVersionFile();
QString fetchedVersionFile();

// What the version file asks for.
enum class Next
{
    Nothing,
    DownloadCatalog
};

// The site's version file arrived as `download`. It is kept as
// VerSionIng.Dll, then:
//  - no catalog held at all: the catalog is fetched whatever the versions say;
//  - a catalog of unknown version (no VerTmp.Dll): the new version file is
//    taken as the held one's;
//  - another version than the held one (any difference, a lower one too):
//    the catalog is fetched, and VerTmp.Dll takes the new version only once
//    the new catalog is in place, so a failed download is tried again at the
//    next start;
//  - the same version: the new file replaces VerTmp.Dll.
// When the download cannot be kept, it is removed and nothing is asked for.
Next VersionArrived(const QString &download);

// The address of the catalog to fetch: from the version file just fetched
// when there is one, else from the held one's. None when there is no version
// file at all.
std::optional<QString> CatalogAddress();

// Puts a downloaded catalog in place of LDsend.Dll, and then the fetched
// version file in place of VerTmp.Dll. Only a file that reads as a catalog of
// at least one category does: an error page or a cut file must never take the
// place of a working catalog. The download is removed either way. False when
// the catalog held stays.
bool InstallCatalog(const QString &download);

// Forgets the fetched version file (a catalog download failed): the next
// start asks again.
void DropFetchedVersion();

} // namespace CatalogUpdate
