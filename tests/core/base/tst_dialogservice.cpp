// The dialog service without a window system: answerers, and what happens
// when nothing can show a box.
#include "dialogservice.h"

#include <QTest>

class TestDialogService : public QObject
{
    Q_OBJECT

private slots:
    void withoutAPresenterABoxCountsAsClosed_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        // With no presenter, the box counts as closed: a yes/no question answers No and a plain
        // message answers Ok.
        QTest::newRow("a question: no") << int(Dialogs::Buttons::YesNo) << int(Dialogs::Answer::No);
        QTest::newRow("a message: OK") << int(Dialogs::Buttons::Ok) << int(Dialogs::Answer::Ok);
    }

    void withoutAPresenterABoxCountsAsClosed()
    {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        // ignoreMessage also fails the row if this exact warning is not logged.
        QTest::ignoreMessage(QtWarningMsg, "no message box to show: \"清空成功！\"");
        QCOMPARE(int(Dialogs::show(QStringLiteral("清空成功！"), Dialogs::Buttons(buttons))),
                 answer);
    }

    void theAnswererBeforeThePresenter()
    {
        QStringList presented, answered;
        Dialogs::setPresenter([&presented](const Dialogs::Request &request) {
            presented.append(request.text);
            return Dialogs::Answer::No;
        });
        // When both are set, only the answerer gets the request, title included; the presenter is
        // not called.
        Dialogs::setAnswerer([&answered](const Dialogs::Request &request) {
            answered.append(request.title + u'|' + request.text);
            return Dialogs::Answer::Yes;
        });
        QCOMPARE(Dialogs::show(QStringLiteral("a"), Dialogs::Buttons::YesNo, Dialogs::Icon::None,
                               nullptr, QStringLiteral("错误")),
                 Dialogs::Answer::Yes);
        // Clearing the answerer hands the next request to the presenter; the presenter is cleared
        // at the end so that later tests find neither one set.
        Dialogs::setAnswerer({});
        QCOMPARE(Dialogs::show(QStringLiteral("b"), Dialogs::Buttons::YesNo), Dialogs::Answer::No);
        Dialogs::setPresenter({});
        QCOMPARE(answered, QStringList{QStringLiteral("错误|a")});
        QCOMPARE(presented, QStringList{QStringLiteral("b")});
    }
};

QTEST_GUILESS_MAIN(TestDialogService)
#include "tst_dialogservice.moc"
