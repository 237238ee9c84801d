// The real message boxes behind the dialog service: caption, text, icon,
// buttons, what a screen reader reads, and the answer a click gives.
#include "dialogservice.h"
#include "messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

Q_DECLARE_METATYPE(Dialogs::Buttons)
Q_DECLARE_METATYPE(Dialogs::Icon)
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

struct Seen
{
    QString title, text, accessibleName, accessibleDescription;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
};

// Looks at the box once it is up, then clicks the button with that text (or
// closes the box when the text is empty).
void answerWhenShown(Seen &seen, const QString &click)
{
    QTimer::singleShot(0, qApp, [&seen, click] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerWhenShown(seen, click);
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.accessibleName = box->accessibleName();
        seen.accessibleDescription = box->accessibleDescription();
        seen.icon = box->icon();
        seen.modal = box->isModal();
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(button->text());
        seen.buttons.sort();
        if (click.isEmpty()) {
            box->reject();
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == click)
                button->click();
        }
    });
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::install(); }

    void shows_data()
    {
        QTest::addColumn<Dialogs::Buttons>("buttons");
        QTest::addColumn<Dialogs::Icon>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QMessageBox::Icon>("qtIcon");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("buttonTexts");
        QTest::addColumn<Dialogs::Answer>("answer");
        const QStringList yesNo{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")};
        const QStringList ok{QStringLiteral("确定")};
        QTest::newRow("no icon, OK")
            << Dialogs::Buttons::Ok << Dialogs::Icon::None << QString() << "确定"
            << QMessageBox::NoIcon << "" << ok << Dialogs::Answer::Ok;
        QTest::newRow("stop, a title of its own")
            << Dialogs::Buttons::Ok << Dialogs::Icon::Stop << "错误"
            << "确定" << QMessageBox::Critical << "错误" << ok << Dialogs::Answer::Ok;
        QTest::newRow("question, yes")
            << Dialogs::Buttons::YesNo << Dialogs::Icon::Question << QString() << "是(&Y)"
            << QMessageBox::Question << "询问" << yesNo << Dialogs::Answer::Yes;
        QTest::newRow("warning, no")
            << Dialogs::Buttons::YesNo << Dialogs::Icon::Warning << QString() << "否(&N)"
            << QMessageBox::Warning << "警告" << yesNo << Dialogs::Answer::No;
        QTest::newRow("information")
            << Dialogs::Buttons::Ok << Dialogs::Icon::Information << QString() << "确定"
            << QMessageBox::Information << "信息" << ok << Dialogs::Answer::Ok;
        // Closed without choosing (Esc, the close box): a question counts as No.
        QTest::newRow("question closed")
            << Dialogs::Buttons::YesNo << Dialogs::Icon::None << QString() << QString()
            << QMessageBox::NoIcon << "" << yesNo << Dialogs::Answer::No;
    }

    void shows()
    {
        QFETCH(Dialogs::Buttons, buttons);
        QFETCH(Dialogs::Icon, icon);
        QFETCH(QString, title);
        QFETCH(QString, click);
        QFETCH(QMessageBox::Icon, qtIcon);
        QFETCH(QString, description);
        QFETCH(QStringList, buttonTexts);
        QFETCH(Dialogs::Answer, answer);
        Seen seen;
        answerWhenShown(seen, click);
        const QString text = QStringLiteral("您确定要清空收藏列表吗？");
        QCOMPARE(Dialogs::show(text, buttons, icon, nullptr, title), answer);
        const QString caption = title.isEmpty() ? QStringLiteral("Aurilo") : title;
        QCOMPARE(seen.title, caption);
        QCOMPARE(seen.accessibleName, caption);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.icon, qtIcon);
        QCOMPARE(seen.accessibleDescription, description);
        QCOMPARE(seen.buttons, buttonTexts);
        QVERIFY(seen.modal);
    }

    void anAnswererComesFirst()
    {
        QList<Dialogs::Request> asked;
        Dialogs::setAnswerer([&asked](const Dialogs::Request &request) {
            asked.append(request);
            return Dialogs::Answer::Yes;
        });
        QWidget owner;
        QCOMPARE(Dialogs::show(QStringLiteral("是否继续？"), Dialogs::Buttons::YesNo,
                               Dialogs::Icon::Question, &owner),
                 Dialogs::Answer::Yes);
        Dialogs::setAnswerer({});
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("是否继续？"));
        QCOMPARE(asked.first().parent, &owner);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
