/*
 * Checks that CSubclass presents a widget's Qt events to an ISubclass owner as Win32-style
 * messages, with a before-call ahead of the widget's own handling and an after-call once it is
 * done. Recorder is the owner: it stores every WndProc call as a Call and can answer through react
 * by setting bHandled, the return value or the per-window user value. Probe is the watched widget
 * and notes what reached its own handlers. Each case calls Subclass_Start first, then picks
 * messages per phase with Subclass_AddMsg, drives events through QTest or CSubclass::SendMessage,
 * and compares the recorded calls. Log output is checked through ignoreMessage or through
 * DebugLines, which gathers the aurilo.platform debug category.
 */
#include "csubclass.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace Wm;

namespace {

// One WndProc call as the owner received it, stored before react runs, so later changes by react
// are not in it.
struct Call
{
    // True for the call made ahead of the widget's own handling, false for the one made after it.
    bool before = false;
    std::uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT lReturn = 0; // as the call found it
    // The per-window user value at the moment of the call; react may change it afterwards through
    // its reference.
    LPARAM user = 0;
    // The widget the call is about, taken from lhWnd.
    QWidget *window = nullptr;
};

// Records every call; react, when set, plays the owner's part.
class Recorder : public ISubclass
{
public:
    // Both arguments are optional; without a journal, calls are kept only in m_calls.
    explicit Recorder(QString name = QString(), QStringList *journal = nullptr)
        : m_name(std::move(name)), m_journal(journal)
    {
    }

    // Records first, then journals, then reacts, so the stored Call keeps the values the call came
    // in with. A journal line reads name, phase and the message in hex, for example "first before
    // 201" for WM_LBUTTONDOWN.
    void WndProc(bool bBefore, bool &bHandled, LRESULT &lReturn, QWidget *lhWnd, std::uint32_t uMsg,
                 WPARAM wParam, LPARAM lParam, LPARAM &lParamUser) override
    {
        // The call is appended before react runs, so inside react the count already includes it;
        // mouseLeavingTheWidget relies on this to spot the first move.
        m_calls.append({bBefore, uMsg, wParam, lParam, lReturn, lParamUser, lhWnd});
        if (m_journal)
            m_journal->append(QStringLiteral("%1 %2 %3")
                                  .arg(m_name, bBefore ? "before" : "after")
                                  .arg(uMsg, 0, 16));
        // react gets m_calls.last() along with the three out-values by reference; whatever it
        // writes there goes back to CSubclass.
        if (react)
            react(m_calls.last(), bHandled, lReturn, lParamUser);
    }

    // The calls for one message number.
    QList<Call> of(std::uint32_t msg) const
    {
        // Keeps recording order, so with both phases registered, at(0) is the before-call and
        // at(1) the after-call of the first such message.
        QList<Call> found;
        for (const Call &c : m_calls)
            if (c.msg == msg)
                found.append(c);
        return found;
    }

    // The message numbers seen in one phase, painting left out (it comes
    // whenever the platform decides).
    QList<std::uint32_t> seen(bool before) const
    {
        // Messages come in recording order, and repeats are kept.
        QList<std::uint32_t> found;
        for (const Call &c : m_calls)
            if (c.before == before && c.msg != WM_NCPAINT)
                found.append(c.msg);
        return found;
    }

    // Unset by default, which makes the owner a pure recorder that never handles or changes
    // anything.
    std::function<void(const Call &, bool &bHandled, LRESULT &lReturn, LPARAM &user)> react;
    // Public so cases can clear it between rounds or count it directly.
    QList<Call> m_calls;

private:
    QString m_name;
    // Not owned; it may be null.
    QStringList *m_journal;
};

// The watched window; remembers what reached its own handling.
class Probe : public QWidget
{
public:
    // The 100x60 size fixes the pixels that paintingIsPresentedAsNcPaint samples: (99, 59) is the
    // bottom-right corner.
    explicit Probe(QWidget *parent = nullptr) : QWidget(parent) { resize(100, 60); }

    // Shared with Recorders in beforeOwnAfterNestLikeWindowProcedures, so that owner calls and the
    // widget's own press fall into one sequence.
    QStringList *journal = nullptr;
    // releaseWaitsForOwnHandling uses it to release the subclassing, or to send a nested message,
    // in the middle of the widget's handling.
    std::function<void()> onPress; // runs inside the widget's own press handling
    // Counts presses that reached mousePressEvent; a press answered in a before-call is expected
    // to leave it unchanged.
    int presses = 0;
    int leaves = 0;
    // Counts paintEvent runs; it stays 0 when a before-call answers the painting.
    int paints = 0;
    // Blue unless changed; the paint test expects it in the middle of the widget when the widget
    // paints.
    QColor fill = Qt::blue;

    // The last message-like event the own handling received.
    QEvent::Type lastType = QEvent::None;
    // The remaining last* fields are only overwritten by the event types that carry them, so a
    // stale value can remain from an earlier event.
    Qt::MouseButton lastButton = Qt::NoButton;
    Qt::MouseButtons lastButtons;
    Qt::KeyboardModifiers lastModifiers;
    QPoint lastPoint; // mouse: local point; wheel: screen point; move: pos; resize: w, h
    int lastDelta = 0;

protected:
    // Records every event that reaches this handler before QWidget dispatches it; cases read
    // lastType to learn whether the widget's own handling ran and with which event.
    bool event(QEvent *e) override
    {
        remember(e);
        return QWidget::event(e);
    }

    // Counts the press and runs onPress inside the widget's own handling, before the base class
    // ignores the event.
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        if (journal)
            journal->append(QStringLiteral("own press"));
        if (onPress)
            onPress();
        QWidget::mousePressEvent(e); // ignores it: the parent gets it next
    }

    // Counts every leave that reaches the widget, whether or not an owner was told.
    void leaveEvent(QEvent *e) override
    {
        ++leaves;
        QWidget::leaveEvent(e);
    }

    // Does not call the base class; it fills the whole rect with fill, so the widget's painting
    // shows as one colour.
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), fill);
    }

private:
    // Only the listed types update the fields; any other type returns before lastType is set, so a
    // context menu event leaves lastType as QEvent::None.
    void remember(QEvent *e)
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto *me = static_cast<QMouseEvent *>(e);
            lastButton = me->button();
            lastButtons = me->buttons();
            lastModifiers = me->modifiers();
            lastPoint = me->position().toPoint();
            break;
        }
        case QEvent::Wheel: {
            const auto *we = static_cast<QWheelEvent *>(e);
            // A wheel event has no single changed button, so lastButton is cleared to match the
            // mouse-event fields.
            lastButton = Qt::NoButton;
            lastButtons = we->buttons();
            lastModifiers = we->modifiers();
            // The screen point is stored here, which matches the WM_MOUSEWHEEL lParam rows that
            // pack a screen point.
            lastPoint = we->globalPosition().toPoint();
            // Only the vertical angle delta is kept; for example, 120 for one notch away from the
            // user.
            lastDelta = we->angleDelta().y();
            break;
        }
        case QEvent::Move:
            // The new position, matching the packed WM_MOVE lParam rows.
            lastPoint = static_cast<QMoveEvent *>(e)->pos();
            break;
        case QEvent::Resize: {
            const QSize s = static_cast<QResizeEvent *>(e)->size();
            // The width goes into x and the height into y, so a 90x30 resize reads as QPoint(90,
            // 30).
            lastPoint = QPoint(s.width(), s.height());
            break;
        }
        // A leave has no data; it only sets lastType.
        case QEvent::Leave:
            break;
        default:
            return;
        }
        lastType = e->type();
    }
};

// Builds the event of a table row when the case runs: Qt events share their
// point data with the device, so they are not made ahead.
using MakeEvent = std::function<QEvent *()>;

// Collects the debug lines of the window infrastructure while it lives.
QStringList *g_debugLines = nullptr;
// The handler that was active before collectDebug; DebugLines puts it back on destruction.
QtMessageHandler g_previousHandler = nullptr;

// Only debug messages of the aurilo.platform category are captured, and only while a DebugLines
// lives; all other output, warnings included, goes on to the earlier handler, so ignoreMessage and
// failOnWarning still see it.
void collectDebug(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_debugLines && type == QtDebugMsg && qstrcmp(context.category, "aurilo.platform") == 0) {
        g_debugLines->append(text);
        return;
    }
    g_previousHandler(type, context, text);
}

// Scope guard: from construction to destruction the platform debug lines go into lines rather than
// to the log.
class DebugLines
{
public:
    DebugLines()
    {
        // This turns the category's debug output on; the destructor clears the rules again, which
        // also removes any other rule that was set through setFilterRules.
        QLoggingCategory::setFilterRules(QStringLiteral("aurilo.platform.debug=true"));
        // The list is published before the handler is installed, so no message reaches
        // collectDebug while g_debugLines is still null.
        g_debugLines = &lines;
        g_previousHandler = qInstallMessageHandler(collectDebug);
    }
    ~DebugLines()
    {
        // Undoes the constructor in reverse order.
        qInstallMessageHandler(g_previousHandler);
        g_debugLines = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines;
};

// Short names for the phase flags; thirtyThirdMessageIsRefused tests Both with & Before and &
// After, so the cases expect Both to hold both bits.
constexpr int Before = CSubclass::MSG_BEFORE;
constexpr int After = CSubclass::MSG_AFTER;
constexpr int Both = CSubclass::MSG_BEFORE_AND_AFTER;
// Adding or deleting this value works on every message at once, as everyMessageTable shows.
constexpr std::uint32_t All = CSubclass::ALL_MESSAGES;
// First user message number; userMessages counts up from it.
constexpr std::uint32_t WM_USER = 0x400;
// Where a row has this value, eventsArePresentedAsMessages compares wParam with the address of the
// probe widget.
constexpr qulonglong kWindowHandle = ~0ull; // stands for "the watched window"

// Consecutive user messages, for example from 0 and count 3 gives 0x400, 0x401 and 0x402; count 0
// gives an empty list.
QList<std::uint32_t> userMessages(int from, int count)
{
    QList<std::uint32_t> list;
    for (int i = 0; i < count; ++i)
        list.append(WM_USER + from + i);
    return list;
}

} // namespace

// Lets MakeEvent be a QTest data column.
Q_DECLARE_METATYPE(MakeEvent)

class TestCSubclass : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every case and row; any unannounced warning starting with CSubclass makes the
    // case fail.
    void init()
    {
        // Every log line a case expects is announced with ignoreMessage.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^CSubclass")));
    }

    // Each row pairs an event factory with the message and parameters an owner is expected to see.
    // The expected lParam packs a point with y in the high 16 bits and x in the low 16 bits; for
    // example {5, 6} gives 0x00060005. wParam holds the MK_ key-state bits after the event.
    void eventsArePresentedAsMessages_data()
    {
        QTest::addColumn<MakeEvent>("makeEvent");
        QTest::addColumn<uint>("msg");
        QTest::addColumn<qulonglong>("wParam");
        QTest::addColumn<qlonglong>("lParam");

        // The second point, pos + (100, 100), is the global position; only the local point goes
        // into lParam.
        auto mouse = [](QEvent::Type type, QPoint pos, Qt::MouseButton button,
                        Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
            return MakeEvent([=] {
                return new QMouseEvent(type, pos, pos + QPoint(100, 100), button, buttons,
                                       modifiers);
            });
        };
        // The local point is fixed at (5, 5) and the pixel delta is empty; the rows expect the
        // global point in lParam and the angle delta in wParam.
        auto wheel = [](QPoint global, int delta, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers modifiers) {
            return MakeEvent([=] {
                return new QWheelEvent(QPointF(5, 5), global, QPoint(), QPoint(0, delta), buttons,
                                       modifiers, Qt::NoScrollPhase, false);
            });
        };
        const auto Press = QEvent::MouseButtonPress;
        const auto Release = QEvent::MouseButtonRelease;
        const auto Double = QEvent::MouseButtonDblClick;

        // No buttons and no modifiers, so wParam is 0.
        QTest::newRow("move") << mouse(QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton)
                              << uint(WM_MOUSEMOVE) << 0ull << 0x00060005ll;
        // A move with the left button held and Ctrl: wParam is MK_LBUTTON 1 | MK_CONTROL 8 = 9. x
        // = -3 packs as 0xFFFD in the low word and y = 40 as 0x0028 in the high word.
        QTest::newRow("drag left of the window")
            << mouse(QEvent::MouseMove, {-3, 40}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier)
            << uint(WM_MOUSEMOVE) << 0x9ull << 0x0028FFFDll;
        QTest::newRow("left down") << mouse(Press, {10, 20}, Qt::LeftButton, Qt::LeftButton)
                                   << uint(WM_LBUTTONDOWN) << 0x1ull << 0x0014000All;
        // After the only button is released, no buttons remain, so the key state is 0.
        QTest::newRow("left up") << mouse(Release, {10, 20}, Qt::LeftButton, Qt::NoButton)
                                 << uint(WM_LBUTTONUP) << 0x0ull << 0x0014000All;
        QTest::newRow("left double") << mouse(Double, {10, 20}, Qt::LeftButton, Qt::LeftButton)
                                     << uint(WM_LBUTTONDBLCLK) << 0x1ull << 0x0014000All;
        // MK_RBUTTON 2 | MK_SHIFT 4 = 6.
        QTest::newRow("right down, shift")
            << mouse(Press, {1, 2}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier)
            << uint(WM_RBUTTONDOWN) << 0x6ull << 0x00020001ll;
        // The right button has gone up but the left is still held, so the key state is MK_LBUTTON.
        QTest::newRow("right up, left still down")
            << mouse(Release, {1, 2}, Qt::RightButton, Qt::LeftButton) << uint(WM_RBUTTONUP)
            << 0x1ull << 0x00020001ll;
        QTest::newRow("right double") << mouse(Double, {1, 2}, Qt::RightButton, Qt::RightButton)
                                      << uint(WM_RBUTTONDBLCLK) << 0x2ull << 0x00020001ll;
        // MK_MBUTTON 0x10 | MK_CONTROL 8 | MK_SHIFT 4 = 0x1C; the point (0, 0) gives lParam 0.
        QTest::newRow("middle down, shift and ctrl")
            << mouse(Press, {0, 0}, Qt::MiddleButton, Qt::MiddleButton,
                     Qt::ShiftModifier | Qt::ControlModifier)
            << uint(WM_MBUTTONDOWN) << 0x1Cull << 0x0ll;
        QTest::newRow("middle up") << mouse(Release, {0, 0}, Qt::MiddleButton, Qt::NoButton)
                                   << uint(WM_MBUTTONUP) << 0x0ull << 0x0ll;
        QTest::newRow("middle double") << mouse(Double, {0, 0}, Qt::MiddleButton, Qt::MiddleButton)
                                       << uint(WM_MBUTTONDBLCLK) << 0x10ull << 0x0ll;
        // The wheel wParam packs the delta in the high word (120 = 0x0078) and the key state in
        // the low word (Shift = 4); lParam packs the screen point (300, 400) as 0x0190012C.
        QTest::newRow("wheel away, shift, screen point")
            << wheel({300, 400}, 120, Qt::NoButton, Qt::ShiftModifier) << uint(WM_MOUSEWHEEL)
            << 0x00780004ull << 0x0190012Cll;
        // -120 as a 16-bit two's complement value is 0xFF88; the held left button gives a low word
        // of 1.
        QTest::newRow("wheel toward, left down")
            << wheel({300, 400}, -120, Qt::LeftButton, Qt::NoModifier) << uint(WM_MOUSEWHEEL)
            << 0xFF880001ull << 0x0190012Cll;
        // A negative screen x also packs into 16 bits: -20 is 0xFFEC, y = 7, and a delta of 240 is
        // 0x00F0.
        QTest::newRow("wheel on a screen left of the first")
            << wheel({-20, 7}, 240, Qt::NoButton, Qt::NoModifier) << uint(WM_MOUSEWHEEL)
            << 0x00F00000ull << 0x0007FFECll;
        // The new position packs x = 12 as 0x000C and y = -4 as 0xFFFC; the old position plays no
        // part.
        QTest::newRow("moved") << MakeEvent([] {
            return new QMoveEvent({12, -4}, {0, 0});
        }) << uint(WM_MOVE) << 0x0ull
                               << 0xFFFC000Cll;
        // The new size packs the width 90 (0x5A) low and the height 30 (0x1E) high.
        QTest::newRow("resized") << MakeEvent([] {
            return new QResizeEvent({90, 30}, {100, 60});
        }) << uint(WM_SIZE) << 0x0ull
                                 << 0x001E005All;
        // wParam is the widget's address; lParam packs the global point (107, 208) as 0x00D0006B,
        // not the local one.
        QTest::newRow("context menu by mouse") << MakeEvent([] {
            return new QContextMenuEvent(QContextMenuEvent::Mouse, {7, 8}, {107, 208});
        }) << uint(WM_CONTEXTMENU) << kWindowHandle
                                               << 0x00D0006Bll;
        // A keyboard-invoked menu gets an lParam with all bits set, whatever its position.
        QTest::newRow("context menu by keyboard") << MakeEvent([] {
            return new QContextMenuEvent(QContextMenuEvent::Keyboard, {50, 30}, {150, 130});
        }) << uint(WM_CONTEXTMENU) << kWindowHandle
                                                  << 0xFFFFFFFFll;
    }

    // With every message in both phases, sending one event must give exactly two calls for the
    // expected message, before and then after, carrying the same window and parameters.
    void eventsArePresentedAsMessages()
    {
        QFETCH(MakeEvent, makeEvent);
        QFETCH(uint, msg);
        QFETCH(qulonglong, wParam);
        QFETCH(qlonglong, lParam);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        sub.Subclass_AddMsg(&probe, All, Both);

        // A fresh event for each run; sendEvent does not take ownership, so the unique_ptr deletes
        // it.
        const std::unique_ptr<QEvent> event(makeEvent());
        QCoreApplication::sendEvent(&probe, event.get());

        // Other messages, such as painting, can be recorded along the way, so only the expected
        // message is counted.
        const QList<Call> calls = owner.of(msg);
        QCOMPARE(calls.size(), 2);
        // Replaces the marker value of the context-menu rows with the probe's own address.
        const WPARAM expectedWParam =
            wParam == kWindowHandle ? WPARAM(quintptr(&probe)) : WPARAM(wParam);
        for (const Call &c : calls) {
            QCOMPARE(c.window, &probe);
            QCOMPARE(c.wParam, expectedWParam);
            QCOMPARE(c.lParam, LPARAM(lParam));
        }
        QVERIFY(calls.at(0).before);
        QVERIFY(!calls.at(1).before);
        // In between, the widget's own handling had the event.
        QCOMPARE(probe.lastType,
                 event->type() == QEvent::ContextMenu ? QEvent::None : event->type());
    }

    // Each expected entry is the message and wParam in hex. With Shift held, a left press is 201:5
    // (MK_LBUTTON 1 | MK_SHIFT 4), and the release is 202:4 because the button is already up.
    void mouseClicksCarryKeyState_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("expected"); // message:key state, in hex

        QTest::newRow("left") << Qt::LeftButton << false << QStringList{"201:5", "202:4"};
        QTest::newRow("right") << Qt::RightButton << false << QStringList{"204:6", "205:4"};
        // 0x14 = MK_MBUTTON 0x10 | MK_SHIFT 4.
        QTest::newRow("middle") << Qt::MiddleButton << false << QStringList{"207:14", "208:4"};
        // A click and then a double click give press, release, double-click and release, in that
        // order.
        QTest::newRow("left double")
            << Qt::LeftButton << true << QStringList{"201:5", "202:4", "203:5", "202:4"};
    }

    // Shown and exposed, because QTest mouse functions deliver through a real window.
    void mouseClicksCarryKeyState()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, expected);
        Probe probe;
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        // From WM_LBUTTONDOWN to WM_MBUTTONDBLCLK covers the nine button messages and leaves
        // WM_MOUSEMOVE out, so only clicks are recorded.
        for (std::uint32_t m = WM_LBUTTONDOWN; m <= WM_MBUTTONDBLCLK; ++m)
            sub.Subclass_AddMsg(&probe, m, Before);

        QTest::mouseClick(&probe, button, Qt::ShiftModifier, {10, 20});
        if (doubleClick) {
            // The second press of a double click comes as a double-click event.
            QTest::mouseDClick(&probe, button, Qt::ShiftModifier, {10, 20});
            QTest::mouseRelease(&probe, button, Qt::ShiftModifier, {10, 20});
        }

        QStringList got;
        for (const Call &c : owner.m_calls) {
            got.append(QStringLiteral("%1:%2").arg(c.msg, 0, 16).arg(c.wParam, 0, 16));
            // Every call carries the click point (10, 20).
            QCOMPARE(c.lParam, makeLParam(10, 20));
        }
        QCOMPARE(got, expected);
    }

    // Two watchers on one widget nest: the one started last is outermost, and its before-call
    // comes first and its after-call last.
    void beforeOwnAfterNestLikeWindowProcedures()
    {
        Probe probe;
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QStringList journal;
        probe.journal = &journal;
        Recorder first(QStringLiteral("first"), &journal);
        Recorder second(QStringLiteral("second"), &journal);
        CSubclass subFirst;
        CSubclass subSecond;
        QVERIFY(subFirst.Subclass_Start(&probe, &first));
        QVERIFY(subSecond.Subclass_Start(&probe, &second));
        subFirst.Subclass_AddMsg(&probe, WM_LBUTTONDOWN, Both);
        subSecond.Subclass_AddMsg(&probe, WM_LBUTTONDOWN, Both);
        // Only the first watcher changes anything, and only in its after-call, so the second
        // watcher's after-call shows whether the answer is passed outward.
        first.react = [](const Call &c, bool &, LRESULT &lReturn, LPARAM &) {
            if (!c.before)
                lReturn = 5;
        };

        // The release is sent as well so that the mouse does not stay pressed; only the press is
        // registered.
        QTest::mousePress(&probe, Qt::LeftButton, {}, {3, 3});
        QTest::mouseRelease(&probe, Qt::LeftButton, {}, {3, 3});

        // Expected order: the outer watcher before, the inner watcher before, the widget's own
        // press, then the after-calls from the inside out.
        const QStringList expected{"second before 201", "first before 201", "own press",
                                   "first after 201", "second after 201"};
        QCOMPARE(journal, expected);
        // The inner after-call sees the widget's answer (QWidget::event took
        // the press), the outer one what the inner one left.
        QCOMPARE(first.of(WM_LBUTTONDOWN).at(1).lReturn, LRESULT(1));
        // The outer after-call sees the 5 that the inner one left.
        QCOMPARE(second.of(WM_LBUTTONDOWN).at(1).lReturn, LRESULT(5));
    }

    // A before-call that sets bHandled either stops the message or lets it go on, in the two rows.
    void handledMessageGoesNoFurther_data()
    {
        QTest::addColumn<bool>("handled");
        QTest::newRow("answered before") << true;
        QTest::newRow("passed on") << false;
    }

    // The child sits at (0, 0) in a 200x200 parent, so a press at (5, 5) hits the child, and a
    // press the child ignores moves on to the parent.
    void handledMessageGoesNoFurther()
    {
        QFETCH(bool, handled);
        Probe parent;
        parent.resize(200, 200);
        auto *child = new Probe(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        Recorder inner;
        Recorder outer;
        CSubclass subInner;
        CSubclass subOuter;
        QVERIFY(subInner.Subclass_Start(child, &inner));
        QVERIFY(subOuter.Subclass_Start(child, &outer));
        subInner.Subclass_AddMsg(child, All, Both);
        subOuter.Subclass_AddMsg(child, All, Both);
        // Only the outer watcher, started last, answers, and only in its before-calls; painting is
        // excluded so that the widgets can still be exposed and drawn.
        outer.react = [handled](const Call &c, bool &bHandled, LRESULT &lReturn, LPARAM &) {
            if (c.before && c.msg != WM_NCPAINT) {
                bHandled = handled;
                lReturn = 42;
            }
        };

        QTest::mousePress(child, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(child, Qt::LeftButton, {}, {5, 5});
        // WM_DRAWITEM has no Qt event, so it shows what comes back when only the owners can
        // answer.
        const LRESULT answer = CSubclass::SendMessage(child, WM_DRAWITEM, 0, 0);

        // The outer watcher sees each of the three messages in its before-call in both rows.
        const QList<std::uint32_t> three{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_DRAWITEM};
        QCOMPARE(outer.seen(true), three);
        // An answered press never reaches the child's own handling.
        QCOMPARE(child->presses, handled ? 0 : 1);
        // An answered press is taken; one the widget ignored goes to the parent.
        QCOMPARE(parent.presses, handled ? 0 : 1);
        // When answered, the inner watcher gets no call in either phase, and the outer one gets no
        // after-call.
        QCOMPARE(inner.seen(true), handled ? QList<std::uint32_t>() : three);
        QCOMPARE(inner.seen(false), handled ? QList<std::uint32_t>() : three);
        QCOMPARE(outer.seen(false), handled ? QList<std::uint32_t>() : three);
        // The answer is what the last call left: the before-call's 42, or the
        // widget's own 0 for a message it has no event for.
        QCOMPARE(answer, handled ? LRESULT(42) : LRESULT(0));
    }

    // ownAnswer is what the widget's own handling gives back: 1 for a press that QWidget::event
    // takes, 0 for messages with no Qt event.
    void afterCallSeesAndChangesAnswer_data()
    {
        QTest::addColumn<uint>("msg");
        QTest::addColumn<qulonglong>("wParam");
        QTest::addColumn<int>("ownAnswer");
        QTest::newRow("press, taken by the widget") << uint(WM_LBUTTONDOWN) << 1ull << 1;
        QTest::newRow("draw item, no event") << uint(WM_DRAWITEM) << 0ull << 0;
        QTest::newRow("hot key, no event") << uint(WM_HOTKEY) << 7ull << 0;
    }

    // Only the after-table holds the message, so exactly one call is made, and it sees the
    // widget's answer before adding to it.
    void afterCallSeesAndChangesAnswer()
    {
        QFETCH(uint, msg);
        QFETCH(qulonglong, wParam);
        QFETCH(int, ownAnswer);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        sub.Subclass_AddMsg(&probe, msg, After);
        // The change made here is what SendMessage returns, for example 1 + 100 = 101 for a press.
        owner.react = [](const Call &, bool &, LRESULT &lReturn, LPARAM &) { lReturn += 100; };

        const LRESULT answer = CSubclass::SendMessage(&probe, msg, wParam, makeLParam(2, 3));

        // Nothing was registered for before, so the only call is the after-call.
        QCOMPARE(owner.m_calls.size(), 1);
        QCOMPARE(owner.m_calls.at(0).lReturn, LRESULT(ownAnswer));
        QCOMPARE(owner.m_calls.at(0).wParam, WPARAM(wParam));
        QCOMPARE(answer, LRESULT(ownAnswer + 100));
    }

    // Each phase table holds 32 messages; the 33rd is refused in every table it is added to.
    void thirtyThirdMessageIsRefused_data()
    {
        QTest::addColumn<int>("when");
        QTest::newRow("before table") << Before;
        QTest::newRow("after table") << After;
        QTest::newRow("both tables") << Both;
    }

    // Adds 32 user messages, then one more, and expects one overflow warning per table involved.
    void thirtyThirdMessageIsRefused()
    {
        QFETCH(int, when);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        const QList<std::uint32_t> first32 = userMessages(0, 32);
        for (std::uint32_t m : first32)
            sub.Subclass_AddMsg(&probe, m, when);
        // Both writes to both tables, so two warnings are expected.
        const int tables = when == Both ? 2 : 1;
        for (int i = 0; i < tables; ++i)
            QTest::ignoreMessage(
                QtWarningMsg,
                "CSubclass.AddMsg: Message table overflow. Max message entries exceeded.");
        sub.Subclass_AddMsg(&probe, WM_USER + 32, when);

        // All 33 are sent, including the refused one, which must not reach the owner.
        for (std::uint32_t m : userMessages(0, 33))
            CSubclass::SendMessage(&probe, m, 0, 0);
        // The refused message is absent, and the phase without any table sees nothing.
        QCOMPARE(owner.seen(true), when & Before ? first32 : QList<std::uint32_t>());
        QCOMPARE(owner.seen(false), when & After ? first32 : QList<std::uint32_t>());
    }

    // Fills the before table, removes WM_USER + 5, then adds more. refusedFrom is the first index
    // in added that is refused with an overflow warning; -1 means none is refused.
    void freedSlotIsReused_data()
    {
        QTest::addColumn<int>("filled");
        QTest::addColumn<QList<std::uint32_t>>("added"); // after WM_USER + 5 was removed
        QTest::addColumn<int>("refusedFrom");            // index into added; -1 none

        // From 31 entries, removing one and adding 0x500, 0x501 and 0x502 lets two in, and the
        // third is refused.
        QTest::newRow("freed slot taken before a new one")
            << 31 << QList<std::uint32_t>{0x500, 0x501, 0x502} << 2;
        // Adding the removed message again works like adding a new one.
        QTest::newRow("removed message added again")
            << 31 << QList<std::uint32_t>{WM_USER + 5, 0x501, 0x502} << 2;
        // WM_USER is still present, so it uses no slot; 0x500 and 0x501 fit, and 0x502 (index 3)
        // is refused.
        QTest::newRow("present message takes no slot")
            << 31 << QList<std::uint32_t>{WM_USER, 0x500, 0x501, 0x502} << 3;
        // With all 32 filled, removing one does not make room: 0x500 is refused at once.
        QTest::newRow("count does not shrink") << 32 << QList<std::uint32_t>{0x500} << 0;
    }

    // Checks which messages reach the before-call after removals and re-adds near the 32-entry
    // limit.
    void freedSlotIsReused()
    {
        QFETCH(int, filled);
        QFETCH(QList<std::uint32_t>, added);
        QFETCH(int, refusedFrom);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        const QList<std::uint32_t> initial = userMessages(0, filled);
        for (std::uint32_t m : initial)
            sub.Subclass_AddMsg(&probe, m, Before);
        // This removal is expected to succeed, so it logs nothing.
        sub.DeleteMessage(&probe, WM_USER + 5, Before);

        QList<std::uint32_t> expected = initial;
        expected.removeOne(WM_USER + 5);
        // Builds the expected set: refused messages are left out, and messages already present are
        // not added twice.
        for (int i = 0; i < added.size(); ++i) {
            if (refusedFrom >= 0 && i >= refusedFrom)
                QTest::ignoreMessage(
                    QtWarningMsg,
                    "CSubclass.AddMsg: Message table overflow. Max message entries exceeded.");
            else if (!expected.contains(added.at(i)))
                expected.append(added.at(i));
            sub.Subclass_AddMsg(&probe, added.at(i), Before);
        }

        // Sends every message ever added, including the removed and the refused ones.
        QList<std::uint32_t> sent = initial;
        sent.append(added);
        for (std::uint32_t m : sent)
            CSubclass::SendMessage(&probe, m, 0, 0);
        QList<std::uint32_t> seen = owner.seen(true);
        // Sorted and made unique because repeated sends give repeated calls and the order of
        // sending differs from that of expected.
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(seen, expected);
    }

    // The All value as a table entry: it matches any message until a specific one is added, and
    // deleting All clears the table.
    void everyMessageTable()
    {
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        const QList<std::uint32_t> probes{WM_DRAWITEM, WM_HOTKEY, 0x1234};
        // Clears the record, sends the three messages and returns the before-calls they produced.
        auto sendAll = [&] {
            owner.m_calls.clear();
            for (std::uint32_t m : probes)
                CSubclass::SendMessage(&probe, m, 0, 0);
            return owner.seen(true);
        };

        sub.Subclass_AddMsg(&probe, All, Before);
        QCOMPARE(sendAll(), probes);
        // A specific message turns it into a table of that one message.
        sub.Subclass_AddMsg(&probe, WM_HOTKEY, Before);
        QCOMPARE(sendAll(), QList<std::uint32_t>{WM_HOTKEY});
        // Deleting All leaves no message in the before table.
        sub.DeleteMessage(&probe, All, Before);
        QCOMPARE(sendAll(), QList<std::uint32_t>());
        // Adding All and deleting it again also leaves nothing.
        sub.Subclass_AddMsg(&probe, All, Before);
        sub.DeleteMessage(&probe, All, Before);
        QCOMPARE(sendAll(), QList<std::uint32_t>());
    }

    // Each expected warning shows the missing message in upper-case hex after &H, once for each
    // table where it is missing.
    void removingMissingMessageIsLogged_data()
    {
        QTest::addColumn<uint>("msg");
        QTest::addColumn<int>("when");
        QTest::addColumn<QStringList>("logLines");
        const QString mouseLeave = "CSubclass.DelMsg: Message &H2A3 not found in table";
        const QString big = "CSubclass.DelMsg: Message &HABCDEF not found in table";
        QTest::newRow("missing before") << 0x2A3u << Before << QStringList{mouseLeave};
        // Missing from both tables gives the same line twice.
        QTest::newRow("missing in both") << 0xABCDEFu << Both << QStringList{big, big};
        // WM_LBUTTONDOWN is only in the before table, so removing it from both warns once, for the
        // after table.
        QTest::newRow("present before, missing after")
            << uint(WM_LBUTTONDOWN) << Both
            << QStringList{"CSubclass.DelMsg: Message &H201 not found in table"};
        // A number close to the top of the 32-bit range is printed in full.
        QTest::newRow("all bits") << 0xFFFFFFFEu << Before
                                  << QStringList{
                                         "CSubclass.DelMsg: Message &HFFFFFFFE not found in table"};
    }

    // After the removal attempt, WM_LBUTTONDOWN still reaches the before-call unless that message
    // itself was removed.
    void removingMissingMessageIsLogged()
    {
        QFETCH(uint, msg);
        QFETCH(int, when);
        QFETCH(QStringList, logLines);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        sub.Subclass_AddMsg(&probe, WM_LBUTTONDOWN, Before);
        for (const QString &line : logLines)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        sub.DeleteMessage(&probe, msg, when);

        CSubclass::SendMessage(&probe, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        // Only the row that removes WM_LBUTTONDOWN takes it out of the before table.
        QCOMPARE(owner.of(WM_LBUTTONDOWN).size(), msg == WM_LBUTTONDOWN ? 0 : 1);
    }

    // A second start on an already watched window fails and keeps the first owner and user value.
    void secondStartIsRefused()
    {
        Probe probe;
        Recorder first;
        Recorder second;
        CSubclass sub;
        // 7 becomes the window's user value, which each call passes to the owner.
        QVERIFY(sub.Subclass_Start(&probe, &first, 7));
        QTest::ignoreMessage(QtWarningMsg,
                             "CSubclass.dsclsMSubclass: Window handle is already subclassed");
        QVERIFY(!sub.Subclass_Start(&probe, &second, 9));

        // The table change is applied to the first start, because the second one made no entry.
        sub.Subclass_AddMsg(&probe, WM_DRAWITEM, Before);
        CSubclass::SendMessage(&probe, WM_DRAWITEM, 0, 0);
        QCOMPARE(first.m_calls.size(), 1);
        QCOMPARE(first.m_calls.at(0).user, LPARAM(7));
        QVERIFY(second.m_calls.isEmpty());
        QCOMPARE(sub.p_ParamUser(&probe), LPARAM(7));
    }

    // Starting on a null widget is refused with a warning.
    void startWithoutWindowIsRefused()
    {
        Recorder owner;
        CSubclass sub;
        QTest::ignoreMessage(QtWarningMsg, "CSubclass.dsclsMSubclass: Invalid window handle");
        QVERIFY(!sub.Subclass_Start(nullptr, &owner));
    }

    // Seven operations, each tried with nothing started and with only another window started;
    // logLine is the whole warning expected.
    void unknownWindowIsLogged_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("logLine");
        const QStringList names{"add",        "delete",      "call old",  "read user",
                                "write user", "track leave", "unsubclass"};
        for (int op = 0; op < names.size(); ++op) {
            // Only UnsubClass with nothing started warns under its own name; every other case is
            // reported by MapHandle.
            const bool unsubclass = op == names.size() - 1;
            QTest::addRow("%s, nothing started", qPrintable(names[op]))
                << op << false
                << (unsubclass ? "CSubclass.UnSubclass: Window handle isn"
                               : "CSubclass.MapHandle: Subclassing hasn");
            QTest::addRow("%s, other window", qPrintable(names[op]))
                << op << true << "CSubclass.MapHandle: Window handle isn";
        }
    }

    // Each operation on a window that was never started must warn once and change nothing.
    void unknownWindowIsLogged()
    {
        QFETCH(int, operation);
        QFETCH(bool, started);
        QFETCH(QString, logLine);
        Probe watched;
        Probe unknown;
        Recorder owner;
        CSubclass sub;
        if (started)
            QVERIFY(sub.Subclass_Start(&watched, &owner, 3));

        QTest::ignoreMessage(QtWarningMsg, qPrintable(logLine));
        // Stays 0 for operations with no return value; for CallOldWndProc and p_ParamUser, an
        // unknown window must also give 0.
        LRESULT result = 0;
        switch (operation) {
        case 0:
            sub.Subclass_AddMsg(&unknown, WM_LBUTTONDOWN, Both);
            break;
        case 1:
            sub.DeleteMessage(&unknown, WM_LBUTTONDOWN, Before);
            break;
        case 2:
            result = sub.CallOldWndProc(&unknown, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            // The call must not reach the unknown widget's own handling.
            QCOMPARE(unknown.presses, 0);
            break;
        case 3:
            result = sub.p_ParamUser(&unknown);
            break;
        case 4:
            sub.setP_ParamUser(&unknown, 5);
            break;
        case 5:
            sub.TrackMouseTracking(&unknown);
            break;
        default:
            sub.UnsubClass(&unknown);
            break;
        }
        QCOMPARE(result, LRESULT(0));
    }

    // The user value belongs to each window; changing it through one window leaves the other
    // alone.
    void userValueIsKeptPerWindow()
    {
        Probe one;
        Probe two;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&one, &owner, 5));
        QVERIFY(sub.Subclass_Start(&two, &owner, 50));
        sub.Subclass_AddMsg(&one, WM_HOTKEY, Before);
        sub.Subclass_AddMsg(&two, WM_HOTKEY, Before);
        // Each call adds 1 to the user value through its reference.
        owner.react = [](const Call &, bool &, LRESULT &, LPARAM &user) { ++user; };

        CSubclass::SendMessage(&one, WM_HOTKEY, 0, 0);
        CSubclass::SendMessage(&one, WM_HOTKEY, 0, 0);
        // The first call sees 5 and the second sees 6; their increments leave 7 stored for the
        // window.
        QCOMPARE(owner.m_calls.at(0).user, LPARAM(5));
        QCOMPARE(owner.m_calls.at(1).user, LPARAM(6));
        QCOMPARE(sub.p_ParamUser(&one), LPARAM(7));
        QCOMPARE(sub.p_ParamUser(&two), LPARAM(50));

        // A value set from outside is what the next call receives.
        sub.setP_ParamUser(&two, -3);
        CSubclass::SendMessage(&two, WM_HOTKEY, 0, 0);
        QCOMPARE(owner.m_calls.at(2).window, &two);
        QCOMPARE(owner.m_calls.at(2).user, LPARAM(-3));
    }

    // 4 places times 3 ways gives 12 rows.
    void releaseWaitsForOwnHandling_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("how");
        const QStringList places{"between messages", "before-call", "own handling",
                                 "nested message"};
        const QStringList ways{"UnsubClass", "owner destroyed", "Terminate"};
        for (const QString &where : places)
            for (const QString &how : ways)
                QTest::addRow("%s in %s", qPrintable(how), qPrintable(where)) << where << how;
    }

    // The subclassing is released at different moments of a click; whatever was under way must
    // finish, no later call may reach the owner, and the widget must keep working.
    void releaseWaitsForOwnHandling()
    {
        QFETCH(QString, where);
        QFETCH(QString, how);
        Probe probe;
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        Recorder owner;
        // Held by unique_ptr so that the owner destroyed way can destroy the CSubclass with
        // reset().
        auto sub = std::make_unique<CSubclass>();
        QVERIFY(sub->Subclass_Start(&probe, &owner));
        sub->Subclass_AddMsg(&probe, WM_LBUTTONDOWN, Both);
        sub->Subclass_AddMsg(&probe, WM_LBUTTONUP, Both);
        sub->Subclass_AddMsg(&probe, WM_DRAWITEM, Before);

        bool released = false;
        // Runs at most once: later presses or calls that would trigger it again do nothing.
        auto release = [&] {
            if (std::exchange(released, true))
                return;
            if (how == "UnsubClass")
                sub->UnsubClass(&probe);
            else if (how == "Terminate")
                sub->Terminate();
            else
                sub.reset();
        };
        // Between messages means the release happens before any click.
        if (where == "between messages")
            release();
        else if (where == "own handling")
            probe.onPress = release;
        else if (where == "nested message")
            probe.onPress = [&] { CSubclass::SendMessage(&probe, WM_DRAWITEM, 0, 0); };
        // Releases from a before-call: on the press, or on the nested WM_DRAWITEM.
        owner.react = [&](const Call &c, bool &, LRESULT &, LPARAM &) {
            if ((where == "before-call" && c.msg == WM_LBUTTONDOWN) ||
                (where == "nested message" && c.msg == WM_DRAWITEM))
                release();
        };

        // Two clicks, so that the second always comes after the release in every row.
        QTest::mouseClick(&probe, Qt::LeftButton, {}, {4, 4});
        QTest::mouseClick(&probe, Qt::LeftButton, {}, {4, 4});

        // Whatever was under way ran to its end; nothing after the release
        // reached the owner, and the window kept working.
        QList<std::uint32_t> before;
        // The first press's before-call is seen in every row except between messages, where
        // nothing is seen.
        if (where != "between messages")
            before.append(WM_LBUTTONDOWN);
        if (where == "nested message")
            before.append(WM_DRAWITEM);
        QCOMPARE(owner.seen(true), before);
        // No after-call in any row: each release comes before the first after-call would run.
        QCOMPARE(owner.seen(false), QList<std::uint32_t>());
        // Both presses reached the widget, whenever the release happened.
        QCOMPARE(probe.presses, 2);

        // The window is free again: a new watcher starts on it and sees
        // messages.
        Recorder next;
        CSubclass nextSub;
        // Once released, the window can be started again by another CSubclass.
        QVERIFY(nextSub.Subclass_Start(&probe, &next));
        nextSub.Subclass_AddMsg(&probe, WM_LBUTTONDOWN, Before);
        QTest::mouseClick(&probe, Qt::LeftButton, {}, {4, 4});
        QCOMPARE(next.seen(true), QList<std::uint32_t>{WM_LBUTTONDOWN});
        QCOMPARE(probe.presses, 3);
    }

    // Deleting a watched window makes CSubclass forget it, while the other window stays watched.
    void destroyedWindowIsForgotten()
    {
        Recorder owner;
        CSubclass sub;
        auto *gone = new Probe;
        Probe kept;
        QVERIFY(sub.Subclass_Start(gone, &owner));
        QVERIFY(sub.Subclass_Start(&kept, &owner));
        // Only the address is used afterwards, as a stale window handle would be.
        const volatile quintptr staleHandle = reinterpret_cast<quintptr>(gone);
        delete gone;

        QTest::ignoreMessage(QtWarningMsg, "CSubclass.MapHandle: Window handle isn");
        // The deleted widget's address is no longer known, so UnsubClass warns and does nothing.
        sub.UnsubClass(reinterpret_cast<QWidget *>(staleHandle));
        sub.Subclass_AddMsg(&kept, WM_HOTKEY, Before);
        CSubclass::SendMessage(&kept, WM_HOTKEY, 0, 0);
        QCOMPARE(owner.seen(true), QList<std::uint32_t>{WM_HOTKEY});
        sub.Terminate(); // nothing to undo for the destroyed window
    }

    // Release happens while the window is alive but has had no message since; the window is then
    // deleted.
    void windowDestroyedBeforeReleaseCompletes()
    {
        auto *probe = new Probe;
        Recorder owner;
        {
            CSubclass sub;
            QVERIFY(sub.Subclass_Start(probe, &owner));
            // Leaving the block destroys sub, which releases the window.
            sub.Subclass_AddMsg(probe, All, Both);
        } // released, but the window had no message since
        delete probe;

        // A new window, quite possibly at the same address, starts afresh.
        auto again = std::make_unique<Probe>();
        // Starting on a new widget has to succeed even if its address is that of the deleted one.
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(again.get(), &owner));
        sub.Subclass_AddMsg(again.get(), WM_HOTKEY, Before);
        CSubclass::SendMessage(again.get(), WM_HOTKEY, 0, 0);
        QCOMPARE(owner.seen(true), QList<std::uint32_t>{WM_HOTKEY});
    }

    // Each T asks for one leave notice, and each L sends a leave; the count is of WM_MOUSELEAVE
    // calls.
    void mouseLeaveOncePerRequest_data()
    {
        QTest::addColumn<QString>("steps"); // T: TrackMouseTracking, L: the mouse leaves
        QTest::addColumn<int>("notifications");
        QTest::newRow("not asked") << "L" << 0;
        QTest::newRow("asked once") << "TL" << 1;
        // A request covers one leave only: the second leave gives no notice.
        QTest::newRow("left twice") << "TLL" << 1;
        // Two requests before one leave still give one notice.
        QTest::newRow("asked twice, left once") << "TTL" << 1;
        // Asking again after the notice arms it once more.
        QTest::newRow("asked again after leaving") << "TLTL" << 2;
    }

    // Leave events are sent straight to the widget, without a real mouse.
    void mouseLeaveOncePerRequest()
    {
        QFETCH(QString, steps);
        QFETCH(int, notifications);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        sub.Subclass_AddMsg(&probe, All, Before);

        for (QChar step : steps) {
            if (step == u'T') {
                sub.TrackMouseTracking(&probe);
            } else {
                // A plain QEvent::Leave has no data and can live on the stack.
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(&probe, &leave);
            }
        }
        // The owner is told only for leaves that follow a request.
        QCOMPARE(owner.of(WM_MOUSELEAVE).size(), notifications);
        QCOMPARE(probe.leaves, int(steps.count(u'L'))); // the widget saw every one
    }

    // A Probe of 100x60 at (0, 0) inside a 200x200 window: (150, 150) is outside it, and (10, 10)
    // and (20, 10) are inside.
    void mouseLeavingTheWidget()
    {
        QWidget window;
        window.resize(200, 200);
        auto *probe = new Probe(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(probe, &owner));
        sub.Subclass_AddMsg(probe, WM_MOUSEMOVE, Before);
        sub.Subclass_AddMsg(probe, WM_MOUSELEAVE, Before);
        // As a hover effect does: ask for the leave on the first move inside.
        owner.react = [&](const Call &c, bool &, LRESULT &, LPARAM &) {
            // The request is made on the first move only, as the count includes the call in
            // progress.
            if (c.msg == WM_MOUSEMOVE && owner.of(WM_MOUSEMOVE).size() == 1)
                sub.TrackMouseTracking(probe);
        };

        // Enter and move inside (request made), leave (notice), come back (no new request), leave
        // again (no notice).
        QTest::mouseMove(&window, {10, 10});
        QTest::mouseMove(&window, {20, 10});
        QTest::mouseMove(&window, {150, 150});
        QTest::mouseMove(&window, {10, 10});
        QTest::mouseMove(&window, {150, 150});
        // Retried, because the leave from a real move can come in later.
        QTRY_COMPARE(owner.of(WM_MOUSELEAVE).size(), 1);
        // The widget itself saw both leaves.
        QCOMPARE(probe->leaves, 2);
    }

    // Releasing everything with Terminate or by destroying the CSubclass.
    void terminateReleasesLastStartedFirst_data()
    {
        QTest::addColumn<bool>("byDestructor");
        QTest::newRow("Terminate") << false;
        QTest::newRow("destructor") << true;
    }

    // Windows are started in the order b, a, c, and the debug lines must show them released in
    // reverse.
    void terminateReleasesLastStartedFirst()
    {
        QFETCH(bool, byDestructor);
        Probe a;
        Probe b;
        Probe c;
        a.setObjectName("a");
        b.setObjectName("b");
        c.setObjectName("c");
        Recorder owner;
        auto sub = std::make_unique<CSubclass>();
        for (Probe *p : {&b, &a, &c}) {
            QVERIFY(sub->Subclass_Start(p, &owner));
            sub->Subclass_AddMsg(p, WM_HOTKEY, Before);
        }
        {
            // Captures debug lines only around the release.
            DebugLines debug;
            if (byDestructor)
                sub.reset();
            else
                sub->Terminate();
            // Each release logs the window's objectName.
            const QStringList expected{"CSubclass.UnSubclass: c", "CSubclass.UnSubclass: a",
                                       "CSubclass.UnSubclass: b"};
            QCOMPARE(debug.lines, expected);
        }
        // After release, no message reaches the owner from any of the three windows.
        for (Probe *p : {&a, &b, &c})
            CSubclass::SendMessage(p, WM_HOTKEY, 0, 0);
        QVERIFY(owner.m_calls.isEmpty());
        // Only after Terminate does the object still exist; it then knows no window, so an add
        // warns that subclassing has not been started.
        if (sub) {
            // The window map went with Terminate.
            QTest::ignoreMessage(QtWarningMsg, "CSubclass.MapHandle: Subclassing hasn");
            sub->Subclass_AddMsg(&a, WM_HOTKEY, Before);
        }
    }

    // Whether a WM_NCPAINT before-call answered the painting.
    void paintingIsPresentedAsNcPaint_data()
    {
        QTest::addColumn<bool>("answeredBefore");
        QTest::newRow("frame over the widget's painting") << false;
        QTest::newRow("answered before the widget paints") << true;
    }

    // White background fill, blue widget painting and a red frame from the after-call make the
    // three outcomes distinguishable by pixel.
    void paintingIsPresentedAsNcPaint()
    {
        QFETCH(bool, answeredBefore);
        Probe probe;
        probe.setAutoFillBackground(true);
        QPalette palette = probe.palette();
        palette.setColor(QPalette::Window, Qt::white);
        probe.setPalette(palette);
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        sub.Subclass_AddMsg(&probe, WM_NCPAINT, Both);
        // The before-call only sets bHandled; the after-call draws a red one-pixel frame inside
        // the widget's rect, which only works while the widget is being painted.
        owner.react = [&](const Call &c, bool &bHandled, LRESULT &, LPARAM &) {
            if (c.before) {
                bHandled = answeredBefore;
                return;
            }
            QPainter painter(c.window);
            painter.setPen(Qt::red);
            painter.drawRect(c.window->rect().adjusted(0, 0, -1, -1));
        };

        // grab() renders the widget, which causes the painting that is being watched.
        const QImage image = probe.grab().toImage();

        QVERIFY(!owner.of(WM_NCPAINT).isEmpty());
        // The painting is presented with wParam 1.
        QCOMPARE(owner.of(WM_NCPAINT).at(0).wParam, WPARAM(1));
        // An answered painting skips paintEvent.
        QCOMPARE(probe.paints, answeredBefore ? 0 : 1);
        // The centre pixel (50, 30) shows the widget's blue, or the white background when it did
        // not paint.
        QCOMPARE(QColor(image.pixel(50, 30)),
                 answeredBefore ? QColor(Qt::white) : QColor(Qt::blue));
        // Corners show the red frame after the widget's painting, or white when answered before.
        QCOMPARE(QColor(image.pixel(0, 0)), answeredBefore ? QColor(Qt::white) : QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(99, 59)), answeredBefore ? QColor(Qt::white) : QColor(Qt::red));
    }

    // Each row gives a message and the Qt event fields the widget is expected to receive from
    // CallOldWndProc; answer is 1 when an event is taken and 0 when there is none.
    void callOldWndProcDeliversTheEvent_data()
    {
        QTest::addColumn<uint>("msg");
        QTest::addColumn<qulonglong>("wParam");
        QTest::addColumn<qlonglong>("lParam");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("answer");

        // lParam 0x00050004 gives the point (4, 5); MK_LBUTTON | MK_SHIFT gives the left button
        // and Shift.
        QTest::newRow("left down, shift")
            << uint(WM_LBUTTONDOWN) << qulonglong(MK_LBUTTON | MK_SHIFT) << 0x00050004ll
            << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << int(Qt::LeftButton)
            << int(Qt::ShiftModifier) << QPoint(4, 5) << 0 << 1;
        // The low word 0xFFFE gives x = -2; MK_LBUTTON stays the held button, and the released
        // right button is the changed one.
        QTest::newRow("right up, left held, ctrl")
            << uint(WM_RBUTTONUP) << qulonglong(MK_LBUTTON | MK_CONTROL) << 0x0007FFFEll
            << int(QEvent::MouseButtonRelease) << int(Qt::RightButton) << int(Qt::LeftButton)
            << int(Qt::ControlModifier) << QPoint(-2, 7) << 0 << 1;
        QTest::newRow("middle double") << uint(WM_MBUTTONDBLCLK) << qulonglong(MK_MBUTTON) << 0x0ll
                                       << int(QEvent::MouseButtonDblClick) << int(Qt::MiddleButton)
                                       << int(Qt::MiddleButton) << 0 << QPoint(0, 0) << 0 << 1;
        // A move has no changed button; MK_RBUTTON gives the held right button.
        QTest::newRow("move, right held")
            << uint(WM_MOUSEMOVE) << qulonglong(MK_RBUTTON) << 0x0001001Ell
            << int(QEvent::MouseMove) << int(Qt::NoButton) << int(Qt::RightButton) << 0
            << QPoint(30, 1) << 0 << 1;
        // The high word 0xFF88 gives a delta of -120 and the low word 4 gives Shift; lParam is the
        // screen point (300, 400), which Probe stores from the global position.
        QTest::newRow("wheel toward, shift")
            << uint(WM_MOUSEWHEEL) << 0xFF880004ull << 0x0190012Cll << int(QEvent::Wheel)
            << int(Qt::NoButton) << 0 << int(Qt::ShiftModifier) << QPoint(300, 400) << -120 << 1;
        // The low word 90 is the width and the high word 30 the height, stored by Probe as
        // QPoint(90, 30).
        QTest::newRow("size") << uint(WM_SIZE) << 0ull << 0x001E005All << int(QEvent::Resize) << 0
                              << 0 << 0 << QPoint(90, 30) << 0 << 1;
        // x = 12 low and 0xFFFC = -4 high give the position (12, -4).
        QTest::newRow("move") << uint(WM_MOVE) << 0ull << 0xFFFC000Cll << int(QEvent::Move) << 0
                              << 0 << 0 << QPoint(12, -4) << 0 << 1;
        // Becomes a leave event with no data.
        QTest::newRow("mouse leave") << uint(WM_MOUSELEAVE) << 0ull << 0ll << int(QEvent::Leave)
                                     << 0 << 0 << 0 << QPoint() << 0 << 1;
        // No Qt event exists for these, so the widget sees nothing and the answer is 0.
        QTest::newRow("draw item") << uint(WM_DRAWITEM) << 0ull << 0ll << int(QEvent::None) << 0
                                   << 0 << 0 << QPoint() << 0 << 0;
        QTest::newRow("hot key") << uint(WM_HOTKEY) << 1ull << 0ll << int(QEvent::None) << 0 << 0
                                 << 0 << QPoint() << 0 << 0;
    }

    // CallOldWndProc builds the event from the message and delivers it to the widget, past this
    // CSubclass's own owner.
    void callOldWndProcDeliversTheEvent()
    {
        QFETCH(uint, msg);
        QFETCH(qulonglong, wParam);
        QFETCH(qlonglong, lParam);
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        QFETCH(QPoint, point);
        QFETCH(int, delta);
        QFETCH(int, answer);
        Probe probe;
        Recorder owner;
        CSubclass sub;
        QVERIFY(sub.Subclass_Start(&probe, &owner));
        sub.Subclass_AddMsg(&probe, All, Both);
        // Reset so that only an event delivered by this call can set it.
        probe.lastType = QEvent::None;

        // This owner has every message in both phases, yet must get no call.
        const LRESULT result = sub.CallOldWndProc(&probe, msg, wParam, lParam);

        QCOMPARE(result, LRESULT(answer));
        QVERIFY(owner.of(msg).isEmpty()); // straight to the window, past this owner
        QCOMPARE(int(probe.lastType), type);
        // Leave and no-event rows have no point or buttons to compare.
        if (type == QEvent::None || type == QEvent::Leave)
            return;
        QCOMPARE(probe.lastPoint, point);
        // Move and resize carry only a point.
        if (type == QEvent::Move || type == QEvent::Resize)
            return;
        QCOMPARE(int(probe.lastButton), button);
        QCOMPARE(probe.lastButtons.toInt(), buttons);
        QCOMPARE(probe.lastModifiers.toInt(), modifiers);
        QCOMPARE(probe.lastDelta, delta);
    }

    // CallOldWndProc of the later watcher goes on to the earlier one, which gets both phases;
    // CallOldWndProc of the earlier watcher goes straight to the widget.
    void callOldWndProcPassesEarlierWatchers()
    {
        Probe probe;
        Recorder earlier;
        Recorder later;
        CSubclass subEarlier;
        CSubclass subLater;
        QVERIFY(subEarlier.Subclass_Start(&probe, &earlier));
        QVERIFY(subLater.Subclass_Start(&probe, &later));
        subEarlier.Subclass_AddMsg(&probe, WM_HOTKEY, Both);
        subLater.Subclass_AddMsg(&probe, WM_HOTKEY, Both);

        subLater.CallOldWndProc(&probe, WM_HOTKEY, 0, 0);
        QCOMPARE(earlier.seen(true), QList<std::uint32_t>{WM_HOTKEY});
        QCOMPARE(earlier.seen(false), QList<std::uint32_t>{WM_HOTKEY});
        QVERIFY(later.m_calls.isEmpty());

        // Goes to the widget only, so the count of the earlier watcher rises only by the two calls
        // above.
        subEarlier.CallOldWndProc(&probe, WM_HOTKEY, 0, 0);
        QCOMPARE(earlier.m_calls.size(), 2);
        QVERIFY(later.m_calls.isEmpty());
    }

    // With no watcher, SendMessage still turns the message into an event for the widget; a null
    // widget returns 0.
    void sendMessageToUnwatchedWindow()
    {
        Probe probe;
        // The press is taken by QWidget::event, so the answer is 1 and the widget counts the
        // press.
        QCOMPARE(CSubclass::SendMessage(&probe, WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(1, 1)),
                 LRESULT(1));
        QCOMPARE(probe.presses, 1);
        // No event exists for WM_DRAWITEM, so 0.
        QCOMPARE(CSubclass::SendMessage(&probe, WM_DRAWITEM, 0, 0), LRESULT(0));
        QCOMPARE(CSubclass::SendMessage(nullptr, WM_LBUTTONDOWN, 0, 0), LRESULT(0));
    }
};

// Creates the application that the widget cases need and runs every private slot.
QTEST_MAIN(TestCSubclass)
#include "tst_csubclass.moc"
