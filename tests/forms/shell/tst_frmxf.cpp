#include "frmxf.h"

#include <QTest>
#include <QWidget>

class TestFrmXf : public QObject
{
    Q_OBJECT

private slots:
    void realWindowsFollowAndRelease()
    {
        FrmXf::ResetDockTable();
        QWidget main;
        QWidget player;
        main.setGeometry(100, 100, 300, 600);
        player.setGeometry(500, 100, 200, 300);
        main.show();
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        FrmXf::InstallDockHook(&main, &main);
        FrmXf::InstallDockHook(&player, &main);

        // Dragged to 7 px right of the main window's right edge: it snaps.
        player.move(main.frameGeometry().left() + main.frameGeometry().width() + 7, 150);
        QCOMPARE(player.frameGeometry().left(),
                 main.frameGeometry().left() + main.frameGeometry().width());
        QCOMPARE(FrmXf::DockTable().size(), 1);
        QCOMPARE(int(FrmXf::DockTable().first().side), 2);

        // The main window moves: the player keeps its vertical offset.
        const int offset = player.frameGeometry().top() - main.frameGeometry().top();
        main.move(main.x() + 60, main.y() + 40);
        QCOMPARE(player.frameGeometry().left(),
                 main.frameGeometry().left() + main.frameGeometry().width());
        QCOMPARE(player.frameGeometry().top() - main.frameGeometry().top(), offset);

        // Dragged far away: released; the main window then moves alone.
        player.move(900, 500);
        QCOMPARE(int(FrmXf::DockTable().first().side), 0);
        main.move(main.x() + 10, main.y());
        QCOMPARE(player.pos(), QPoint(900, 500));
    }
};

QTEST_MAIN(TestFrmXf)
#include "tst_frmxf.moc"
