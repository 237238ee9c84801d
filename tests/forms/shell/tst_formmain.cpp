/*
 * Tests the main shell window, FormMain, through its startup, catalog lists, tray and minimise
 * handling, docked player window, menus, window mask, dragging and accessibility. For each test,
 * init makes a new temporary program folder, forces the network probe online and builds a new
 * FormMain. cleanup deletes that window and the MuenFrm, QuendaSz and FlashFrm singletons, clears
 * every global probe and then removes the folder. Most tests first write the catalog file and
 * install a DialogRecorder, which records message boxes and answers them from a queue. They then
 * call Form_Load, which returns false only when the user declines to go on, and only after that
 * show the window and interact with it.
 */
#include "ansicodec.h"
#include "buttonex.h"
#include "desktopservices.h"
#include "dialogrecorder.h"
#include "flashfrm.h"
#include "formmain.h"
#include "formtestmain.h"
#include "frmxf.h"
#include "listboxex.h"
#include "muenfrm.h"
#include "networkstate.h"
#include "programfolder.h"
#include "quendasz.h"
#include "quotes.h"
#include "tray.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Has two categories: the first holds two entries and the second holds one. The tests expect List1
// to show the categories in document order and List2 to show the first category's entries.
const char *const kCatalog =
    "<root><category name='民间故事'><data id='1' title='白蛇传'/>"
    "<data id='2' title='孟姜女'/></category>"
    "<category name='唐诗'><data id='3' title='静夜思'/></category></root>";

// Compared word for word with the recorded dialog text, so it must match what Form_Load asks when
// no catalog file exists in the program folder.
const QString kNoCatalogQuestion =
    QStringLiteral("本地的数据缓存文件不存在，需要重新到服务器上面下载数据缓存文件，这个等待的时间"
                   "可能较长，是否继续？");
// Form_Load asks this only when the NetworkState probe returns false. init sets the probe to true,
// so only offlineModeOnYes sees this question.
const QString kOfflineQuestion = QStringLiteral(
    "您当前网络可能异常，如果继续运行本程序可能会有部分功能无法正常使用，是否继续？");

// Reads every row through ListCount and List, so comparisons also check row order. An empty list
// gives an empty QStringList.
QStringList texts(const ListBoxEx *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out.append(list->List(i));
    return out;
}
} // namespace

class TestFormMain : public QObject
{
    Q_OBJECT

private:
    // Owned here and replaced in each init. cleanup resets it last, after everything that used the
    // folder has been deleted.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Created in init and deleted in cleanup. It is created after the folder and probes are set,
    // so the constructor already sees this test's folder.
    FormMain *m_main = nullptr;

    // Writes the catalog under the file name FormMain loads, encoded with Ansi::encode. A failed
    // QVERIFY here leaves only this helper, so the calling test goes on and then fails on its own
    // checks.
    void writeCatalog()
    {
        QFile file(m_folder->filePath(QStringLiteral("LDsend.Dll")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Ansi::encode(Q(kCatalog)));
    }

private slots:
    // The order matters: ProgramFolder and NetworkState must be set before FormMain is built, or
    // it would read the previous test's state.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        ProgramFolder::setPath(m_folder->path());
        NetworkState::setProbe([] { return true; });
        m_main = new FormMain;
    }

    // Clears the global probes so that lambdas capturing test locals by reference are never called
    // after those locals have gone out of scope.
    void cleanup()
    {
        Tray::setAvailabilityProbe({});
        delete m_main;
        // Deleting the existing menu form means the next test's MuenFrm::get() starts fresh, with
        // no actions tied to a deleted main window.
        delete MuenFrm::existing();
        delete QuendaSz::existing(); // it holds the settings of this test's folder
        delete FlashFrm::existing(); // its dock hook belongs to this test's main window
        NetworkState::setProbe({});
        ProgramFolder::setPath(QString());
        // Removing the folder last keeps it on disk while the deleted windows shut down.
        m_folder.reset();
    }

    void startsWithCatalog()
    {
        writeCatalog();
        DialogRecorder dialogs;
        // With a catalog present and the network online, Form_Load asks nothing, so the recorder
        // must stay empty.
        QVERIFY(m_main->Form_Load());
        QCOMPARE(dialogs.requests().size(), 0);
        QCOMPARE(texts(m_main->List1), (QStringList{"民间故事", "唐诗"}));
        QCOMPARE(texts(m_main->List2), (QStringList{"白蛇传", "孟姜女"}));
        QCOMPARE(texts(m_main->QtList), (QStringList{"3. 精彩推荐", "4. 我听过的", "5. 更多资源"}));
        // QtList sits two 21-pixel rows below List1. For example, if List1 is at y = 100, QtList
        // is at 142.
        QCOMPARE(m_main->QtList->y(), m_main->List1->y() + 2 * 21);
        // The first category is selected by default, which is why List2 already holds its two
        // entries.
        QCOMPARE(m_main->分类暂存, QStringLiteral("民间故事"));
        QVERIFY(m_main->TP->isShown());
        // Form_Load creates the "Path" subfolder inside the program folder.
        QVERIFY(QDir(m_folder->filePath(QStringLiteral("Path"))).exists());
        QVERIFY(!m_main->isOffline());
        QVERIFY(m_main->Text4->isEnabled());
        QVERIFY(m_main->DJ->isHidden());
    }

    void clickingACategoryShowsItsEntries()
    {
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        // The second row of the categories, 21 pixels a row inside the list's frame.
        const QPoint row(20, 1 + 21 + 10);
        // The click goes to the inner lstMain widget, which gets the mouse events, and not to the
        // ListBoxEx wrapper. The point y = 1 + 21 + 10 = 32 lies 10 pixels into the second row.
        QTest::mouseClick(m_main->List1->lstMain, Qt::LeftButton, {}, row);
        QCOMPARE(texts(m_main->List2), QStringList{"静夜思"});
        QCOMPARE(m_main->分类暂存, QStringLiteral("唐诗"));
    }

    void missingCatalogDeclinedEnds()
    {
        // Answers are queued and consumed in order. Here the single No ends the startup.
        DialogRecorder dialogs({Dialogs::Answer::No});
        m_main->show();
        // Form_Load returns false when declined. The window was shown first, so the check below
        // proves that the program closed it.
        QVERIFY(!m_main->Form_Load());
        QCOMPARE(dialogs.texts(), QStringList{kNoCatalogQuestion});
        QCOMPARE(dialogs.requests().at(0).buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(dialogs.requests().at(0).icon, Dialogs::Icon::None);
        QVERIFY(!m_main->isVisible()); // ExitProgram closed it
        // The tray icon is never shown on this path.
        QVERIFY(!m_main->TP->isShown());
    }

    void missingCatalogAcceptedGoesOn()
    {
        DialogRecorder dialogs({Dialogs::Answer::Yes});
        QVERIFY(m_main->Form_Load());
        QCOMPARE(dialogs.texts(), QStringList{kNoCatalogQuestion});
        // Accepting goes on without a catalog, which leaves the category list empty but still
        // shows the tray icon.
        QCOMPARE(m_main->List1->ListCount(), 0);
        QVERIFY(m_main->TP->isShown());
    }

    void offlineModeOnYes()
    {
        writeCatalog();
        // Replaces init's online probe before Form_Load, because the network check happens during
        // loading.
        NetworkState::setProbe([] { return false; });
        DialogRecorder dialogs({Dialogs::Answer::Yes});
        QVERIFY(m_main->Form_Load());
        QCOMPARE(dialogs.texts(), QStringList{kOfflineQuestion});
        QCOMPARE(dialogs.requests().at(0).icon, Dialogs::Icon::None);
        // After Yes, the window enters offline mode: the search, ranking and collection controls
        // are disabled, the search box explains why, DJ is shown and the official link is hidden.
        QVERIFY(m_main->isOffline());
        QVERIFY(!m_main->DJ->isHidden());
        QVERIFY(!m_main->SerImg->isEnabled());
        QVERIFY(!m_main->Text4->isEnabled());
        QCOMPARE(m_main->Text4->text(), QStringLiteral("您当前未联网，无法进行搜索！"));
        QVERIFY(!m_main->SbpLAY->isEnabled());
        QVERIFY(!m_main->YxList->isEnabled());
        QVERIFY(!m_main->ScList->isEnabled());
        QVERIFY(m_main->GfZyLjLabel->isHidden());
        // The catalog still loads offline.
        QCOMPARE(texts(m_main->List1), (QStringList{"民间故事", "唐诗"}));
    }

    void minimiseHidesAndTrayClickRestores()
    {
        // The tray counts as available, so minimising hides the window completely instead of
        // leaving it in the task bar.
        Tray::setAvailabilityProbe([] { return true; });
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        const QPoint place = m_main->pos();
        QTest::mouseClick(m_main->ZuiXH, Qt::LeftButton);
        QVERIFY(!m_main->isVisible());
        // Emitting the tray icon's Click signal directly does the same as a user click on the
        // icon.
        emit m_main->TP->Click();
        QVERIFY(m_main->isVisible());
        QVERIFY(!m_main->isMinimized());
        // The window comes back at the position it had before it was hidden.
        QCOMPARE(m_main->pos(), place);
        // A click while visible changes nothing.
        emit m_main->TP->Click();
        QVERIFY(m_main->isVisible());
        QVERIFY(!m_main->isMinimized());
    }

    // Without a notification area a hidden window could never come back: it
    // stays in the task bar. Once a tray host runs, minimising hides again.
    void withoutTrayMinimiseKeepsTheWindow()
    {
        // Captured by reference, so the probe reads the current value at each minimise. Changing
        // it mid-test shows that tray availability is checked when the button is clicked, not at
        // load.
        bool trayHost = false;
        Tray::setAvailabilityProbe([&trayHost] { return trayHost; });
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QTest::mouseClick(m_main->ZuiXH, Qt::LeftButton);
        QVERIFY(m_main->isMinimized());
        QVERIFY(m_main->isVisible());

        m_main->setWindowState(Qt::WindowNoState); // restored from the task bar
        trayHost = true;
        QTest::mouseClick(m_main->ZuiXH, Qt::LeftButton);
        // WindowState() reports 1 while minimised and 0 once restored, as the later checks show.
        QCOMPARE(m_main->WindowState(), 1);
        QVERIFY(!m_main->isVisible());
        emit m_main->TP->Click();
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->WindowState(), 0);
    }

    // A docked player leaves with the main window, however it goes, and comes
    // back at its docked place; its button stays pressed all along. A player
    // that is not docked stays.
    void dockedPlayerGoesAndComesWithTheMainWindow_data()
    {
        // away picks how the main window leaves: a ZuiXH click, the 隐藏 tray menu entry, or a
        // minimise by the window manager. back picks how it returns.
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("trayHost");
        QTest::addColumn<bool>("docked");
        QTest::newRow("minimise button, tray icon") << "ZuiXH"
                                                    << "TP_Click" << true << true;
        QTest::newRow("隐藏, 显示") << "隐藏"
                                    << "显示" << true << true;
        QTest::newRow("minimised by the window manager, tray icon") << "minimise"
                                                                    << "TP_Click" << true << true;
        // Without a tray the main window stays minimised in the task bar. The docked player must
        // still hide and come back with it.
        QTest::newRow("no tray: minimised, restored from the task bar")
            << "ZuiXH"
            << "restore" << false << true;
        QTest::newRow("player not docked stays") << "ZuiXH"
                                                 << "TP_Click" << true << false;
    }

    void dockedPlayerGoesAndComesWithTheMainWindow()
    {
        QFETCH(QString, away);
        QFETCH(QString, back);
        QFETCH(bool, trayHost);
        QFETCH(bool, docked);
        // Captured by value, since each data row fixes the tray availability for the whole run.
        Tray::setAvailabilityProbe([trayHost] { return trayHost; });
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->move(50, 40);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        // Opens the player the same way a press on GameFrmButton does.
        m_main->GameFrmButton_OnMouseDown();
        FlashFrm *player = FlashFrm::existing();
        QVERIFY(player && player->isVisible());
        const QPoint dockedAt(m_main->x() + m_main->width(), m_main->y());
        // QTRY_COMPARE polls the event loop, because the player reaches its docked place only
        // after move events have been processed.
        QTRY_COMPARE(player->pos(), dockedAt);
        // Moved well away from the right edge, so the player is no longer docked and keeps this
        // place afterwards.
        const QPoint loose = dockedAt + QPoint(200, 100);
        if (!docked) {
            player->move(loose);
            QTRY_COMPARE(player->pos(), loose);
        }

        MuenFrm &menus = MuenFrm::get();
        // Compares the QString against a UTF-16 literal, so the Chinese row names match without
        // any conversion.
        if (away == u"ZuiXH")
            QTest::mouseClick(m_main->ZuiXH, Qt::LeftButton);
        else if (away == u"隐藏")
            choose(menus.Window1);
        else
            m_main->setWindowState(Qt::WindowMinimized);
        QCOMPARE(m_main->WindowState(), 1);
        // A docked player hides with the main window, while a loose player stays on screen.
        QCOMPARE(player->isVisible(), !docked);
        // The button stays pressed even while the player is hidden along with the window.
        QVERIFY(m_main->GameFrmButton->Value());

        if (back == u"TP_Click")
            emit m_main->TP->Click();
        else if (back == u"显示")
            choose(menus.FrmQcShow);
        else
            m_main->setWindowState(Qt::WindowNoState);
        QVERIFY(m_main->isVisible());
        QVERIFY(player->isVisible());
        // A docked player comes back to its docked place, and a loose one stays where it was put.
        QTRY_COMPARE(player->pos(), docked ? dockedAt : loose);
        QVERIFY(m_main->GameFrmButton->Value());
    }

    // A window manager that withdraws the icon of a window hidden in the
    // tray may report the window normal, and Qt then sends the hidden window
    // a show event. It stays in the tray, minimised to the listener, its
    // docked player with it; "显示" brings both back.
    void windowManagerNewsWhileInTheTray()
    {
        Tray::setAvailabilityProbe([] { return true; });
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        m_main->GameFrmButton_OnMouseDown();
        FlashFrm *player = FlashFrm::existing();
        QVERIFY(player);
        // This confirms the player is docked before the main window goes to the tray.
        QTRY_COMPARE(player->pos(), QPoint(m_main->x() + m_main->width(), m_main->y()));
        QTest::mouseClick(m_main->ZuiXH, Qt::LeftButton);
        QVERIFY(!m_main->isVisible());
        QVERIFY(!player->isVisible());

        // This simulates the window manager reporting the hidden window as normal, which in Qt
        // also sends it a show event.
        m_main->setWindowState(Qt::WindowNoState); // the window manager's news
        QVERIFY(!m_main->isVisible());
        QVERIFY(!player->isVisible());
        // FormMain stays hidden and still reports itself as minimised, so the later "显示" restore
        // takes its minimised branch.
        QCOMPARE(m_main->WindowState(), 1);

        choose(MuenFrm::get().FrmQcShow);
        QVERIFY(m_main->isVisible());
        QVERIFY(player->isVisible());
        QCOMPARE(m_main->WindowState(), 0);
    }

    void settingsBarMenuOpensEveryTime()
    {
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QMenu *menu = MuenFrm::get().SzLan;
        // The press goes to the centre of XlMune, inside the button whatever its size.
        const QPoint centre = m_main->XlMune->rect().center();
        // A press opens it; the menu takes the release.
        QTest::mousePress(m_main->XlMune, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // Clicked again at once: the second press of a double click, which
        // raises no OnMouseDown, then its release.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(centre),
                          m_main->XlMune->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the double-click synchronously. Since that raises no OnMouseDown, the
        // menu must open on the following release.
        QApplication::sendEvent(m_main->XlMune, &twice);
        QTest::mouseRelease(m_main->XlMune, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // The keyboard's click opens it too.
        m_main->XlMune->click();
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }

    void trayMenuCommands()
    {
        Tray::setAvailabilityProbe([] { return true; });
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        MuenFrm &menus = MuenFrm::get();
        // The tray menu has exactly these four actions, in this order.
        QCOMPARE(menus.TP->title(), QStringLiteral("托盘选项"));
        QStringList captions;
        for (QAction *action : menus.TP->actions())
            captions.append(action->text());
        QCOMPARE(captions, (QStringList{"显示", "隐藏", "定时停止", "退出"}));

        // "显示" on a window that is hidden but not minimised does nothing.
        m_main->hide();
        // "显示" acts only on a minimised window, so a window that is hidden but not minimised stays
        // hidden.
        choose(menus.FrmQcShow);
        QVERIFY(!m_main->isVisible());
        m_main->show();

        // Each menu command depends on the current state: "隐藏" minimises only a normal window, and
        // "显示" restores only a minimised one.
        choose(menus.Window1); // normal: minimise and hide
        QVERIFY(!m_main->isVisible());
        QCOMPARE(m_main->WindowState(), 1);
        choose(menus.Window1); // minimised: nothing
        QVERIFY(!m_main->isVisible());
        choose(menus.FrmQcShow); // minimised: back to normal
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->WindowState(), 0);

        // The program ends with the settings window, before the main window
        // is closed: it goes with the process.
        choose(menus.UnloadEndFrm);
        // Ending from the tray menu removes the tray icon.
        QVERIFY(!m_main->TP->isShown());
    }

    void homePageFromServerIni()
    {
        writeCatalog();
        QFile ini(m_folder->filePath(QStringLiteral("server.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The base URL has spaces around it and CRLF line endings. The expected URL below shows
        // that the value is trimmed before use.
        ini.write("[server]\r\nbaseurl = http://127.0.0.1:9999/ \r\n");
        ini.close();
        QList<QUrl> opened;
        // The lambda checks that each URL is opened maximised and records it. A failing QCOMPARE
        // inside the lambda leaves only the lambda.
        DesktopServices::setOpener([&opened](const QUrl &url, DesktopServices::Show show) {
            QCOMPARE(show, DesktopServices::Show::Maximized);
            opened.append(url);
        });
        m_main->show();
        // No Form_Load runs here. The feedback button, the official link label and the menu entry
        // each read server.ini when used, so three identical URLs are expected.
        QTest::mouseClick(m_main->FkButton, Qt::LeftButton);
        QTest::mouseClick(m_main->GfZyLjLabel, Qt::LeftButton);
        choose(MuenFrm::get().Jrzy);
        // The opener is cleared before the final check, so a failed comparison cannot leave a
        // lambda behind that refers to the dead local list.
        DesktopServices::setOpener({});
        QCOMPARE(opened, QList<QUrl>(3, QUrl(QStringLiteral("http://127.0.0.1:9999/"))));
    }

    void backgroundIsCutOut()
    {
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        // The mask comes from the background picture: pixels in the key colour fall outside the
        // shape.
        const QRegion shape = m_main->mask();
        QVERIFY(!shape.isEmpty());
        // The rounded corner is key colour, so it is cut out; the body stays.
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(m_main->width() - 1, m_main->height() - 1)));
        QVERIFY(shape.contains(QPoint(m_main->width() / 2, m_main->height() / 2)));
        // The close button must stay inside the shape, or it could not be clicked.
        QVERIFY(shape.contains(m_main->Guanbi->geometry().center()));
    }

    void playerWindowButtonAndDocking()
    {
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->move(50, 40);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        FlashFrm *player = FlashFrm::existing();
        QVERIFY(player);
        // Form_Load creates the player window, but with no Config.dll it stays hidden.
        QVERIFY(!player->isVisible());

        // Any button on GameFrmButton opens the player at the right edge, pressed.
        QTest::mousePress(m_main->GameFrmButton, Qt::RightButton);
        QTest::mouseRelease(m_main->GameFrmButton, Qt::RightButton);
        QVERIFY(player->isVisible());
        QVERIFY(m_main->GameFrmButton->Value());
        QCOMPARE(player->pos(), QPoint(m_main->x() + m_main->width(), m_main->y()));

        // Docked on the right side: it follows the main window.
        m_main->move(80, 60);
        // After the main window moves, the docked player moves with it to the main window's new
        // right edge, at the same top.
        QTRY_COMPARE(player->pos(), QPoint(80 + m_main->width(), 60));

        // A second press hides the player again and releases the button.
        QTest::mouseClick(m_main->GameFrmButton, Qt::LeftButton);
        QVERIFY(!player->isVisible());
        QVERIFY(!m_main->GameFrmButton->Value());
    }

    void playerOpensAtStartWhenTicked_data()
    {
        // An empty value means the test writes no Config.dll at all.
        QTest::addColumn<QByteArray>("config"); // empty: no Config.dll
        QTest::addColumn<bool>("opens");
        QTest::newRow("no Config.dll") << QByteArray() << false;
        QTest::newRow("ticked") << QByteArray("[用户设置]\r\n开启启动=1\r\n") << true;
        QTest::newRow("unticked") << QByteArray("[用户设置]\r\n开启启动=0\r\n") << false;
        // A Config.dll without the start key counts as ticked, so the player opens.
        QTest::newRow("key missing ticks") << QByteArray("[用户设置]\r\n禁音=0\r\n") << true;
    }

    void playerOpensAtStartWhenTicked()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, opens);
        writeCatalog();
        // The file is written before Form_Load, which reads it during startup.
        if (!config.isEmpty()) {
            QFile file(m_folder->filePath(QStringLiteral("Config.dll")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The config is encoded the same way as the catalog before it is written.
            file.write(Ansi::encode(QString::fromUtf8(config)));
        }
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        FlashFrm *player = FlashFrm::existing();
        QVERIFY(player);
        QCOMPARE(player->isVisible(), opens);
        QCOMPARE(m_main->GameFrmButton->Value(), opens);
        if (opens)
            QCOMPARE(player->pos(), QPoint(m_main->x() + m_main->width(), m_main->y()));
    }

    void draggedByItsBackground()
    {
        m_main->move(100, 100);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        // This point must hit no child widget, or the press would go to that child instead of
        // starting a drag.
        const QPoint background(120, 600); // between the bottom buttons and the link
        QCOMPARE(m_main->childAt(background), nullptr);
        QTest::mousePress(m_main, Qt::LeftButton, {}, background);
        QTest::mouseMove(m_main, background + QPoint(40, 30));
        QTest::mouseRelease(m_main, Qt::LeftButton, {}, background + QPoint(40, 30));
        // The window moves by the drag distance: (100 + 40, 100 + 30) = (140, 130).
        QCOMPARE(m_main->pos(), QPoint(140, 130));
        // A right button press drags nothing.
        QTest::mousePress(m_main, Qt::RightButton, {}, background);
        QTest::mouseMove(m_main, background + QPoint(10, 10));
        QTest::mouseRelease(m_main, Qt::RightButton, {}, background + QPoint(10, 10));
        QCOMPARE(m_main->pos(), QPoint(140, 130));
    }

    void listRowsAreReadableByScreenReaders()
    {
        writeCatalog();
        DialogRecorder dialogs;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        // The accessible interface is taken from the inner lstMain widget, which holds the rows.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_main->List2->lstMain);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        // The list's accessible name is the ListBoxEx's object name.
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("List2"));
        QStringList rows;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *row = list->child(i);
            // Only ListItem children are counted, because the list's accessible children can also
            // include other parts, such as scroll bars.
            if (row->role() == QAccessible::ListItem)
                rows.append(row->text(QAccessible::Name));
        }
        QCOMPARE(rows, (QStringList{"白蛇传", "孟姜女"}));
    }

    void everyControlIsNamedForAssistiveTechnology()
    {
        const auto children = m_main->findChildren<QWidget *>();
        QVERIFY(children.size() > 15);
        for (QWidget *child : children) {
            // Widgets without an object name, or named with the qt_ prefix, are Qt's own inner
            // parts, so they are skipped.
            if (child->objectName().isEmpty() || child->objectName().startsWith(u"qt_"))
                continue; // Qt's own inner parts (scroll bars, viewports)
            QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(child->objectName()));
        }
        // Checks that the key controls exist under these exact object names, so the
        // accessible-name loop above really covered them.
        for (const char *name : {"List1", "List2", "QtList", "Guanbi", "ZuiXH", "Text4", "SerImg",
                                 "YxList", "ScList", "SbpLAY", "GameFrmButton", "DJ"})
            QVERIFY2(m_main->findChild<QWidget *>(QString::fromLatin1(name)), name);
    }
};

AURILO_FORM_TEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
