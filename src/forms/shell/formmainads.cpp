// The main window's advertisements: ADConfig.dll from the site, the pop-up
// and the text rotation in the player's footer.

#include "formmain.h"

#include "adfrm.h"
#include "browserhost.h"
#include "desktopservices.h"
#include "dialogservice.h"
#include "filereplace.h"
#include "download.h"
#include "flashfrm.h"
#include "shelllogging.h"
#include "modsl.h"
#include "privateprofile.h"
#include "programfolder.h"
#include "textnumber.h"
#include "wt.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

const QString kAdConfig = QStringLiteral("ADConfig.dll");

QString adConfigFile()
{
    return ProgramFolder::file(kAdConfig);
}

using FileReplace::replaceFile;

// Whether the configuration has the section, its name compared as the
// private-profile reader compares it.
bool hasSection(const QStringList &sections, const QString &name)
{
    return std::any_of(sections.cbegin(), sections.cend(), [&name](const QString &section) {
        return section.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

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
    // Failures are of no consequence: the completion replaces the file.
    if (ProgramFolder::exists(kAdConfig))
        QFile::remove(adConfigFile());
}

void FormMain::ADDOWNLOAD_AsyncReadComplete(bool hasError, const QString &szPath)
{
    if (hasError)
        return;
    const QString target = adConfigFile();
    if (!replaceFile(szPath, target)) {
        qCWarning(lcShell) << "cannot keep the advertisement configuration" << target;
        QFile::remove(szPath);
    }
    if (!ProgramFolder::exists(kAdConfig)) {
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
    if (!Timer1->isActive()) {
        Timer1_Timer();
        Timer1->start();
    }
}

void FormMain::CallADClick()
{
    const QString file = adConfigFile();
    TOPADTIMERZC = TextNumber::toInt32OrZero(
        ModSl::ReadIniString(file, QStringLiteral("TOPAD"), QStringLiteral("Timer")));
    TOPADURLZC = ModSl::ReadIniString(file, QStringLiteral("TOPAD"), QStringLiteral("url"));
    HEADRTIMERZC = TextNumber::toInt32OrZero(
        ModSl::ReadIniString(file, QStringLiteral("headad"), QStringLiteral("Timer")));
    HEADRURLZC = ModSl::ReadIniString(file, QStringLiteral("headad"), QStringLiteral("url"));

    // No address, or one that is not a web page: no pop-up. A delay of 0
    // (or none) keeps the pop-up away too.
    if (!DesktopServices::isWebAddress(TOPADURLZC) || TOPADTIMERZC <= 0)
        return;
    const QPointer<FormMain> self(this);
    try {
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
    // The texts are the sections AD1, AD2, ... up to the first number
    // missing: no empty text is ever shown, and a configuration without any
    // leaves the line as it is.
    const QString file = adConfigFile();
    const QStringList sections = PrivateProfile::sections(file);
    const auto section = [](const char *prefix, int n) {
        return QLatin1String(prefix) + QString::number(n);
    };
    int next = zcsjsj + 1;
    if (next < 1 || !hasSection(sections, section("AD", next)))
        next = 1;
    if (!hasSection(sections, section("AD", next)))
        return;
    zcsjsj = next;
    zc1 = ModSl::ReadIniString(file, section("AD", zcsjsj), QStringLiteral("ADNAME"));
    FlashFrm::get().lblMsg->setText(zc1);
    zc2 = ModSl::ReadIniString(file, section("ad", zcsjsj), QStringLiteral("ADURL"));
}
