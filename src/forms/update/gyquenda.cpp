#include "gyquenda.h"

#include "appversion.h"
#include "contentserver.h"
#include "desktopservices.h"
#include "linklabels.h"
#include "widgetnames.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A label's text is what a screen reader reads as its name, and follows the
// text as it changes; the description says what the text is.
QLabel *label(QWidget *parent, const QString &objectName, const QString &description)
{
    auto *widget = new QLabel(parent);
    widget->setObjectName(objectName);
    widget->setAccessibleDescription(description);
    // The texts come from the build and from Server.ini; none is markup.
    widget->setTextFormat(Qt::PlainText);
    return widget;
}

} // namespace

GyQuenda::GyQuenda(QWidget *parent) : QWidget(parent, Qt::Window)
{
    adopt(this);
    named(this, QStringLiteral("GyQuenda"), QStringLiteral("关于Aurilo"));
    setWindowTitle(QStringLiteral("关于Aurilo"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    createControls();
    Form_Load();
}

GyQuenda::~GyQuenda() = default;

void GyQuenda::createControls()
{
    // A picture without a text: named for what it is.
    HeadrImges = label(this, QStringLiteral("HeadrImges"), QString());
    HeadrImges->setAccessibleName(QStringLiteral("标题图片"));
    HeadrImges->setPixmap(QIcon(QStringLiteral(":/images/about-header.svg"))
                              .pixmap(QSize(420, 56), devicePixelRatioF()));
    HeadrImges->setFixedSize(420, 56);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("版本"));
    QFont productFont = Label1->font();
    productFont.setPixelSize(18);
    productFont.setBold(true);
    Label1->setFont(productFont);

    // Created in reading order, which is also the Tab order: "官方网站",
    // then the address.
    for (const int index : {2, 1}) {
        QLabel *link = label(this, QStringLiteral("Label2(%1)").arg(index),
                             index == 1 ? QStringLiteral("官方网站地址，按回车键打开")
                                        : QStringLiteral("按回车键打开官方网站"));
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        Label2.insert(index, link);
    }
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("服务器"));
    Line1 = named(new QFrame(this), QStringLiteral("Line1"), QStringLiteral("分隔线"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("版权声明"));
    Label4->setText(QStringLiteral("版权所有 © Aurilo 开发者，保留所有权利。"));
    确定 = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("确定"),
                 QStringLiteral("确定"));
    // Return presses it as well as Space, as in a dialog.
    确定->setAutoDefault(true);
    // The window opens with the button in focus: Return or Space closes it.
    确定->setFocus();

    auto *links = new QHBoxLayout;
    links->setSpacing(12);
    links->addWidget(Label2.value(2));
    links->addWidget(Label2.value(1));
    links->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(确定);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(8);
    body->addWidget(Label1);
    body->addLayout(links);
    body->addWidget(Label3);
    body->addWidget(Line1);
    body->addWidget(Label4);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(HeadrImges);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // LinkLabels reports a label by its place in the list; the handlers take
    // its index in the control array.
    const QList<int> indices = Label2.keys();
    m_links = new LinkLabels(Label2.values(), kLinkHover, kLinkNormal,
                             {[this, indices](int at) { Label2_MouseMove(indices.at(at)); },
                              {},
                              [this, indices](int at) { Label2_Click(indices.at(at)); }},
                             this);
    // The labels beside the links do not track the mouse, so no move over
    // them reaches the window: leaving a link is what turns it back.
    for (QLabel *link : std::as_const(Label2))
        link->installEventFilter(this);

    connect(确定, &QPushButton::clicked, this, &GyQuenda::确定_Click);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &GyQuenda::确定_Click);
}

void GyQuenda::Form_Load()
{
    Label1->setText(QStringLiteral("Aurilobeta") + AppVersion::text());
    const QUrl home = ContentServer::homePage();
    Label2.value(1)->setText(home.toString());
    Label2.value(2)->setText(QStringLiteral("官方网站"));
    Label3->setText(home.host());
}

void GyQuenda::Label2_Click(int Index)
{
    // Every element leads to the same page.
    Q_UNUSED(Index);
    DesktopServices::openUrl(ContentServer::homePage(), DesktopServices::Show::Maximized);
}

void GyQuenda::Label2_MouseMove(int Index)
{
    showHovered(Index);
}

void GyQuenda::Label2_MouseLeave()
{
    showHovered(0);
}

void GyQuenda::showHovered(int Index)
{
    // The focused link keeps its colour: it is the keyboard's only sign of
    // where the focus is.
    int at = 0;
    for (auto link = Label2.cbegin(); link != Label2.cend(); ++link, ++at)
        m_links->setHovered(at, link.key() == Index || link.value()->hasFocus());
}

bool GyQuenda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave)
        Label2_MouseLeave();
    return QWidget::eventFilter(watched, event);
}

void GyQuenda::确定_Click()
{
    close();
}

void GyQuenda::showModeless()
{
    show();
    raise();
    activateWindow();
}
