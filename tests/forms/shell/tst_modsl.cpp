#include "formmain.h"
#include "formtestmain.h"
#include "modsl.h"
#include "networkstate.h"
#include "tray.h"

#include <QApplication>
#include <QEvent>
#include <QTest>

#include <memory>

namespace {
class CloseRecorder : public QObject
{
public:
    explicit CloseRecorder(QStringList *order) : m_order(order) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_order->append(watched->objectName());
        return false;
    }

private:
    QStringList *m_order;
};
} // namespace

class TestModSl : public QObject
{
    Q_OBJECT

private slots:
    void isOnlineNeedsBothAnswers_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("online");
        QTest::newRow("both connected") << QList<bool>{true, true} << true;
        QTest::newRow("first not") << QList<bool>{false, true} << false;
        QTest::newRow("second not") << QList<bool>{true, false} << false;
    }

    void isOnlineNeedsBothAnswers()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, online);
        NetworkState::setProbe([&answers] { return answers.takeFirst(); });
        QCOMPARE(ModSl::IsOnline(), online);
        NetworkState::setProbe({});
        QVERIFY(answers.isEmpty());
    }

    void exitProgramClosesInOrder()
    {
        QStringList order;
        CloseRecorder recorder(&order);
        std::vector<std::unique_ptr<QWidget>> windows;
        // Created in another order than they close; one unknown window stays.
        const QStringList names{"ADFrm",    "QuendaSz",  "GyQuenda",       "MuenFrm",
                                "FlashFrm", "GameJsFrm", "QuendaUpdateFm", "Other"};
        for (const QString &name : names) {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->setObjectName(name);
            windows.back()->installEventFilter(&recorder);
            windows.back()->show();
        }
        auto *main = new FormMain;
        main->installEventFilter(&recorder);
        main->show();
        main->TP->Show();
        QVERIFY(main->TP->isShown());

        ModSl::ExitProgram();

        QVERIFY(!main->TP->isShown());
        // The main window's close handler runs ExitProgram again; it must not
        // start over, so every window closes exactly once.
        QCOMPARE(order, (QStringList{"FlashFrm", "MuenFrm", "GameJsFrm", "QuendaUpdateFm",
                                     "GyQuenda", "QuendaSz", "FormMain", "ADFrm"}));
        QVERIFY(windows.back()->isVisible()); // not one of the program's windows
        delete main;
    }

    void exitProgramSkipsMissingWindows()
    {
        QStringList order;
        CloseRecorder recorder(&order);
        auto *main = new FormMain;
        main->installEventFilter(&recorder);
        main->show();
        ModSl::ExitProgram();
        QCOMPARE(order, QStringList{"FormMain"});
        QVERIFY(!main->isVisible());
        delete main;
    }
};

AURILO_FORM_TEST_MAIN(TestModSl)
#include "tst_modsl.moc"
