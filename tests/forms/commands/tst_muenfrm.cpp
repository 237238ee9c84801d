// The pop-up menus: their items in order, and the commands behind them that
// act on the selection and the favourites.

#include "formtestmain.h"

#include "clipboardservice.h"
#include "desktopservices.h"
#include "dialogrecorder.h"
#include "favoritemodule.h"
#include "flashfrm.h"
#include "formmain.h"
#include "gamejsfrm.h"
#include "gyquenda.h"
#include "listboxex.h"
#include "muenfrm.h"
#include "programfolder.h"
#include "quendasz.h"
#include "quendaupdatefm.h"
#include "storeviews.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// "-" stands for a separator line.
QStringList itemsOf(const QMenu *menu)
{
    // Each entry joins the action's object name to its caption in the menu's own order, so a
    // comparison also catches a reordered, renamed or moved separator; a separator named wyfg
    // gives "wyfg=-".
    QStringList out;
    for (const QAction *action : menu->actions())
        out.append(action->objectName() + u'=' +
                   (action->isSeparator() ? u"-"_qs : action->text()));
    return out;
}

// Returns each stored favourite as "style|name" with both parts trimmed, in the order
// ReadFavorites gives them, so a record stored as " 唐诗 " and "  静夜思 " reads back as "唐诗|静夜思".
QStringList storedNames()
{
    QList<FavoriteRecord> rows;
    QStringList names;
    // A failed read and an empty store both give an empty list, which is why the "no file" row of
    // clearAll expects zero rows.
    if (FavoriteModule::ReadFavorites(rows))
        for (const auto &row : rows)
            names.append(row.style.trimmed() + u'|' + row.name.trimmed());
    return names;
}

// Rows are trimmed before they are compared, so blanks around a row's text do not matter.
QStringList texts(const ListBoxEx *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out.append(list->List(i).trimmed());
    return out;
}

// The application's accessible child that stands for this window, if any.
QAccessibleInterface *accessibleChildFor(QAccessibleInterface *app, QObject *window)
{
    // Only direct children of the application's accessible interface are searched; an open popup
    // menu shows up there and a closed one does not.
    for (int i = 0; i < app->childCount(); ++i) {
        if (QAccessibleInterface *child = app->child(i); child && child->object() == window)
            return child;
    }
    return nullptr;
}

} // namespace

// Each test gets a fresh program folder in init and works on the menu form's singleton through
// menus(). cleanup deletes every form singleton the commands may have opened and removes the
// injected clipboard and opener hooks.
class TestMuenFrm : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and set as the program folder; reset last in cleanup, which removes the
    // folder together with any favourites store the test left in it.
    std::unique_ptr<QTemporaryDir> m_folder;

    MuenFrm &menus() { return MuenFrm::get(); }

    // Sets the fields the menu commands read as the current selection. The introduction is the
    // name plus a fixed suffix, the page address and id are fixed, and the default flash address
    // is non-blank so that share has something to act on.
    void select(const QString &style, const QString &name,
                const QString &url = u"http://h/1.swf"_qs)
    {
        menus().GmStyle = style;
        menus().GmName = name;
        menus().GmFlashUrl = url;
        menus().GmFlashSay = name + u"的简介"_qs;
        menus().GmPageUrl = u"http://h/p.html"_qs;
        menus().GmId = 7;
    }

    // Stores favourites and shows them, the first one chosen.
    void showFavorites(const QStringList &names)
    {
        for (const QString &name : names) {
            FavoriteRecord record;
            record.style = u"收藏"_qs;
            record.name = name;
            record.flashurl = u"http://h/"_qs + name + u".swf"_qs;
            QVERIFY(FavoriteModule::AddFavorite(record));
        }
        // ScList_Click fills List4 from the store. Row 0 has to be chosen before List4_Click so
        // that the click acts on the first favourite; the menu form then holds it as the row to
        // delete.
        FormMain::get().ScList_Click();
        FormMain::get().List4->setListIndex(0);
        FormMain::get().List4_Click();
    }

private slots:
    void init()
    {
        // A new folder per test keeps one test's favourites and Server.ini out of the next.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        ProgramFolder::setPath(m_folder->path());
    }

    void cleanup()
    {
        // Every singleton form a command may have created is deleted, so no form carries state
        // into the next test; the hooks and the folder path are cleared before the temporary
        // folder itself goes.
        delete FormMain::existing();
        delete GameJsFrm::existing();
        delete MuenFrm::existing();
        delete QuendaSz::existing();
        delete GyQuenda::existing();
        delete QuendaUpdateFm::existing();
        delete FlashFrm::existing();
        Clipboard::setWriter({});
        DesktopServices::setOpener({});
        ProgramFolder::setPath(QString());
        m_folder.reset();
    }

    // Each row names a menu by object name, gives its expected title and lists its items as
    // name=caption. Trailing blanks in a caption, as in BeginGame's, are part of the expected
    // text. DsTz is both an item of the tray menu and the submenu checked in the last row.
    void menuStructure_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("resources") << "GameListMuen"
                                   << "列表右键菜单"
                                   << QStringList{"BeginGame=开始收听           ",
                                                  "wyfg=-",
                                                  "Tjsc=添加收藏",
                                                  "Ckjs=查看介绍",
                                                  "wafg=-",
                                                  "FxGame=分享给好友"};
        QTest::newRow("favourites")
            << "ScListMuen"
            << "收藏列表右键菜单"
            << QStringList{"BeginGamerSC=开始收听", "fgfgfgfg=-",   "DelSc=移除收藏",
                           "DelScList=清空收藏",    "fgfgfgfgfg=-", "ckscjs=查看介绍"};
        QTest::newRow("random") << "SbListMuen"
                                << "随便听听"
                                << QStringList{"BeginGamerSB=开始收听", "分割=-",
                                               "TjscSB=添加收藏",       "fg=-",
                                               "FxSbPlGame=分享",       "CzLbSB=重载列表",
                                               "CkJSSB=查看介绍"};
        QTest::newRow("settings") << "SzLan"
                                  << "设置栏"
                                  << QStringList{
                                         "Jrzy=访问主页",  "GyQuendaBeta=关于Aurilo", "sz11=-",
                                         "shezhi1=设置",   "JcUpdate=在线升级",       "sz1=-",
                                         "OverQuenda=退出"};
        QTest::newRow("tray") << "TP"
                              << "托盘选项"
                              << QStringList{"FrmQcShow=显示", "Window1=隐藏", "DsTz=定时停止",
                                             "UnloadEndFrm=退出"};
        QTest::newRow("sleep timer")
            << "DsTz"
            << "定时停止"
            << QStringList{"DsTz15=15分钟", "DsTz30=30分钟", "DsTz60=60分钟", "DsTzQx=取消"};
    }

    void menuStructure()
    {
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        // menuNamed returns null for a name it does not know, and the QVERIFY below ends the row
        // there.
        const QMenu *popup = menus().menuNamed(menu);
        QVERIFY(popup);
        QCOMPARE(popup->title(), caption);
        QCOMPARE(itemsOf(popup), items);
    }

    // Rows in before are stored and shown first under style 收藏; icon codes are compared as raw
    // numbers. The duplicate check goes by the trimmed name only: the "already there" rows have
    // another style, one with a leading blank, yet both are refused and leave the store unchanged.
    // In the last row "50%_'y" is added next to "50%_'x", so %, _ and ' in a name do not make it
    // match another.
    void addToFavourites_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new") << QStringList{} << "民间故事"
                             << "白蛇传"
                             << "《民间故事-白蛇传》已经成功添加至收藏列表！请到收藏列表中查看！"
                             << 32 << QStringList{"民间故事|白蛇传"};
        QTest::newRow("blanks around")
            << QStringList{} << " 唐诗 "
            << "  静夜思 "
            << "《唐诗-静夜思》已经成功添加至收藏列表！请到收藏列表中查看！" << 32
            << QStringList{"唐诗|静夜思"};
        QTest::newRow("already there")
            << QStringList{"白蛇传"} << "民间故事"
            << "白蛇传"
            << "该游戏已经存在于收藏列表了，请勿重复添加！" << 16 << QStringList{"收藏|白蛇传"};
        QTest::newRow("already there, with a leading blank")
            << QStringList{"白蛇传"} << "民间故事"
            << " 白蛇传"
            << "该游戏已经存在于收藏列表了，请勿重复添加！" << 16 << QStringList{"收藏|白蛇传"};
        QTest::newRow("quote and wildcards")
            << QStringList{"50%_'x"} << "杂"
            << "50%_'y"
            << "《杂-50%_'y》已经成功添加至收藏列表！请到收藏列表中查看！" << 32
            << QStringList{"收藏|50%_'x", "杂|50%_'y"};
    }

    void addToFavourites()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, style);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QStringList, after);
        // Rows with nothing before skip the favourites list, so the add runs in an empty folder.
        if (!before.isEmpty())
            showFavorites(before);
        select(style, name);
        DialogRecorder dialogs;
        // Exactly one message box is expected, with the Ok button alone, whether the add succeeds
        // or is refused.
        menus().Tjsc_Click();
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(int(dialogs.requests().at(0).icon), icon);
        QCOMPARE(dialogs.requests().at(0).buttons, Dialogs::Buttons::Ok);
        QCOMPARE(storedNames(), after);
    }

    void addFailureIsReported()
    {
        // A folder where the file should be: the store cannot open it.
        QVERIFY(QDir(m_folder->path()).mkdir(u"Favorite.mdb"_qs));
        select(u"民间故事"_qs, u"白蛇传"_qs);
        DialogRecorder dialogs;
        // TjscSB_Click is the random menu's add item; a store that cannot be opened gives a single
        // failure message with no icon.
        menus().TjscSB_Click();
        QCOMPARE(dialogs.texts(), QStringList{u"添加至收藏失败！"_qs});
        QCOMPARE(dialogs.requests().at(0).icon, Dialogs::Icon::None);
    }

    void removeOne()
    {
        showFavorites({u"第一本"_qs, u"第二本"_qs});
        QCOMPARE(texts(FormMain::get().List4), (QStringList{"收藏-第一本", "收藏-第二本"}));
        // The name to delete is the chosen row's name padded with blanks to 50 characters: 3 for
        // "第一本" plus 47.
        QCOMPARE(menus().GmDelGameName, u"第一本"_qs + QString(47, u' '));
        DialogRecorder dialogs;
        menus().DelSc_Click();
        QCOMPARE(texts(FormMain::get().List4), QStringList{"收藏-第二本"});
        // The first delete refilled the list without that row; row 0 is chosen and clicked again
        // so that the second delete names "第二本".
        FormMain::get().List4->setListIndex(0);
        FormMain::get().List4_Click();
        menus().DelSc_Click();
        QCOMPARE(FormMain::get().List4->ListCount(), 0);
        QCOMPARE(storedNames(), QStringList{});
        // Removing a favourite neither asks for confirmation nor reports anything.
        QVERIFY(dialogs.requests().isEmpty());
    }

    // situation picks the setup: "chosen" keeps row 0 selected, "none" clears the list's
    // selection, and "file gone" deletes the store after the list was shown. With nothing
    // selected, a Yes clears nothing and shows no second message. A missing file counts as zero
    // rows because a failed read lists nothing.
    void clearAll_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rowsLeft");
        const QString ask = u"您确定要清空收藏列表吗？在当前版本该操作不可恢复！"_qs;
        QTest::newRow("declined") << "chosen" << Dialogs::Answer::No
                                  << QStringList{ask, "您取消了操作！"} << 2;
        QTest::newRow("nothing chosen") << "none" << Dialogs::Answer::Yes << QStringList{ask} << 2;
        QTest::newRow("cleared") << "chosen" << Dialogs::Answer::Yes
                                 << QStringList{ask, "清空成功！"} << 0;
        QTest::newRow("no file") << "file gone" << Dialogs::Answer::Yes
                                 << QStringList{ask, "收藏列表文件不存在，无需删除！"} << 0;
    }

    void clearAll()
    {
        QFETCH(QString, situation);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, rowsLeft);
        showFavorites({u"第一本"_qs, u"第二本"_qs});
        if (situation == u"none")
            FormMain::get().List4->setListIndex(-1);
        if (situation == u"file gone")
            QVERIFY(QFile::remove(FavoriteModule::databaseFile()));
        // The recorder is given answer for the question the command asks.
        DialogRecorder dialogs({answer});
        menus().DelScList_Click();
        QCOMPARE(dialogs.texts(), messages);
        // The question and the outcome are both shown without an icon, and the first message is
        // the yes/no question.
        for (const auto &request : dialogs.requests())
            QCOMPARE(request.icon, Dialogs::Icon::None);
        QCOMPARE(dialogs.requests().at(0).buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(int(storedNames().size()), rowsLeft);
        // Only a confirmed clear with a row chosen rewrites the store; the check covers both the
        // file and the list on screen.
        if (situation == u"chosen" && answer == Dialogs::Answer::Yes) {
            QVERIFY(QFile::exists(FavoriteModule::databaseFile())); // a new, empty store
            QCOMPARE(FormMain::get().List4->ListCount(), 0);
        }
    }

    void share()
    {
        // written collects every text the command hands to the clipboard, in place of the real
        // clipboard.
        QStringList written;
        Clipboard::setWriter([&written](const QString &text) { written.append(text); });
        DialogRecorder dialogs;
        select(u"民间故事"_qs, u"白蛇传"_qs, u"   "_qs); // no address: nothing to share
        menus().FxGame_Click();
        QVERIFY(written.isEmpty());
        QVERIFY(dialogs.requests().isEmpty());

        // The blank flash address above stopped the share although a page address was set, so the
        // address checked is the flash one, while the one copied is the page's. Here name,
        // introduction and page address all carry blanks, and each is copied trimmed, e.g. " 白蛇传 "
        // becomes 《白蛇传》.
        select(u"民间故事"_qs, u" 白蛇传 "_qs);
        menus().GmFlashSay = u" 白娘子 "_qs;
        menus().GmPageUrl = u" http://h/p.html "_qs;
        menus().FxSbPlGame_Click();
        QCOMPARE(
            written,
            QStringList{
                u"我在Sonavel上面发现了一本很好听的书籍，名字叫《白蛇传》-白娘子地址是：http://h/p.html"_qs});
        QCOMPARE(dialogs.texts(),
                 QStringList{u"复制信息成功，请通过Ctrl + V键复制给您的好友！"_qs});
        QCOMPARE(dialogs.requests().at(0).icon, Dialogs::Icon::None);
    }

    // An open menu is one more child of the application for a screen reader:
    // named by its caption, its items by theirs, each with a press action.
    void openMenuIsInTheAccessibilityTree_data()
    {
        // The sleep timer menu is not a row here; it is checked as a submenu item of the tray menu
        // instead.
        QTest::addColumn<QString>("menu");
        for (const char *name : {"GameListMuen", "ScListMuen", "SbListMuen", "SzLan", "TP"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void openMenuIsInTheAccessibilityTree()
    {
        QFETCH(QString, menu);
        QMenu *popup = menus().menuNamed(menu);
        QVERIFY(popup);
        // The application's accessible interface is the root whose direct children are checked
        // before, during and after the menu is open.
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(app);
        QVERIFY(!accessibleChildFor(app, popup)); // closed: not there

        popup->popup(QPoint(200, 200));
        // Waiting for exposure lets the popup be registered before it is looked up.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QAccessibleInterface *shown = accessibleChildFor(app, popup);
        QVERIFY(shown);
        QCOMPARE(shown->role(), QAccessible::PopupMenu);
        QCOMPARE(shown->text(QAccessible::Name), popup->title());
        // The way back up leads to the same place.
        QCOMPARE(shown->parent(), app);
        QCOMPARE(app->child(app->indexOfChild(shown)), shown);
        QCOMPARE(app->focusChild(), shown);

        QStringList captions;
        QStringList expected;
        // Separators are dropped from both lists, so the captions compared are those of command
        // and submenu items only.
        for (const QAction *action : popup->actions()) {
            if (!action->isSeparator())
                expected.append(action->text());
        }
        // The accessible child at index i is matched to popup action i, so the two lists must line
        // up one for one, separators included.
        for (int i = 0; i < shown->childCount(); ++i) {
            QAccessibleInterface *item = shown->child(i);
            if (item->role() == QAccessible::Separator)
                continue;
            QCOMPARE(item->role(), QAccessible::MenuItem);
            QVERIFY(item->actionInterface());
            // A command is pressed; a submenu (the sleep timer's) is opened.
            const bool submenu = popup->actions().at(i)->menu() != nullptr;
            QVERIFY(item->actionInterface()->actionNames().contains(
                submenu ? QAccessibleActionInterface::showMenuAction()
                        : QAccessibleActionInterface::pressAction()));
            captions.append(item->text(QAccessible::Name));
        }
        QCOMPARE(captions, expected);
        popup->close();
        QVERIFY(!accessibleChildFor(app, popup));
    }

    // Chosen through its press action, an item closes its menu and runs its
    // command, as a click does, once the press has returned.
    void pressActionRunsTheCommand()
    {
        // This selection is what the add item stores, so the expected message and row below follow
        // from it.
        select(u"民间故事"_qs, u"白蛇传"_qs);
        DialogRecorder dialogs;
        QMenu *popup = menus().GameListMuen;
        popup->popup(QPoint(200, 200));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QAccessibleInterface *shown =
            accessibleChildFor(QAccessible::queryAccessibleInterface(qApp), popup);
        QVERIFY(shown);
        QAccessibleInterface *add = nullptr;
        for (int i = 0; i < shown->childCount(); ++i) {
            if (shown->child(i)->text(QAccessible::Name) == u"添加收藏")
                add = shown->child(i);
        }
        QVERIFY(add);
        // doAction returns before the command runs: the menu is already closed, yet no message has
        // been recorded. QTRY_COMPARE then spins the event loop until the queued command shows its
        // message.
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!popup->isVisible());
        // The press has its answer before the command's message box waits.
        QVERIFY(dialogs.texts().isEmpty());
        QTRY_COMPARE(
            dialogs.texts(),
            QStringList{u"《民间故事-白蛇传》已经成功添加至收藏列表！请到收藏列表中查看！"_qs});
        QCOMPARE(storedNames(), QStringList{u"民间故事|白蛇传"_qs});
    }

    // The settings bar's items that open a window show it modeless, in front.
    void settingsMenuShowsItsWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("about") << "GyQuendaBeta"
                               << "GyQuenda";
        QTest::newRow("settings") << "shezhi1"
                                  << "QuendaSz";
        QTest::newRow("update") << "JcUpdate"
                                << "QuendaUpdateFm";
    }

    void settingsMenuShowsItsWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        // The updater reads the site's descriptor: a port where nothing
        // listens keeps it on this machine and quick to fail.
        QFile ini(m_folder->filePath(u"Server.ini"_qs));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\r\nBaseUrl=http://127.0.0.1:9\r\n");
        ini.close();
        DialogRecorder dialogs;
        QAction *action = menus().SzLan->findChild<QAction *>(item);
        QVERIFY(action);
        choose(action);
        QWidget *shown = nullptr;
        // The window is found by object name among all top-level widgets; if several match, the
        // last one wins.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == window)
                shown = top;
        }
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->isModal());
        // For the about and update windows, the shown widget must be the same singleton that
        // existing() reports.
        if (item == u"GyQuendaBeta")
            QCOMPARE(GyQuenda::existing(), shown);
        if (item == u"JcUpdate")
            QCOMPARE(QuendaUpdateFm::existing(), shown);
        // Shown again after it was put away, the same window comes back.
        shown->hide();
        choose(action);
        QVERIFY(shown->isVisible());
        QVERIFY(dialogs.requests().isEmpty());
    }

    void homePageOpensMaximised()
    {
        QList<QPair<QUrl, DesktopServices::Show>> opened;
        DesktopServices::setOpener([&opened](const QUrl &url, DesktopServices::Show show) {
            opened.append({url, show});
        });
        // With no Server.ini in the fresh folder, the home page item opens this loopback address,
        // maximised.
        choose(menus().Jrzy);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).first, QUrl(u"http://127.0.0.1:8765/"_qs));
        QCOMPARE(opened.at(0).second, DesktopServices::Show::Maximized);
    }

    void detailsShowModeless()
    {
        for (QAction *item : {menus().Ckjs, menus().ckscjs, menus().CkJSSB}) {
            // The details window is hidden before each item, so each of the three list menus'
            // details items must show it by itself.
            GameJsFrm::get().hide();
            choose(item);
            QVERIFY(GameJsFrm::get().isVisible());
            QVERIFY(!GameJsFrm::get().isModal());
        }
    }
};

AURILO_FORM_TEST_MAIN(TestMuenFrm)
#include "tst_muenfrm.moc"
