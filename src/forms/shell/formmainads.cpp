// The main window's advertisements: ADConfig.dll from the site, the pop-up
// and the text rotation in the player's footer.

#include "formmain.h"

#include "adconfig.h"
#include "adfrm.h"
#include "browserhost.h"
#include "dialogservice.h"
#include "download.h"
#include "flashfrm.h"
#include "programfolder.h"
#include "shelllogging.h"
#include "wt.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

// Timer1 must exist before this runs, since its timeout is connected here to the text rotation.
void FormMain::createAdControls()
{
    ADDOWNLOAD = new DownLoad(this, QStringLiteral("ADDOWNLOAD"));
    connect(ADDOWNLOAD, &DownLoad::AsyncReadProgress, this,
            &FormMain::ADDOWNLOAD_AsyncReadProgress);
    connect(ADDOWNLOAD, &DownLoad::AsyncReadComplete, this,
            &FormMain::ADDOWNLOAD_AsyncReadComplete);
    connect(Timer1, &QTimer::timeout, this, &FormMain::Timer1_Timer);
}

void FormMain::ADDOWNLOAD_AsyncReadProgress(int, int)
{
    // Every progress report calls Discard before the completion handler calls Keep with the
    // downloaded path.
    AdConfig::Discard();
}

void FormMain::ADDOWNLOAD_AsyncReadComplete(bool hasError, const QString &szPath)
{
    // A failed download keeps nothing, shows no pop-up and leaves Timer1 as it was.
    if (hasError)
        return;
    AdConfig::Keep(szPath);
    // Keep must leave the configuration file in the program folder; without it the listener gets a
    // message and nothing else happens.
    if (!ProgramFolder::exists(QLatin1String(AdConfig::kFileName))) {
        Dialogs::show(QStringLiteral("广告数据文件不存在"), Dialogs::Buttons::Ok,
                      Dialogs::Icon::None, this);
        return;
    }
    // The pop-up's wait lets everything else run, the end of the program
    // included.
    const QPointer<FormMain> self(this);
    CallADClick();
    if (!self)
        return;
    // Started only once, so a later download does not restart the rotation; the direct call shows
    // the first text without waiting a whole interval.
    if (!Timer1->isActive()) {
        Timer1_Timer();
        Timer1->start();
    }
}

void FormMain::CallADClick()
{
    // The four values are stored before the shows() check, so they are updated even when no pop-up
    // appears.
    const AdConfig::PopUp popUp = AdConfig::ReadPopUp(AdConfig::file());
    TOPADTIMERZC = popUp.topTimer;
    TOPADURLZC = popUp.topUrl;
    HEADRTIMERZC = popUp.headTimer;
    HEADRURLZC = popUp.headUrl;
    if (!popUp.shows())
        return;
    const QPointer<FormMain> self(this);
    try {
        // A failed wait is logged and the pop-up is skipped.
        wt().Wait(TOPADTIMERZC);
    } catch (const WaitError &error) {
        qCWarning(lcShell) << "advertisement: the wait failed:" << error.what();
        return;
    }
    if (!self)
        return;
    ADFrm &popup = ADFrm::get();
    popup.TOPAD1->Navigate(TOPADURLZC);
    popup.showModeless();
}

void FormMain::Timer1_Timer()
{
    // A configuration without any text leaves the line as it is.
    const std::optional<AdConfig::TextAd> next = AdConfig::NextText(AdConfig::file(), zcsjsj);
    if (!next)
        return;
    // The number is passed back to NextText on the next tick to choose the text after this one;
    // zc2 keeps the text's address.
    zcsjsj = next->number;
    zc1 = next->name;
    FlashFrm::get().lblMsg->setText(zc1);
    zc2 = next->url;
}
