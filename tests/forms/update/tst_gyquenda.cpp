// The about window: its texts from the build and from Server.ini, the links
// to the home page by mouse and keyboard, how it closes and comes back, and
// its controls as a screen reader finds them.

#include "formtestmain.h"

#include "appversion.h"
#include "desktopservices.h"
#include "gyquenda.h"
#include "modsl.h"
#include "programfolder.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

struct Opened
{
    QUrl url;
    DesktopServices::Show show;
};

QColor colourOf(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class TestGyQuenda : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QList<Opened> m_opened;
    QString m_fileVersion;
    QString m_versionText;

    void writeServerIni(const QByteArray &baseUrl)
    {
        QFile ini(m_folder->filePath(QStringLiteral("Server.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\r\nBaseUrl=" + baseUrl + "\r\n");
    }

    // The window shown, in front and with the keyboard.
    GyQuenda &shown()
    {
        GyQuenda &window = GyQuenda::get();
        window.showModeless();
        [&] { QVERIFY(QTest::qWaitForWindowActive(&window)); }();
        return window;
    }

private slots:
    void initTestCase()
    {
        m_fileVersion = AppVersion::fileVersion();
        m_versionText = AppVersion::text();
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        ProgramFolder::setPath(m_folder->path());
        m_opened.clear();
        DesktopServices::setOpener([this](const QUrl &url, DesktopServices::Show show) {
            m_opened.append({url, show});
        });
    }

    void cleanup()
    {
        delete GyQuenda::existing();
        AppVersion::set(m_fileVersion, m_versionText);
        DesktopServices::setOpener({});
        ProgramFolder::setPath(QString());
        m_folder.reset();
    }

    void startsHiddenWithItsControls()
    {
        GyQuenda &window = GyQuenda::get();
        QVERIFY(window.isHidden());
        QVERIFY(!window.isModal());
        QCOMPARE(window.objectName(), QStringLiteral("GyQuenda")); // the shutdown's name for it
        QCOMPARE(window.windowTitle(), QStringLiteral("关于Aurilo"));
        QVERIFY(!window.HeadrImges->pixmap().isNull()); // the picture is built in
        QCOMPARE(window.Label2.keys(), (QList<int>{1, 2}));
        QCOMPARE(window.Label2.value(2)->text(), QStringLiteral("官方网站"));
        QCOMPARE(window.Label2.value(1)->text(), QStringLiteral("http://127.0.0.1:8765/"));
        for (QLabel *link : window.Label2) {
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(colourOf(link), GyQuenda::kLinkNormal);
        }
        QVERIFY(!window.Label4->text().isEmpty());
        QVERIFY(!window.Label4->text().contains(u'\n'));
        QCOMPARE(window.Line1->frameShape(), QFrame::HLine);
        QCOMPARE(window.确定->text(), QStringLiteral("确定"));
    }

    // Each control with what a screen reader says of it: a label by its
    // text, with what the text is as its description; the others by name.
    void accessibleNames_data()
    {
        QTest::addColumn<QString>("control"); // object name; empty: the window
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("role"); // -1: not checked
        QTest::newRow("window") << ""
                                << "关于Aurilo"
                                << "" << -1;
        QTest::newRow("header") << "HeadrImges"
                                << "标题图片"
                                << "" << int(QAccessible::Graphic);
        QTest::newRow("version") << "Label1"
                                 << "Aurilobeta1.2.3"
                                 << "版本" << int(QAccessible::StaticText);
        QTest::newRow("address link")
            << "Label2(1)"
            << "http://127.0.0.1:8765/"
            << "官方网站地址，按回车键打开" << int(QAccessible::StaticText);
        QTest::newRow("site link") << "Label2(2)"
                                   << "官方网站"
                                   << "按回车键打开官方网站" << int(QAccessible::StaticText);
        QTest::newRow("host") << "Label3"
                              << "127.0.0.1"
                              << "服务器" << int(QAccessible::StaticText);
        QTest::newRow("notice") << "Label4"
                                << "版权所有 © Aurilo 开发者，保留所有权利。"
                                << "版权声明" << int(QAccessible::StaticText);
        QTest::newRow("line") << "Line1"
                              << "分隔线"
                              << "" << -1;
        QTest::newRow("button") << "确定"
                                << "确定"
                                << "" << int(QAccessible::Button);
    }

    void accessibleNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(int, role);
        AppVersion::set(QStringLiteral("1.2.0.3"), QStringLiteral("1.2.3"));
        GyQuenda &window = shown();
        QWidget *widget = control.isEmpty() ? static_cast<QWidget *>(&window)
                                            : window.findChild<QWidget *>(control);
        QVERIFY(widget);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(node->text(QAccessible::Description), description);
        if (role >= 0)
            QCOMPARE(int(node->role()), role);
        // In the tree: the window is one of the application's children, and
        // the control is found from the window down.
        QAccessibleInterface *top = QAccessible::queryAccessibleInterface(&window);
        if (control.isEmpty()) {
            QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
            QVERIFY(app->indexOfChild(top) >= 0);
        } else {
            QCOMPARE(node->parent(), top);
            QVERIFY(top->indexOfChild(node) >= 0);
        }
    }

    void versionFromTheBuild_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.0.0.1") << "1.0.0.1"
                                 << "1.0.1"
                                 << "Aurilobeta1.0.1";
        QTest::newRow("two-digit parts") << "2.13.0.45"
                                         << "2.13.45"
                                         << "Aurilobeta2.13.45";
    }

    void versionFromTheBuild()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        AppVersion::set(fileVersion, text);
        QCOMPARE(GyQuenda::get().Label1->text(), shown);
    }

    void serverFromServerIni_data()
    {
        QTest::addColumn<QByteArray>("baseUrl"); // empty: no Server.ini
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("address");
        QTest::newRow("no Server.ini") << QByteArray() << "127.0.0.1"
                                       << "http://127.0.0.1:8765/";
        QTest::newRow("site with a port")
            << QByteArray("https://books.example.org:8443/") << "books.example.org"
            << "https://books.example.org:8443/";
        QTest::newRow("site without a port")
            << QByteArray("http://sonavel.example.cn") << "sonavel.example.cn"
            << "http://sonavel.example.cn/";
    }

    void serverFromServerIni()
    {
        QFETCH(QByteArray, baseUrl);
        QFETCH(QString, host);
        QFETCH(QString, address);
        if (!baseUrl.isEmpty())
            writeServerIni(baseUrl);
        GyQuenda &window = GyQuenda::get();
        QCOMPARE(window.Label3->text(), host);
        QCOMPARE(window.Label2.value(1)->text(), address);
        window.Label2_Click(2);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).url, QUrl(address));
    }

    // Each link, reached with Tab from the button, pressed by mouse or key.
    void linksOpenTheHomePage_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opens");
        for (const int element : {1, 2}) {
            const QByteArray row = "Label2(" + QByteArray::number(element) + ") ";
            QTest::newRow(row + "left click") << element << "left" << true;
            QTest::newRow(row + "Return") << element << "Return" << true;
            QTest::newRow(row + "Enter") << element << "Enter" << true;
            QTest::newRow(row + "Space") << element << "Space" << true;
            QTest::newRow(row + "right click") << element << "right" << false;
            QTest::newRow(row + "another key") << element << "A" << false;
        }
    }

    void linksOpenTheHomePage()
    {
        QFETCH(int, element);
        QFETCH(QString, how);
        QFETCH(bool, opens);
        writeServerIni("http://books.example.org:8080");
        GyQuenda &window = shown();
        QLabel *link = window.Label2.value(element);
        if (how == u"left" || how == u"right") {
            QTest::mouseClick(link, how == u"left" ? Qt::LeftButton : Qt::RightButton, {},
                              link->rect().center());
        } else {
            // "官方网站" comes first after the button, then the address.
            for (int tabs = element == 2 ? 1 : 2; tabs > 0; --tabs)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), link);
            const Qt::Key key = how == u"Return"  ? Qt::Key_Return
                                : how == u"Enter" ? Qt::Key_Enter
                                : how == u"Space" ? Qt::Key_Space
                                                  : Qt::Key_A;
            QTest::keyClick(link, key);
        }
        if (!opens) {
            QVERIFY(m_opened.isEmpty());
            return;
        }
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).url, QUrl(QStringLiteral("http://books.example.org:8080/")));
        QCOMPARE(m_opened.at(0).show, DesktopServices::Show::Maximized);
        QVERIFY(window.isVisible()); // the window stays open
    }

    void everyElementOpensTheHomePage()
    {
        GyQuenda &window = GyQuenda::get();
        for (int index = 0; index <= 4; ++index)
            window.Label2_Click(index);
        QCOMPARE(m_opened.size(), 5);
        for (const Opened &opened : std::as_const(m_opened)) {
            QCOMPARE(opened.url, QUrl(QStringLiteral("http://127.0.0.1:8765/")));
            QCOMPARE(opened.show, DesktopServices::Show::Maximized);
        }
    }

    void tabGoesRound()
    {
        GyQuenda &window = shown();
        QCOMPARE(QApplication::focusWidget(), window.确定); // opens with the button in focus
        const QList<QWidget *> order{window.Label2.value(2), window.Label2.value(1), window.确定};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
            // The focused link shows as the mouse's hover does, the other not.
            for (QLabel *link : window.Label2)
                QCOMPARE(colourOf(link),
                         link == next ? GyQuenda::kLinkHover : GyQuenda::kLinkNormal);
        }
    }

    void hoverFollowsTheMouse()
    {
        GyQuenda &window = shown();
        QLabel *site = window.Label2.value(2);
        QLabel *address = window.Label2.value(1);
        QTest::mouseMove(site, site->rect().center());
        QTRY_COMPARE(colourOf(site), GyQuenda::kLinkHover);
        QCOMPARE(colourOf(address), GyQuenda::kLinkNormal);
        QTest::mouseMove(address, address->rect().center());
        QTRY_COMPARE(colourOf(address), GyQuenda::kLinkHover);
        QCOMPARE(colourOf(site), GyQuenda::kLinkNormal);
        // Off the links, over another label of the window.
        QTest::mouseMove(window.Label4, window.Label4->rect().center());
        QTRY_COMPARE(colourOf(address), GyQuenda::kLinkNormal);
        QCOMPARE(colourOf(site), GyQuenda::kLinkNormal);
        QVERIFY(m_opened.isEmpty());
    }

    void closesAndComesBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("确定 clicked") << "click";
        QTest::newRow("确定 with Space") << "Space";
        QTest::newRow("确定 with Return") << "Return";
        QTest::newRow("Esc") << "Escape";
        QTest::newRow("Esc on a link") << "Escape on a link";
        QTest::newRow("close box") << "close box";
        QTest::newRow("the program's shutdown") << "shutdown";
    }

    void closesAndComesBack()
    {
        QFETCH(QString, how);
        AppVersion::set(QStringLiteral("3.1.0.4"), QStringLiteral("3.1.4"));
        GyQuenda &window = shown();
        if (how == u"click") {
            QTest::mouseClick(window.确定, Qt::LeftButton);
        } else if (how == u"Space") {
            QTest::keyClick(window.确定, Qt::Key_Space);
        } else if (how == u"Return") {
            QTest::keyClick(window.确定, Qt::Key_Return);
        } else if (how == u"Escape") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == u"Escape on a link") {
            window.Label2.value(1)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(window.Label2.value(1), Qt::Key_Escape);
        } else if (how == u"close box") {
            QVERIFY(window.windowHandle()->close());
        } else {
            ModSl::ExitProgram();
        }
        QTRY_VERIFY(window.isHidden());
        QCOMPARE(GyQuenda::existing(), &window); // hidden, not destroyed
        QVERIFY(m_opened.isEmpty());

        window.showModeless();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Label1->text(), QStringLiteral("Aurilobeta3.1.4"));
        QCOMPARE(window.Label2.value(2)->text(), QStringLiteral("官方网站"));
    }
};

AURILO_FORM_TEST_MAIN(TestGyQuenda)
#include "tst_gyquenda.moc"
