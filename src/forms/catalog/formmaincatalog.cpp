// The main window's catalog: loading it at the start, the version check and
// the download of a new catalog (the files are the core's CatalogUpdate).

#include "formmain.h"

#include "adconfig.h"
#include "buttonex.h"
#include "catalogupdate.h"
#include "contentserver.h"
#include "dialogservice.h"
#include "download.h"
#include "flashfrm.h"
#include "listboxex.h"
#include "modsl.h"
#include "programfolder.h"
#include "quendasz.h"

#include <QLabel>
#include <QProgressBar>

void FormMain::loadCatalog()
{
    SjCL::LoadCatalog(catalogLists());
    m_categoryRow = List1->ListIndex();
    m_list2Kind = List2Kind::Category;
    // Random items point into the catalog they were drawn from.
    ListSB->Clear();
    m_randomLines = {};
}

void FormMain::BeginDQsL()
{
    if (ProgramFolder::exists(SjCL::dataCacheFileName())) {
        loadCatalog();
    } else {
        const auto answer = Dialogs::show(
            QStringLiteral("本地的数据缓存文件不存在，需要重新到服务器上面下载数据缓存文件，"
                           "这个等待的时间可能较长，是否继续？"),
            Dialogs::Buttons::YesNo, Dialogs::Icon::None, this);
        if (answer != Dialogs::Answer::Yes) {
            m_loadEnded = true;
            ModSl::ExitProgram();
            return;
        }
        BeginSJlistSJ();
    }
    VerDown->OpenUrl(
        ContentServer::url(QString::fromLatin1(CatalogUpdate::kVersionPath)).toString());
}

void FormMain::BeginSJlistSJ()
{
    const std::optional<QString> address = CatalogUpdate::CatalogAddress();
    if (!address)
        return;
    UpdateSLing->OpenUrl(*address);
    JZSJ->show();
    JZSJ->raise();
    setTabsBusy(true);
}

void FormMain::setTabsBusy(bool busy)
{
    for (ButtonEx *tab : {YxList, ScList, SbpLAY}) {
        tab->setValue(!busy && tab == YxList);
        tab->setEnabled(!busy && !m_offline);
    }
}

void FormMain::VerDown_AsyncReadComplete(bool hasError, const QString &szPath)
{
    if (!hasError && CatalogUpdate::VersionArrived(szPath) == CatalogUpdate::Next::DownloadCatalog)
        BeginSJlistSJ();
    // The settings may have changed on disk since the start.
    QuendaSz &settings = QuendaSz::get();
    settings.加载热键事件();
    settings.加载热键属性();
    // The advertisements of this run.
    AdConfig::Discard();
    ADDOWNLOAD->OpenUrl(ContentServer::url(QStringLiteral("/ad1.txt")).toString());
    reportMissingCatalog();
}

void FormMain::UpdateSLing_AsyncReadProgress(int BytesRead, int bytesMax)
{
    if (bytesMax == 0)
        return; // size unknown: the texts and the bar keep their values
    FlashFrm::get().showProgress(QStringLiteral("请稍后，正在为您准备列表数据："),
                                 double(BytesRead) / bytesMax * 100.0);
}

void FormMain::endCatalogDownload()
{
    FlashFrm &player = FlashFrm::get();
    player.Picture1->show();
    player.Image1->show();
    player.Label2->hide();
    player.Label3->hide();
    player.ProgressBar1->hide();
    player.Label2->setText(QStringLiteral("请稍候！已经给您准备了该数据的："));
    player.ProgressBar1->setValue(0);
    JZSJ->hide();
    setTabsBusy(false);
}

void FormMain::UpdateSLing_AsyncReadComplete(bool hasError, const QString &szPath)
{
    const bool installed = !hasError && CatalogUpdate::InstallCatalog(szPath);
    endCatalogDownload();
    if (installed) {
        loadCatalog();
        return;
    }
    CatalogUpdate::DropFetchedVersion();
    reportMissingCatalog();
}

void FormMain::reportMissingCatalog()
{
    // Said once the version check is over and no download runs: the download
    // started from an old version file may fail while the check still brings
    // a better address.
    // A download that could not even start (an empty or invalid address in
    // the version file) ends twice: once at once, once through the event loop.
    // The listener hears of it once.
    if (m_missingCatalogReported || ProgramFolder::exists(SjCL::dataCacheFileName()) ||
        VerDown->isReading() || UpdateSLing->isReading())
        return;
    m_missingCatalogReported = true;
    Dialogs::show(QStringLiteral("列表数据下载失败，下次启动本程序时将重新下载。"),
                  Dialogs::Buttons::Ok, Dialogs::Icon::Warning, this);
}
