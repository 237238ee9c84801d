#include "formmain.h"

#include "browserhost.h"
#include "buttoncode.h"
#include "buttonex.h"
#include "contentserver.h"
#include "desktopservices.h"
#include "dialogservice.h"
#include "download.h"
#include "flashfrm.h"
#include "formclicksj.h"
#include "frmxf.h"
#include "listboxex.h"
#include "mediacontrols.h"
#include "modsl.h"
#include "muenfrm.h"
#include "picturebutton.h"
#include "programfolder.h"
#include "quendasz.h"
#include "shelllogging.h"
#include "singleinstance.h"
#include "tray.h"
#include "widgetnames.h"
#include "windowhints.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr QSize kWindowSize{300, 620};

// Ends the process at once, without running any close handler: the second
// copy and the declined offline question must leave no trace.
[[noreturn]] void terminateNow()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

// The main window's picture buttons also give their description as the
// accessible description.
ButtonEx *imageButton(QWidget *parent, const QString &objectName, const QString &stem,
                      const QString &description, const QRect &geometry,
                      const QString &caption = QString())
{
    ButtonEx *button = pictureButton(parent, objectName, stem, description, geometry, caption);
    button->setAccessibleDescription(description);
    return button;
}

ListBoxEx *catalogList(QWidget *parent, const QString &objectName, const QString &description,
                       const QRect &geometry, quint32 listColorA, quint32 listColorB)
{
    auto *list = new ListBoxEx(parent);
    named(list, objectName);
    list->setAccessibleDescription(description);
    list->applyMainWindowLook(listColorA, listColorB);
    list->setGeometry(geometry);
    return list;
}

// Row colours of the main window's lists.
constexpr quint32 kCategoryRows = 0xFEEED9;
constexpr quint32 kEntryRowsA = 0xFEEED9;
constexpr quint32 kEntryRowsB = 0xFFF4E3;
constexpr quint32 kRandomRowsA = 0xF8E8CA;
constexpr quint32 kRandomRowsB = 0xFEEED9;

const QString kButtons = QStringLiteral(":/images/buttons/");

} // namespace

FormMain::FormMain(QWidget *parent) : QWidget(parent)
{
    adopt(this);
    named(this, QStringLiteral("FormMain"), QStringLiteral("Aurilo"));
    setWindowTitle(QStringLiteral("Aurilo"));
    FormClickSj::MakeBorderless(this, kWindowSize);
    createControls();
    Form_Initialize();
}

FormMain::~FormMain() = default;

void FormMain::createControls()
{
    createCaptionBar();
    // In the order of the keyboard's focus chain.
    createSearchBox();
    createTabs();
    createLists();
    createFooter();
    createTransfers();
    createAdControls();
}

void FormMain::createCaptionBar()
{
    TP = new Tray(this, QStringLiteral("TP"));
    TP->setPicture(QIcon(QStringLiteral(":/images/app-icon.svg")));
    connect(TP, &Tray::Click, this, &FormMain::TP_Click);
    connect(TP, &Tray::PopupMenu, this, &FormMain::TP_PopupMenu);

    auto *caption = new QLabel(QStringLiteral("Aurilo"), this);
    named(caption, QStringLiteral("Caption"));
    caption->setGeometry(44, 10, 120, 24);
    caption->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    const struct
    {
        ButtonEx *FormMain::*button;
        const char *name;
        const char *stem;
        QString description;
        QRect geometry;
    } buttons[] = {
        {&FormMain::Sz, "Sz", "sz", QStringLiteral("设置"), {186, 10, 24, 24}},
        {&FormMain::XlMune, "XlMune", "xlmune", QStringLiteral("设置栏"), {212, 10, 24, 24}},
        {&FormMain::ZuiXH, "ZuiXH", "zuixh", QStringLiteral("最小化"), {238, 10, 24, 24}},
        {&FormMain::Guanbi, "Guanbi", "guanbi", QStringLiteral("关闭"), {264, 10, 24, 24}},
    };
    for (const auto &row : buttons) {
        this->*row.button =
            imageButton(this, QLatin1String(row.name), kButtons + QLatin1String(row.stem),
                        row.description, row.geometry);
    }
    connect(Guanbi, &ButtonEx::Click, this, &FormMain::Guanbi_Click);
    connect(ZuiXH, &ButtonEx::Click, this, &FormMain::ZuiXH_Click);
    connect(Sz, &ButtonEx::Click, this, &FormMain::Sz_Click);
    // The menu drops down on the press. A click that no press came before
    // is the keyboard's or a screen reader's: it opens the menu too.
    connect(XlMune, &ButtonEx::OnMouseDown, this, [this](short, short, float, float) {
        m_xlMuneMouseDown = true;
        XlMune_OnMouseDown();
    });
    connect(XlMune, &ButtonEx::Click, this, [this] {
        if (!m_xlMuneMouseDown)
            XlMune_OnMouseDown();
    });
    connect(XlMune, &ButtonEx::OnMouseUp, this,
            [this](short, short, float, float) { m_xlMuneMouseDown = false; });
}

void FormMain::createSearchBox()
{
    Text4 = new QLineEdit(this);
    named(Text4, QStringLiteral("Text4"), QStringLiteral("搜索"));
    Text4->setGeometry(12, 54, 222, 26);
    Text4->installEventFilter(this);
    Text4_LostFocus(); // empty and without focus: the prompt shows
    SerImg = imageButton(this, QStringLiteral("SerImg"), kButtons + QStringLiteral("serimg"),
                         QStringLiteral("搜索"), QRect(238, 54, 50, 26));
    connect(SerImg, &ButtonEx::Click, this, &FormMain::SerImg_Click);
}

void FormMain::createLists()
{
    // The three panels the tabs switch between, on the same place.
    const QRect panel(12, 124, 276, 420);
    const struct
    {
        QWidget *FormMain::*frame;
        const char *name;
        QString accessible;
    } frames[] = {
        {&FormMain::GamelistFrm, "GamelistFrm", QStringLiteral("资源列表")},
        {&FormMain::ScListFrm, "ScListFrm", QStringLiteral("我的收藏")},
        {&FormMain::SbPlayFrm, "SbPlayFrm", QStringLiteral("随便听听")},
    };
    for (const auto &row : frames) {
        this->*row.frame = named(new QWidget(this), QLatin1String(row.name), row.accessible);
        (this->*row.frame)->setGeometry(panel);
    }
    ScListFrm->hide();
    SbPlayFrm->hide();

    using Mouse = void (FormMain::*)(short, short, float, float);
    const QRect whole(QPoint(0, 0), panel.size());
    const struct
    {
        ListBoxEx *FormMain::*list;
        QWidget *FormMain::*frame;
        const char *name;
        QString description;
        QRect geometry;
        quint32 rowsA, rowsB;
        void (FormMain::*click)();
        void (FormMain::*dbClick)();
        Mouse mouseDown, mouseUp;
    } lists[] = {
        {&FormMain::List1, &FormMain::GamelistFrm, "List1", QStringLiteral("分类"),
         QRect(0, 0, 112, 420), kCategoryRows, kCategoryRows, &FormMain::List1_Click, nullptr,
         &FormMain::List1_MouseDown, nullptr},
        {&FormMain::QtList, &FormMain::GamelistFrm, "QtList", QStringLiteral("更多"),
         QRect(0, 0, 112, 3 * SjCL::kRowHeight + 2), kCategoryRows, kCategoryRows,
         &FormMain::QtList_Click, nullptr, nullptr, nullptr},
        {&FormMain::List2, &FormMain::GamelistFrm, "List2", QStringLiteral("资源"),
         QRect(116, 0, 160, 420), kEntryRowsA, kEntryRowsB, &FormMain::List2_Click,
         &FormMain::List2_DbClick, &FormMain::List2_MouseDown, &FormMain::List2_MouseUp},
        {&FormMain::List4, &FormMain::ScListFrm, "List4", QStringLiteral("收藏"), whole,
         kEntryRowsA, kEntryRowsB, &FormMain::List4_Click, &FormMain::List4_Dbclick,
         &FormMain::List4_MouseDown, &FormMain::List4_MouseUp},
        {&FormMain::ListSB, &FormMain::SbPlayFrm, "ListSB", QStringLiteral("随便听听"), whole,
         kRandomRowsA, kRandomRowsB, &FormMain::ListSB_Click, &FormMain::listsb_Dbclick,
         &FormMain::ListSB_MouseDown, &FormMain::ListSB_MouseUp},
    };
    for (const auto &row : lists) {
        ListBoxEx *list = catalogList(this->*row.frame, QLatin1String(row.name), row.description,
                                      row.geometry, row.rowsA, row.rowsB);
        this->*row.list = list;
        const auto click = row.click;
        connect(list, &ListBoxEx::Click, this,
                [this, click](short, short, float, float) { (this->*click)(); });
        if (const auto dbClick = row.dbClick) {
            connect(list, &ListBoxEx::DbClick, this,
                    [this, dbClick](short, short, float, float) { (this->*dbClick)(); });
        }
        if (row.mouseDown)
            connect(list, &ListBoxEx::MouseDown, this, row.mouseDown);
        if (row.mouseUp)
            connect(list, &ListBoxEx::MouseUp, this, row.mouseUp);
    }
    QtList->raise(); // it continues the category list and covers its empty rows
}

void FormMain::createTabs()
{
    const struct
    {
        ButtonEx *FormMain::*tab;
        const char *name;
        QString caption;
        int left;
        void (FormMain::*click)();
    } tabs[] = {
        {&FormMain::YxList, "YxList", QStringLiteral("分类列表"), 12, &FormMain::YxList_Click},
        {&FormMain::ScList, "ScList", QStringLiteral("我的收藏"), 105, &FormMain::ScList_Click},
        {&FormMain::SbpLAY, "SbpLAY", QStringLiteral("随便听听"), 198, &FormMain::SbpLAY_Click},
    };
    for (const auto &row : tabs) {
        this->*row.tab =
            imageButton(this, QLatin1String(row.name), kButtons + QStringLiteral("tab"),
                        row.caption, QRect(row.left, 88, 90, 28), row.caption);
        connect(this->*row.tab, &ButtonEx::Click, this, row.click);
    }
    YxList->setValue(true); // the chosen tab stays pressed
}

void FormMain::createFooter()
{
    GameFrmButton = imageButton(
        this, QStringLiteral("GameFrmButton"), kButtons + QStringLiteral("gamefrmbutton"),
        QStringLiteral("播放窗口"), QRect(12, 552, 130, 28), QStringLiteral("播放窗口"));
    GameFrmButton->setContentsMargins(28, 0, 0, 0); // the caption stands right of the glyph
    connect(GameFrmButton, &ButtonEx::OnMouseDown, this,
            [this](short, short, float, float) { GameFrmButton_OnMouseDown(); });

    FkButton = imageButton(this, QStringLiteral("FkButton"), kButtons + QStringLiteral("fkbutton"),
                           QStringLiteral("访问主页"), QRect(148, 552, 140, 28),
                           QStringLiteral("访问主页"));
    FkButton->setContentsMargins(28, 0, 0, 0);
    connect(FkButton, &ButtonEx::Click, this, &FormMain::FkButton_Click);

    DJ = new QLabel(this);
    named(DJ, QStringLiteral("DJ"), QStringLiteral("未联网"));
    DJ->setToolTip(QStringLiteral("未联网"));
    DJ->setPixmap(QIcon(QStringLiteral(":/images/offline.svg")).pixmap(20, 20));
    DJ->setGeometry(14, 588, 22, 22);
    DJ->hide();

    GfZyLjLabel = new QLabel(QStringLiteral("官方网站"), this);
    named(GfZyLjLabel, QStringLiteral("GfZyLjLabel"));
    GfZyLjLabel->setGeometry(220, 588, 68, 22);
    GfZyLjLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GfZyLjLabel->setCursor(Qt::PointingHandCursor);
    GfZyLjLabel->setStyleSheet(QStringLiteral("color: #2a5fae; text-decoration: underline;"));
    GfZyLjLabel->installEventFilter(this);

    JZSJ = new QLabel(QStringLiteral("正在为您准备列表数据，请稍候……"), this);
    named(JZSJ, QStringLiteral("JZSJ"));
    JZSJ->setAlignment(Qt::AlignCenter);
    JZSJ->setWordWrap(true);
    JZSJ->setGeometry(GamelistFrm->geometry().adjusted(40, 150, -40, -180));
    JZSJ->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 230); color: #2a5fae;"
                                       "border: 1px solid #9bb8e0; border-radius: 6px;"));
    JZSJ->hide();
}

void FormMain::createTransfers()
{
    VerDown = new DownLoad(this, QStringLiteral("VerDown"));
    UpdateSLing = new DownLoad(this, QStringLiteral("UpdateSLing"));
    connect(VerDown, &DownLoad::AsyncReadComplete, this, &FormMain::VerDown_AsyncReadComplete);
    connect(UpdateSLing, &DownLoad::AsyncReadProgress, this,
            &FormMain::UpdateSLing_AsyncReadProgress);
    connect(UpdateSLing, &DownLoad::AsyncReadComplete, this,
            &FormMain::UpdateSLing_AsyncReadComplete);

    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(5000);
    Timer3->setSingleShot(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(15000);
    connect(Timer3, &QTimer::timeout, this, &FormMain::Timer3_Timer);
}

SjCL::CatalogLists FormMain::catalogLists()
{
    return {List1, QtList, List2, ScListFrm, &分类暂存};
}

void FormMain::Form_Initialize()
{
    FormClickSj::MakeBackColorTransparent(this);
}

bool FormMain::Form_Load()
{
    m_loadEnded = false;
    CheckExist();
    createUpdateRequest();
    ModSl::IsOnline(); // the first answer is not used; the system may still be settling
    // The window's look is its own pictures; there is no skin to attach.
    if (!ModSl::IsOnline()) {
        const auto answer = Dialogs::show(
            QStringLiteral(
                "您当前网络可能异常，如果继续运行本程序可能会有部分功能无法正常使用，是否继续？"),
            Dialogs::Buttons::YesNo, Dialogs::Icon::None, this);
        if (answer != Dialogs::Answer::Yes)
            terminateNow();
        EnterOfflineMode();
    }
    BeginDQsL();
    if (m_loadEnded)
        return false;
    // The player window follows the main window's moves from now on, and
    // waits, hidden, at its right edge.
    FrmXf::InstallDockHook(this, this);
    FlashFrm &player = FlashFrm::get();
    player.move(x() + width(), y());
    const QString pathFolder = ProgramFolder::path() + QStringLiteral("/Path");
    if (!QDir(pathFolder).exists() && !QDir().mkpath(pathFolder))
        qCWarning(lcShell) << "cannot create" << pathFolder;
    TP->Show();
    // The desktop's player controls and the keyboard's media keys.
    if (!m_mediaControls) {
        m_mediaControls = new MediaControls(&player, QStringLiteral(AURILO_APP_ID), this);
        m_mediaControls->start();
    }
    右边窗体();
    Timer3->start();
    return true;
}

namespace {
// The lock is the process's: forms built again in one process (tests) pass.
SingleInstance *s_runningCopy = nullptr;
} // namespace

void FormMain::ReleaseSingleInstance()
{
    delete s_runningCopy;
    s_runningCopy = nullptr;
}

void FormMain::CheckExist()
{
    SingleInstance *&instance = s_runningCopy;
    if (instance)
        return;
    auto *candidate = new SingleInstance(QCoreApplication::applicationFilePath(), qApp);
    if (candidate->tryBecomePrimary()) {
        instance = candidate;
        connect(instance, &SingleInstance::activationRequested, this, [] {
            if (FormMain *main = FormMain::existing()) {
                main->Restore();
                main->raise();
                main->activateWindow();
            }
        });
        return;
    }
    const QString title = QGuiApplication::applicationDisplayName();
    Dialogs::show(
        QStringLiteral("Aurilo已经在运行咯！请不要重复执行！如果是有进程残留从而导致的问题的话，"
                       "您可以打开任务管理器结束上次运行的本程序进程之后再重新运行本程序！"),
        Dialogs::Buttons::Ok, Dialogs::Icon::Stop, this);
    QGuiApplication::setApplicationDisplayName(QString());
    setWindowTitle(QString());
    qCInfo(lcShell) << "another copy runs; handing over to" << title;
    candidate->activatePrimary();
    terminateNow();
}

void FormMain::EnterOfflineMode()
{
    m_offline = true;
    DJ->show();
    SerImg->setEnabled(false);
    Text4->setEnabled(false);
    Text4->setText(QStringLiteral("您当前未联网，无法进行搜索！"));
    QPalette palette = Text4->palette();
    const QColor windowText = QApplication::palette().color(QPalette::Text);
    palette.setColor(QPalette::Text, windowText);
    palette.setColor(QPalette::Disabled, QPalette::Text, windowText);
    Text4->setPalette(palette);
    // The player keeps its frame: a fixed single border changes nothing that
    // the window manager does not already decide.
    FlashFrm &player = FlashFrm::get();
    player.move(x() + width(), y());
    SbpLAY->setEnabled(false);
    YxList->setEnabled(false);
    ScList->setEnabled(false);
    player.lblMsg->hide();
    GfZyLjLabel->hide();
}

void FormMain::右边窗体()
{
    // The first read of the settings window creates it, and its load applies
    // Config.dll.
    if (QuendaSz::get().开启启动->isChecked())
        GameFrmButton_OnMouseDown();
}

void FormMain::Form_Unload()
{
    ModSl::ExitProgram();
}

void FormMain::closeEvent(QCloseEvent *event)
{
    // The updater may keep the program running.
    if (!ModSl::ExitProgram()) {
        event->ignore();
        return;
    }
    event->accept();
}

void FormMain::Form_Resize()
{
    // Minimised, the window lives only in the notification area. Without
    // one (none on this desktop, or its host not started yet) it stays in
    // the task bar: hidden, nothing could bring it back.
    if (isMinimized() && TP->isShown() && Tray::isAvailable() && isVisible()) {
        // Hidden while minimised: the window manager withdraws an icon as
        // readily as a window. The minimised state goes when it is shown.
        hide();
    }
}

void FormMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized())
        sendDockedAway();
    Form_Resize();
    if (!isMinimized() && isVisible())
        bringDockedBack();
}

void FormMain::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_hiddenAt = frameGeometry().topLeft();
    sendDockedAway();
}

int FormMain::WindowState() const
{
    if (isMinimized() || m_hiddenMinimised)
        return 1;
    return isMaximized() ? 2 : 0;
}

void FormMain::setVisible(bool visible)
{
    // Shown again (from the tray, its menu or a second start), the window
    // comes back where it was, not where a window manager places a new one.
    if (visible && isHidden()) {
        if (m_hiddenAt)
            FrmXf::PinPlace(this, *m_hiddenAt);
        // Hidden while minimised (the tray, "隐藏"), it comes back normal.
        // Qt leaves the icon's hint to the window manager in place even
        // when the manager's news of the withdrawn icon cleared the state.
        WindowHints::setNormalOnNextMap(this);
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    if (!visible && !isHidden())
        m_hiddenMinimised = isMinimized();
    else if (visible)
        m_hiddenMinimised = false;
    QWidget::setVisible(visible);
}

void FormMain::Restore(Qt::WindowStates drop)
{
    // Shown first: a hidden window leaves its minimised state in setVisible,
    // where the window manager is told in time.
    show();
    setWindowState(windowState() & ~drop);
}

void FormMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt also sends a show event when a hidden window's minimised state
    // ends (the window manager's news of a withdrawn icon).
    if (isVisible() && !isMinimized())
        bringDockedBack();
}

void FormMain::sendDockedAway()
{
    // A docked player goes with the main window and keeps playing; the
    // player button keeps its pressed look. A window that is not docked
    // stays where it is.
    for (QWidget *window : FrmXf::DockedWindows()) {
        if (window->isVisible()) {
            m_dockedAway.append({window, window->pos()});
            window->hide();
        }
    }
}

void FormMain::bringDockedBack()
{
    const auto away = std::exchange(m_dockedAway, {});
    for (const auto &[window, at] : away) {
        if (window)
            FrmXf::ShowInPlace(window, at);
    }
    if (!away.isEmpty())
        FrmXf::FollowMainWindow();
}

bool FormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GfZyLjLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        GfZyLjLabel_Click();
        return true;
    }
    if (watched == Text4 && event->type() == QEvent::FocusIn)
        Text4_GotFocus();
    else if (watched == Text4 && event->type() == QEvent::FocusOut)
        Text4_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void FormMain::Form_MouseDown(int Button, int, int, int)
{
    // The window is dragged by any point of its background.
    if (Button == 1)
        m_drag.start(this);
}

void FormMain::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.follow(this, event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void FormMain::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release();
    QWidget::mouseReleaseEvent(event);
}

void FormMain::mousePressEvent(QMouseEvent *event)
{
    m_drag.grab(this, event);
    const QPoint at = event->position().toPoint();
    Form_MouseDown(buttonCode(event->button()), 0, at.x(), at.y());
    QWidget::mousePressEvent(event);
}

void FormMain::paintEvent(QPaintEvent *)
{
    m_background.paint(this);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    qCDebug(lcShell) << "the main window is shown";
    // The browser engine starts once the window is on the screen, not
    // before: the player page is made ready for the first play meanwhile.
    QTimer::singleShot(0, this, [] {
        if (FlashFrm *player = FlashFrm::existing())
            player->Flash1->warmUp();
    });
}

void FormMain::Guanbi_Click()
{
    ModSl::ExitProgram();
}

void FormMain::ZuiXH_Click()
{
    if (!isMinimized())
        setWindowState(windowState() | Qt::WindowMinimized);
}

void FormMain::FkButton_Click()
{
    DesktopServices::openUrl(ContentServer::homePage(), DesktopServices::Show::Maximized);
}

void FormMain::GfZyLjLabel_Click()
{
    DesktopServices::openUrl(ContentServer::homePage(), DesktopServices::Show::Maximized);
}

void FormMain::Sz_Click()
{
    QuendaSz::get().showModeless();
}

void FormMain::XlMune_OnMouseDown()
{
    QMenu *menu = MuenFrm::get().SzLan;
    // The menu takes the release of the press that opened it, so the button
    // hears no OnMouseUp: the press is over once the menu closes. (A quick
    // second click is a double click, which raises no OnMouseDown; its
    // Click then opens the menu.)
    connect(menu, &QMenu::aboutToHide, this, &FormMain::xlMuneMenuClosed, Qt::UniqueConnection);
    menu->popup(QCursor::pos());
}

void FormMain::xlMuneMenuClosed()
{
    m_xlMuneMouseDown = false;
}

void FormMain::GameFrmButton_OnMouseDown()
{
    FlashFrm &player = FlashFrm::get();
    if (player.isVisible()) {
        player.hide();
        GameFrmButton->setValue(false);
        return;
    }
    FrmXf::ShowInPlace(&player, QPoint(x() + width(), y()));
    player.raise();
    GameFrmButton->setValue(true);
}

void FormMain::TP_Click()
{
    Restore(Qt::WindowMinimized | Qt::WindowMaximized);
    raise();
    activateWindow();
}

void FormMain::TP_PopupMenu()
{
    MuenFrm::get().TP->popup(QCursor::pos());
}
