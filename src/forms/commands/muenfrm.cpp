#include "muenfrm.h"

#include "browserhost.h"
#include "clipboardservice.h"
#include "contentserver.h"
#include "desktopservices.h"
#include "dialogservice.h"
#include "favoritemodule.h"
#include "flashfrm.h"
#include "formmain.h"
#include "gamejsfrm.h"
#include "gyquenda.h"
#include "listboxex.h"
#include "modsl.h"
#include "quendasz.h"
#include "quendaupdatefm.h"
#include "sharing.h"
#include "storeviews.h"

#include <QMenu>
#include <QScreen>

namespace {

// The program's menus, in the order they are made.
struct Menu
{
    QMenu *MuenFrm::*menu;
    const char *name;
    QString caption;
};

// Their items, each under the menu whose index it names; a row without a
// command is a separator, or the menu of that index when it names one.
struct Item
{
    int menu;
    const char *name;
    QString caption;
    QAction *MuenFrm::*action = nullptr;
    void (MuenFrm::*command)() = nullptr;
    int submenu = -1;
};

const Menu kMenus[] = {
    {&MuenFrm::GameListMuen, "GameListMuen", QStringLiteral("列表右键菜单")},
    {&MuenFrm::ScListMuen, "ScListMuen", QStringLiteral("收藏列表右键菜单")},
    {&MuenFrm::SbListMuen, "SbListMuen", QStringLiteral("随便听听")},
    {&MuenFrm::SzLan, "SzLan", QStringLiteral("设置栏")},
    {&MuenFrm::TP, "TP", QStringLiteral("托盘选项")},
    {&MuenFrm::DsTz, "DsTz", QStringLiteral("定时停止")},
};
// Indices into kMenus.
enum MenuIndex
{
    GameListMenu,
    ScListMenu,
    SbListMenu,
    SzLanMenu,
    TrayMenu,
    SleepMenu
};

const Item kItems[] = {
    // The blanks widen the menu; they are part of the caption.
    {GameListMenu, "BeginGame", QStringLiteral("开始收听") + QString(11, u' '), &MuenFrm::BeginGame,
     &MuenFrm::BeginGame_Click},
    {GameListMenu, "wyfg", {}},
    {GameListMenu, "Tjsc", QStringLiteral("添加收藏"), &MuenFrm::Tjsc, &MuenFrm::Tjsc_Click},
    {GameListMenu, "Ckjs", QStringLiteral("查看介绍"), &MuenFrm::Ckjs, &MuenFrm::Ckjs_Click},
    {GameListMenu, "wafg", {}},
    {GameListMenu, "FxGame", QStringLiteral("分享给好友"), &MuenFrm::FxGame,
     &MuenFrm::FxGame_Click},

    {ScListMenu, "BeginGamerSC", QStringLiteral("开始收听"), &MuenFrm::BeginGamerSC,
     &MuenFrm::BeginGamerSC_Click},
    {ScListMenu, "fgfgfgfg", {}},
    {ScListMenu, "DelSc", QStringLiteral("移除收藏"), &MuenFrm::DelSc, &MuenFrm::DelSc_Click},
    {ScListMenu, "DelScList", QStringLiteral("清空收藏"), &MuenFrm::DelScList,
     &MuenFrm::DelScList_Click},
    {ScListMenu, "fgfgfgfgfg", {}},
    {ScListMenu, "ckscjs", QStringLiteral("查看介绍"), &MuenFrm::ckscjs, &MuenFrm::ckscjs_Click},

    {SbListMenu, "BeginGamerSB", QStringLiteral("开始收听"), &MuenFrm::BeginGamerSB,
     &MuenFrm::BeginGamerSB_Click},
    {SbListMenu, "分割", {}},
    {SbListMenu, "TjscSB", QStringLiteral("添加收藏"), &MuenFrm::TjscSB, &MuenFrm::TjscSB_Click},
    {SbListMenu, "fg", {}},
    {SbListMenu, "FxSbPlGame", QStringLiteral("分享"), &MuenFrm::FxSbPlGame,
     &MuenFrm::FxSbPlGame_Click},
    {SbListMenu, "CzLbSB", QStringLiteral("重载列表"), &MuenFrm::CzLbSB, &MuenFrm::CzLbSB_Click},
    {SbListMenu, "CkJSSB", QStringLiteral("查看介绍"), &MuenFrm::CkJSSB, &MuenFrm::CkJSSB_Click},

    {SzLanMenu, "Jrzy", QStringLiteral("访问主页"), &MuenFrm::Jrzy, &MuenFrm::Jrzy_Click},
    {SzLanMenu, "GyQuendaBeta", QStringLiteral("关于Aurilo"), &MuenFrm::GyQuendaBeta,
     &MuenFrm::GyQuendaBeta_Click},
    {SzLanMenu, "sz11", {}},
    {SzLanMenu, "shezhi1", QStringLiteral("设置"), &MuenFrm::shezhi1, &MuenFrm::shezhi1_Click},
    {SzLanMenu, "JcUpdate", QStringLiteral("在线升级"), &MuenFrm::JcUpdate,
     &MuenFrm::JcUpdate_Click},
    {SzLanMenu, "sz1", {}},
    {SzLanMenu, "OverQuenda", QStringLiteral("退出"), &MuenFrm::OverQuenda,
     &MuenFrm::OverQuenda_Click},

    {TrayMenu, "FrmQcShow", QStringLiteral("显示"), &MuenFrm::FrmQcShow, &MuenFrm::FrmQcShow_Click},
    {TrayMenu, "Window1", QStringLiteral("隐藏"), &MuenFrm::Window1, &MuenFrm::Window1_Click},
    {TrayMenu, "DsTz", {}, nullptr, nullptr, SleepMenu},
    {TrayMenu, "UnloadEndFrm", QStringLiteral("退出"), &MuenFrm::UnloadEndFrm,
     &MuenFrm::UnloadEndFrm_Click},

    {SleepMenu, "DsTz15", QStringLiteral("15分钟"), &MuenFrm::DsTz15, &MuenFrm::DsTz15_Click},
    {SleepMenu, "DsTz30", QStringLiteral("30分钟"), &MuenFrm::DsTz30, &MuenFrm::DsTz30_Click},
    {SleepMenu, "DsTz60", QStringLiteral("60分钟"), &MuenFrm::DsTz60, &MuenFrm::DsTz60_Click},
    {SleepMenu, "DsTzQx", QStringLiteral("取消"), &MuenFrm::DsTzQx, &MuenFrm::DsTzQx_Click},
};

} // namespace

MuenFrm::MuenFrm(QWidget *parent, std::chrono::milliseconds minute)
    : QWidget(parent), m_sleepTimer(new SleepTimer(minute, this))
{
    adopt(this);
    setObjectName(QStringLiteral("MuenFrm"));
    setAccessibleName(QStringLiteral("MuenFrm"));
    setWindowTitle(QStringLiteral("MuenFrm"));

    for (const Menu &menu : kMenus)
        this->*menu.menu = addMenu(QString::fromUtf8(menu.name), menu.caption);
    for (const Item &item : kItems) {
        QMenu *menu = this->*kMenus[item.menu].menu;
        if (item.submenu >= 0)
            menu->addMenu(this->*kMenus[item.submenu].menu)
                ->setObjectName(QString::fromUtf8(item.name));
        else if (!item.command)
            addSeparator(menu, QString::fromUtf8(item.name));
        else
            this->*item.action =
                addItem(menu, QString::fromUtf8(item.name), item.caption, item.command);
    }
    // The minutes set show as the item checked, for the eye and the screen reader.
    for (QAction *minutes : {DsTz15, DsTz30, DsTz60})
        minutes->setCheckable(true);
    connect(m_sleepTimer, &SleepTimer::expired, this, &MuenFrm::sleepRanOut);
}

MuenFrm::~MuenFrm()
{
    qDeleteAll(m_menus);
}

QMenu *MuenFrm::menuNamed(const QString &objectName) const
{
    for (QMenu *menu : m_menus) {
        if (menu->objectName() == objectName)
            return menu;
    }
    return nullptr;
}

QMenu *MuenFrm::addMenu(const QString &objectName, const QString &caption)
{
    // No parent widget: a menu's accessibility parent is then the application,
    // where a screen reader looks for the menu that is open, and not this
    // form, which is never shown.
    auto *menu = new QMenu(caption);
    menu->setObjectName(objectName);
    menu->setAccessibleName(caption);
    m_menus.append(menu);
    return menu;
}

QAction *MuenFrm::addItem(QMenu *menu, const QString &objectName, const QString &caption,
                          void (MuenFrm::*command)())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(objectName);
    // Chosen by a click or a key, the menu has already closed; chosen through
    // the item's accessible press action, it closes here. The command runs
    // from the event loop once the choice is over: it may show a message box,
    // and a screen reader that pressed the item must have its answer before
    // that box waits for the listener's.
    connect(action, &QAction::triggered, menu, &QMenu::hide);
    connect(action, &QAction::triggered, this, command, Qt::QueuedConnection);
    return action;
}

void MuenFrm::addSeparator(QMenu *menu, const QString &objectName)
{
    menu->addSeparator()->setObjectName(objectName);
}

// --- the resource list's menu ---

void MuenFrm::BeginGame_Click()
{
    FormMain::get().List2_DbClick();
}

void MuenFrm::Tjsc_Click()
{
    // Nothing selected yet: there is nothing to keep.
    if (GmName.trimmed().isEmpty() && GmFlashUrl.trimmed().isEmpty())
        return;
    // The name is stored trimmed, so it is looked for trimmed: a name with
    // leading blanks must not slip past the test and be stored twice.
    FavoriteRecord record = toRecord();
    record.name = GmName.trimmed();
    FavoriteModule::AddToFavorites(record,
                                   QStringLiteral("该游戏已经存在于收藏列表了，请勿重复添加！"));
}

void MuenFrm::Ckjs_Click()
{
    showDetails();
}

void MuenFrm::FxGame_Click()
{
    shareSelection();
}

void MuenFrm::showDetails()
{
    GameJsFrm &details = GameJsFrm::get();
    if (!details.isVisible()) {
        // Beside the main window, where it covers neither the lists nor
        // the player docked at the other edge.
        if (const FormMain *main = FormMain::existing()) {
            const QRect screen = main->screen()->availableGeometry();
            QPoint at(main->x() - details.width() - 8, main->y());
            if (at.x() < screen.left())
                at.setX(main->x() + main->width() + FlashFrm::kDesignSize.width() + 8);
            details.move(at);
        }
    }
    details.show();
    details.raise();
    details.activateWindow();
}

void MuenFrm::shareSelection()
{
    if (GmFlashUrl.trimmed().isEmpty())
        return;
    Clipboard::setText(
        Sharing::RecommendationText(GmName.trimmed(), GmFlashSay.trimmed(), GmPageUrl.trimmed()));
    Dialogs::show(Sharing::CopiedMessage(), Dialogs::Buttons::Ok, Dialogs::Icon::None);
}

// --- the favourites' menu ---

void MuenFrm::BeginGamerSC_Click()
{
    FormMain::get().List4_Dbclick();
}

void MuenFrm::DelSc_Click()
{
    FormMain &main = FormMain::get();
    if (main.List4->ListIndex() < 0)
        return;
    FavoriteModule::DeleteFavorite(GmDelGameName);
    main.List4->Clear();
    FavoriteModule::LoadFavoriteList();
}

void MuenFrm::DelScList_Click()
{
    const auto answer =
        Dialogs::show(QStringLiteral("您确定要清空收藏列表吗？在当前版本该操作不可恢复！"),
                      Dialogs::Buttons::YesNo, Dialogs::Icon::None);
    if (answer != Dialogs::Answer::Yes) {
        Dialogs::show(QStringLiteral("您取消了操作！"));
        return;
    }
    FormMain &main = FormMain::get();
    if (main.List4->ListIndex() < 0)
        return;
    main.List4->Clear();
    switch (FavoriteModule::ClearFavorites()) {
    case FavoriteModule::Cleared::Missing:
        Dialogs::show(QStringLiteral("收藏列表文件不存在，无需删除！"));
        return;
    case FavoriteModule::Cleared::Failed:
        Dialogs::show(QStringLiteral("清空失败！"));
        return;
    case FavoriteModule::Cleared::Done:
        break;
    }
    Dialogs::show(QStringLiteral("清空成功！"));
    FavoriteModule::CreateFavoriteDb();
    FavoriteModule::CreateFavoriteTable();
    FavoriteModule::LoadFavoriteList();
}

void MuenFrm::ckscjs_Click()
{
    showDetails();
}

// --- the random list's menu ---

void MuenFrm::BeginGamerSB_Click()
{
    FormMain::get().listsb_Dbclick();
}

void MuenFrm::TjscSB_Click()
{
    Tjsc_Click();
}

void MuenFrm::FxSbPlGame_Click()
{
    shareSelection();
}

void MuenFrm::CzLbSB_Click()
{
    FormMain &main = FormMain::get();
    if (main.ListSB->Text().isEmpty())
        return;
    main.ListSB->Clear();
    main.SbpLAY_Click();
}

void MuenFrm::CkJSSB_Click()
{
    showDetails();
}

// --- the settings menu and the tray menu ---

void MuenFrm::Jrzy_Click()
{
    DesktopServices::openUrl(ContentServer::homePage(), DesktopServices::Show::Maximized);
}

void MuenFrm::GyQuendaBeta_Click()
{
    GyQuenda::get().showModeless();
}

void MuenFrm::shezhi1_Click()
{
    QuendaSz::get().showModeless();
}

void MuenFrm::JcUpdate_Click()
{
    QuendaUpdateFm::get().showModeless();
}

void MuenFrm::OverQuenda_Click()
{
    // "退出" ends the program, whichever menu it is chosen from.
    ModSl::ExitProgram();
}

void MuenFrm::FrmQcShow_Click()
{
    FormMain *main = FormMain::existing();
    if (!main || main->WindowState() != 1)
        return;
    main->Restore();
}

void MuenFrm::Window1_Click()
{
    FormMain *main = FormMain::existing();
    if (!main || main->WindowState() != 0)
        return;
    main->setWindowState(Qt::WindowMinimized);
    main->hide();
}

void MuenFrm::UnloadEndFrm_Click()
{
    ModSl::ExitProgram();
}

// --- the sleep timer ---

void MuenFrm::DsTz15_Click()
{
    setSleep(15);
}

void MuenFrm::DsTz30_Click()
{
    setSleep(30);
}

void MuenFrm::DsTz60_Click()
{
    setSleep(60);
}

void MuenFrm::DsTzQx_Click()
{
    setSleep(0);
}

void MuenFrm::setSleep(int minutes)
{
    if (minutes > 0)
        m_sleepTimer->start(minutes);
    else
        m_sleepTimer->cancel();
    const std::pair<QAction *, int> items[] = {{DsTz15, 15}, {DsTz30, 30}, {DsTz60, 60}};
    for (const auto &[item, itemMinutes] : items)
        item->setChecked(itemMinutes == minutes);
}

void MuenFrm::sleepRanOut()
{
    // The movie pauses; every window stays as it is.
    setSleep(0);
    if (FlashFrm *player = FlashFrm::existing())
        player->Flash1->setMovieSuspended(true);
}
