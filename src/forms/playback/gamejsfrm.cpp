/*
 * Builds and runs the borderless details window. It has a caption bar with a close button, a cover
 * and fact labels with a play button, three tabs over one shared box area, and three footer link
 * labels. The constructor creates the controls in focus-chain order, then shapes the window in
 * Form_Load. Background mouse events feed the shared drag helper and clear the links' hover
 * colour, while LinkLabels sends the footer labels' moves, presses and clicks back by index.
 * Playing takes the address from MuenFrm's selection, hands it to the FlashFrm player and hides
 * this window.
 */
#include "gamejsfrm.h"

#include "browserhost.h"
#include "buttoncode.h"
#include "buttonex.h"
#include "clipboardservice.h"
#include "contentserver.h"
#include "desktopservices.h"
#include "dialogservice.h"
#include "flashfrm.h"
#include "formclicksj.h"
#include "linklabels.h"
#include "muenfrm.h"
#include "netpicture.h"
#include "picturebutton.h"
#include "sharing.h"
#include "widgetnames.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <array>
#include <functional>
#include <utility>

namespace {

// Creates a child label, gives it its object and accessible names through named, and places it; an
// empty QRect, as the links pass, leaves it to be placed later.
QLabel *label(QWidget *parent, const QString &objectName, const QString &accessible,
              const QString &text, const QRect &geometry)
{
    auto *widget = named(new QLabel(text, parent), objectName, accessible);
    widget->setGeometry(geometry);
    return widget;
}

// Where the boxes behind the three tabs lie.
constexpr QRect kBoxArea{16, 243, 388, 146};

} // namespace

GameJsFrm::GameJsFrm(QWidget *parent) : QWidget(parent)
{
    adopt(this);
    named(this, QStringLiteral("GameJsFrm"), QStringLiteral("详细介绍"));
    setWindowTitle(QStringLiteral("详细介绍 "));
    // MakeBorderless sets the icon, drops the frame and fixes the size at kWindowSize, 420 by 460.
    FormClickSj::MakeBorderless(this, kWindowSize);
    // Moves over the background turn the link labels black again.
    setMouseTracking(true);
    createControls();
    // Runs after the controls exist, because the shape filter it installs renders the window with
    // its children on each show and resize to build the mask.
    Form_Load();
}

void GameJsFrm::createControls()
{
    // In the order of the keyboard's focus chain.
    createCaptionBar();
    createFacts();
    createTabs();
    createLinks();
}

void GameJsFrm::createCaptionBar()
{
    auto *caption = label(this, QStringLiteral("Caption"), QStringLiteral("标题"),
                          QStringLiteral("详细介绍"), QRect(44, 8, 200, 24));
    caption->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents); // the caption bar drags the window
    OverFrmMeSL = pictureButton(this, QStringLiteral("OverFrmMeSL"),
                                QStringLiteral(":/images/buttons/guanbi"), QStringLiteral("关闭"),
                                QRect(384, 8, 24, 24));
    connect(OverFrmMeSL, &ButtonEx::Click, this, &GameJsFrm::OverFrmMeSL_Click);
}

void GameJsFrm::createFacts()
{
    // Inside the frame the background draws around it.
    NetPicture1 =
        named(new NetPicture(this), QStringLiteral("NetPicture1"), QStringLiteral("封面"));
    NetPicture1->setGeometry(16, 52, 120, 150);

    // Its text is read back as the resource's name by the play action and by the share link.
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("名称"),
                   QStringLiteral("您尚未选择数据"), QRect(150, 50, 254, 46));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setWordWrap(true);
    QFont nameFont = Label2->font();
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    Label2->setFont(nameFont);
    Label2->setStyleSheet(QStringLiteral("color: #1f4f94;"));

    // Each fact under its caption's label.
    const struct
    {
        // The member that receives the value label, so one loop fills both FLCAP and Label3.
        QLabel *GameJsFrm::*fact;
        const char *name;
        QString caption;
        QString accessible;
        int top;
    } facts[] = {
        {&GameJsFrm::FLCAP, "FLCAP", QStringLiteral("分类："), QStringLiteral("分类"), 102},
        {&GameJsFrm::Label3, "Label3", QStringLiteral("大小："), QStringLiteral("大小"), 126},
    };
    // Each row gets a caption label at x 150, 44 wide, and a value label at x 194, 210 wide. Both
    // end at 404, the same right edge as the name label (150 + 254).
    for (const auto &row : facts) {
        const QString name = QLatin1String(row.name);
        label(this, name + QStringLiteral("Caption"), row.caption, row.caption,
              QRect(150, row.top, 44, 20));
        // The caption label is not kept in a member; only the value label is, for filling later.
        this->*row.fact =
            label(this, name, row.accessible, QString(), QRect(194, row.top, 210, 20));
    }

    Label5 = pictureButton(this, QStringLiteral("Label5"), QStringLiteral(":/images/buttons/play"),
                           QStringLiteral("开始收听"), QRect(150, 166, 120, 34),
                           QStringLiteral("开始收听"));
    // The caption is drawn as the button's text, shifted right of the play glyph.
    Label5->setContentsMargins(30, 0, 0, 0); // the caption stands right of the glyph
    QPalette onOrange = Label5->palette();
    onOrange.setColor(QPalette::ButtonText, Qt::white);
    Label5->setPalette(onOrange);
    connect(Label5, &ButtonEx::Click, this, &GameJsFrm::Label5_Click);
}

void GameJsFrm::createTabs()
{
    const struct
    {
        ButtonEx *GameJsFrm::*tab;
        const char *name;
        QString caption;
        int left;
        // The slot for this tab, connected directly to its Click signal.
        void (GameJsFrm::*click)();
    } tabs[] = {
        {&GameJsFrm::GameJSButtoncommand, "GameJSButtoncommand", QStringLiteral("内容简介"), 16,
         &GameJsFrm::GameJSButtoncommand_Click},
        {&GameJsFrm::CCFFButton, "CCFFButton", QStringLiteral("收听方法"), 108,
         &GameJsFrm::CCFFButton_Click},
        {&GameJsFrm::FlashUrlButton, "FlashUrlButton", QStringLiteral("页面地址"), 200,
         &GameJsFrm::FlashUrlButton_Click},
    };
    // Tabs sit at x 16, 108 and 200, each 90 wide with a 2-pixel gap. At y 215 and 28 high, they
    // end at 243, where kBoxArea begins.
    for (const auto &row : tabs) {
        this->*row.tab =
            pictureButton(this, QLatin1String(row.name), QStringLiteral(":/images/buttons/tab"),
                          row.caption, QRect(row.left, 215, 90, 28), row.caption);
        connect(this->*row.tab, &ButtonEx::Click, this, row.click);
    }

    jianjie =
        named(new QPlainTextEdit(this), QStringLiteral("jianjie"), QStringLiteral("内容简介"));
    jianjie->setReadOnly(true);
    jianjie->setPlainText(QStringLiteral("内容简介\n"));
    // All three boxes share kBoxArea, so showTab must keep exactly one visible at a time.
    jianjie->setGeometry(kBoxArea);

    // Nothing ever fills Label1(0); it keeps its place in the control array
    // but stays hidden, so its first text never stands beside a filled window.
    Label1.append(label(this, QStringLiteral("Label1(0)"), QStringLiteral("Label1(0)"),
                        QStringLiteral("您尚未选择游戏"), QRect(280, 176, 124, 20)));
    Label1[0]->hide();
    // The play-method box that the second tab shows, in the same area as the two text edits.
    Label1.append(label(this, QStringLiteral("Label1(1)"), QStringLiteral("收听方法"),
                        QStringLiteral("您尚未选择游戏"), kBoxArea));
    QLabel *method = Label1[1];
    method->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    method->setWordWrap(true);
    method->setMargin(4);
    // The frame, Base background and selectable text make this label look and act like the two
    // read-only text edits beside it.
    method->setFrameShape(QFrame::StyledPanel);
    method->setBackgroundRole(QPalette::Base);
    method->setAutoFillBackground(true);
    method->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // Label4_Click reads its text for the local-drive check and for the shared recommendation.
    Text4 = named(new QPlainTextEdit(this), QStringLiteral("Text4"), QStringLiteral("页面地址"));
    Text4->setReadOnly(true);
    Text4->setPlainText(QStringLiteral("您尚未选择游戏\n"));
    Text4->setGeometry(kBoxArea);

    // The description tab is the one open when the window first shows.
    GameJSButtoncommand->setValue(true);
    // Set by hand because showTab returns early for a tab that is already on, so it cannot produce
    // the first state.
    Label1[1]->hide();
    Text4->hide();
}

void GameJsFrm::createLinks()
{
    // The link labels stand right-aligned in the footer, each as wide as its text.
    const std::array<QString, 3> links{QStringLiteral("添加收藏"), QStringLiteral("分享"),
                                       QStringLiteral("提交错误")};
    // The labels start with no geometry; they are placed below from their size hints.
    for (int i = 0; i < int(links.size()); ++i) {
        QLabel *link =
            label(this, QStringLiteral("Label4(%1)").arg(i), links[i], links[i], QRect());
        link->setAccessibleDescription(QStringLiteral("按回车键执行"));
        Label4.append(link);
    }
    int right = 404;
    // Placed right to left, so the last label ends at x 404, and each label is centred on y 420.
    // For example, a hint of 52 by 18 puts it at x 352, y 411, and the next label then ends at
    // 338, 14 pixels further left.
    for (int i = int(Label4.size()) - 1; i >= 0; --i) {
        QLabel *link = Label4[i];
        const QSize hint = link->sizeHint();
        link->setGeometry(right - hint.width(), 420 - hint.height() / 2, hint.width(),
                          hint.height());
        right = link->x() - 14;
    }
    // LinkLabels colours the labels and calls the three handlers, bound to this window, with the
    // label's index.
    m_links = new LinkLabels(Label4, kLinkHover, kLinkNormal,
                             {std::bind_front(&GameJsFrm::Label4_MouseMove, this),
                              std::bind_front(&GameJsFrm::Label4_MouseDown, this),
                              std::bind_front(&GameJsFrm::Label4_Click, this)},
                             this);
}

void GameJsFrm::Form_Load()
{
    // Installs the shape filter once per window; a second call only turns off background auto-fill
    // again.
    FormClickSj::MakeBackColorTransparent(this);
}

void GameJsFrm::paintEvent(QPaintEvent *)
{
    // The SVG is cached at the window's size. Pixels under half opacity become the key colour, so
    // they fall outside the mask.
    m_background.paint(this);
}

// Only button code 1 starts a drag. start first asks the platform to move the window and otherwise
// falls back to following the mouse.
void GameJsFrm::Form_MouseDown(int Button, int, int, int)
{
    // Dragged by any point of its background.
    if (Button == 1)
        m_drag.start(this);
}

// Mouse tracking brings these moves without a button held, so a link the mouse has left returns to
// kLinkNormal.
void GameJsFrm::Form_MouseMove()
{
    m_links->clearHovered();
}

void GameJsFrm::mousePressEvent(QMouseEvent *event)
{
    // The offset is recorded before Form_MouseDown, because a fallback drag started there needs it
    // from this press.
    m_drag.grab(this, event);
    const QPoint at = event->position().toPoint();
    Form_MouseDown(buttonCode(event->button()), 0, at.x(), at.y());
    QWidget::mousePressEvent(event);
}

void GameJsFrm::mouseMoveEvent(QMouseEvent *event)
{
    // Moves the window only while a fallback drag is running.
    m_drag.follow(this, event->globalPosition().toPoint());
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

void GameJsFrm::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release();
    QWidget::mouseReleaseEvent(event);
}

void GameJsFrm::showTab(ButtonEx *tab)
{
    // Clicking the tab that is already open changes nothing.
    if (tab->Value())
        return;
    const std::array<std::pair<ButtonEx *, QWidget *>, 3> tabs{
        {{GameJSButtoncommand, jianjie}, {CCFFButton, Label1[1]}, {FlashUrlButton, Text4}}};
    // Shows the paired box and marks the button only for the clicked tab; the other two are hidden
    // and cleared.
    for (const auto &[button, box] : tabs) {
        box->setVisible(button == tab);
        button->setValue(button == tab);
    }
}

void GameJsFrm::GameJSButtoncommand_Click()
{
    showTab(GameJSButtoncommand);
}

void GameJsFrm::CCFFButton_Click()
{
    showTab(CCFFButton);
}

void GameJsFrm::FlashUrlButton_Click()
{
    showTab(FlashUrlButton);
}

void GameJsFrm::Label5_Click()
{
    // A favourite's or a history line's fields come padded to their widths;
    // the blanks are neither an address nor part of the name.
    const QString address = MuenFrm::get().GmFlashUrl.trimmed();
    const QString name = Label2->text().trimmed();
    // An empty address, padding included, gets a message naming the resource, and nothing plays.
    if (address.isEmpty()) {
        Dialogs::show(QStringLiteral("《") + name + QStringLiteral("》这个资源的数据已经丢失！"),
                      Dialogs::Buttons::Ok, Dialogs::Icon::Information, this);
        return;
    }
    // Any address without a scheme separator, a drive path included, is refused here.
    if (!address.contains(QLatin1String("://"))) {
        Dialogs::show(QStringLiteral("您当前的资源链接可能已经损坏，请联系管理员处理!"),
                      Dialogs::Buttons::Ok, Dialogs::Icon::Information, this);
        return;
    }
    // The player is not shown: a hidden player plays without showing itself.
    FlashFrm &player = FlashFrm::get();
    player.Flash1->Navigate(address);
    // MediaControls treats a change of this caption as a new play request, which starts a new
    // track for the desktop's controls.
    player.setWindowTitle(QStringLiteral("您当前正在收听的是：《") + name + QStringLiteral("》"));
    // isHidden, not isVisible: the cover's own state, while the player may be hidden.
    if (!player.Picture1->isHidden())
        player.Picture1->hide();
    // The details window closes once the player has the address.
    hide();
}

void GameJsFrm::OverFrmMeSL_Click()
{
    hide();
}

void GameJsFrm::Label4_Click(int Index)
{
    // Index follows the order of the links array: 0, 1, 2.
    switch (Index) {
    case 0:
        // A page address with a drive ("C:\...") is a resource on this computer.
        if (Text4->toPlainText().contains(QLatin1String(":\\"))) {
            Dialogs::show(QStringLiteral("本地的资源是不能添加进收藏的!"), Dialogs::Buttons::Ok,
                          Dialogs::Icon::Information, this);
            return;
        }
        // The favourite itself is added by MuenFrm.
        MuenFrm::get().Tjsc_Click();
        return;
    case 1:
        if (Label2->text().isEmpty())
            return;
        // The recommendation is built from the name, description and page address as they appear
        // in the boxes, then copied to the clipboard.
        Clipboard::setText(Sharing::RecommendationText(Label2->text(), jianjie->toPlainText(),
                                                       Text4->toPlainText()));
        Dialogs::show(Sharing::CopiedMessage(), Dialogs::Buttons::Ok, Dialogs::Icon::None, this);
        return;
    case 2:
        // The third link opens the content server's home page maximized.
        DesktopServices::openUrl(ContentServer::homePage(), DesktopServices::Show::Maximized);
        return;
    default:
        return;
    }
}

void GameJsFrm::Label4_MouseMove(int Index)
{
    m_links->setHovered(Index, true);
}

void GameJsFrm::Label4_MouseDown(int Index, int Button)
{
    // Pressing a link with button code 1 drops its hover colour.
    if (Button == 1)
        m_links->setHovered(Index, false);
}
