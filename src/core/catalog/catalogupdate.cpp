#include "catalogupdate.h"

#include "catalogfile.h"
#include "cataloglogging.h"
#include "filereplace.h"
#include "gameversiondb.h"
#include "programfolder.h"
#include "sjcl.h"

#include <QFile>
#include <QFileInfo>

namespace CatalogUpdate {

namespace {

const QString kHeld = QStringLiteral("VerTmp.Dll");
const QString kFetched = QStringLiteral("VerSionIng.Dll");
const QString kVersion = QStringLiteral("/root/data/version");
const QString kAddress = QStringLiteral("/root/data/updateurl");

// A name in the program folder as this program spells it, for files it
// creates (an existing file of another case is replaced, never doubled).
QString spelled(const QString &name)
{
    return ProgramFolder::path() + u'/' + name;
}

} // namespace

QString heldVersionFile()
{
    return ProgramFolder::file(kHeld);
}

QString fetchedVersionFile()
{
    return ProgramFolder::file(kFetched);
}

Next VersionArrived(const QString &download)
{
    const QString fetched = spelled(kFetched);
    QFile::remove(fetchedVersionFile());
    if (!FileReplace::replaceFile(download, fetched)) {
        qCWarning(lcCatalog) << "cannot keep the version file" << fetched;
        QFile::remove(download);
        return Next::Nothing;
    }
    if (!ProgramFolder::exists(SjCL::dataCacheFileName()))
        return Next::DownloadCatalog;
    if (!ProgramFolder::exists(kHeld)) {
        QFile::copy(fetched, spelled(kHeld));
        QFile::remove(fetched);
        return Next::Nothing;
    }
    if (GameVerSionDb::VersionsDiffer(fetched, kVersion, heldVersionFile(), kVersion))
        return Next::DownloadCatalog;
    FileReplace::replaceFile(fetched, heldVersionFile());
    return Next::Nothing;
}

std::optional<QString> CatalogAddress()
{
    const QString versionFile =
        QFileInfo::exists(fetchedVersionFile()) ? fetchedVersionFile() : heldVersionFile();
    if (!QFileInfo::exists(versionFile))
        return std::nullopt;
    return GameVerSionDb::ReadXmlValue(versionFile, kAddress);
}

bool InstallCatalog(const QString &download)
{
    bool installed = false;
    const Catalog fetched = SjCL::ParseCatalog(SjCL::ReadAnsiFile(download));
    if (fetched.categoryCount() >= 1) {
        installed = FileReplace::replaceFile(download, spelled(SjCL::dataCacheFileName()));
        if (installed && QFileInfo::exists(fetchedVersionFile()))
            FileReplace::replaceFile(fetchedVersionFile(), spelled(kHeld));
    } else {
        qCWarning(lcCatalog) << "the downloaded catalog has no category; keeping the old one";
    }
    QFile::remove(download);
    return installed;
}

void DropFetchedVersion()
{
    QFile::remove(fetchedVersionFile());
}

} // namespace CatalogUpdate
