/*
 * Drives a ButtonEx with mouse, keyboard and accessibility input and checks three results: the
 * OnMouseDown, Click and OnMouseUp signals it raises, the look number it reports, and the picture
 * it actually paints. The rows expect the four looks to match the four pictures by index: 0 at
 * rest, 1 hovered, 2 pressed, 3 disabled. Fixture builds a window, records each signal with the
 * look at that moment, and replays Step lists as QTest input. shownPicture renders the button and
 * tells which solid-coloured picture it painted. When run offscreen, main adds a second screen at
 * twice the pixel ratio.
 */
#include "buttonex.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One piece of mouse input, as a user makes it.
struct Step
{
    // Press, Release and DoubleClick act on the button at pos, and Move hovers at pos. Leave has
    // no position because run moves onto the neighbour widget instead.
    enum Kind
    {
        Press,
        Release,
        DoubleClick,
        Move,
        Leave
    };
    Kind kind = Move;
    Qt::MouseButton button = Qt::NoButton;
    QPoint pos;
    Qt::KeyboardModifiers modifiers;
};
using Steps = QList<Step>;

// These factories only fill in a Step; nothing happens to the button until Fixture::run replays
// it.
Step press(Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers modifiers = {})
{
    return {Step::Press, button, pos, modifiers};
}
Step release(Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers modifiers = {})
{
    return {Step::Release, button, pos, modifiers};
}
Step doubleClick(Qt::MouseButton button, QPoint pos)
{
    return {Step::DoubleClick, button, pos, {}};
}
Step move(QPoint pos)
{
    return {Step::Move, Qt::NoButton, pos, {}};
}
// The mouse moves on to the neighbouring widget.
Step leave()
{
    return {Step::Leave, Qt::NoButton, {}, {}};
}

// Most rows press at kInside, so its coordinates show up as "5 6" in the recorded event strings.
const QPoint kInside(5, 6);
const QSize kButtonSize(24, 24);

// Picture1 to Picture4 of the fixture, told apart by colour.
const QColor kPictureColours[4] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 60, 200),
                                   QColor(128, 128, 128)};
// What shows where the button paints nothing.
const QColor kBackdrop(255, 0, 255);

// Every pixel has one colour, so shownPicture can recognise the picture by colour alone.
QIcon solidPicture(const QColor &colour, QSize size = kButtonSize)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// False when the file cannot be opened or fewer bytes were written than given.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A 24 by 24 SVG filled with the colour's name, so loadPictures can be checked against the same
// colours as the solid icons.
QByteArray solidSvg(const QColor &colour)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                             "<rect width=\"24\" height=\"24\" fill=\"") +
           colour.name().toLatin1() + QByteArrayLiteral("\"/></svg>");
}

// Which picture the button shows: its index 0 to 3, -1 when it paints
// nothing, -2 when the image is none of them.
int shownPicture(ButtonEx &button)
{
    // The image is filled with kBackdrop first and rendered with no render flags, so any pixel the
    // button does not paint keeps the backdrop colour.
    QImage image(button.size(), QImage::Format_RGB32);
    image.fill(kBackdrop);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // True only when every pixel equals the colour. A single other pixel, such as caption ink or a
    // mix of two pictures, leads to -2.
    const auto uniformly = [&image](const QColor &colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != colour)
                    return false;
        return true;
    };
    if (uniformly(kBackdrop))
        return -1;
    // Checked in index order; the four colours all differ, so at most one can match.
    for (int i = 0; i < 4; ++i)
        if (uniformly(kPictureColours[i]))
            return i;
    return -2;
}

// A window with the button and a neighbour to move the mouse on to. The
// button's events are recorded with the look at the moment they are raised.
class Fixture
{
public:
    // The window is placed 60 pixels in from the chosen screen's top-left corner so that it opens
    // on that screen, which the pixel-ratio test relies on.
    explicit Fixture(QScreen *screen = QGuiApplication::primaryScreen())
    {
        m_window.setScreen(screen);
        m_window.setGeometry(QRect(screen->geometry().topLeft() + QPoint(60, 60), QSize(200, 80)));
        button = new ButtonEx(&m_window);
        button->setObjectName(QStringLiteral("Guanbi"));
        button->setGeometry(QRect(QPoint(10, 10), kButtonSize));
        // Pictures 1 to 4 get colours 0 to 3, so the index shownPicture returns is the look the
        // button is expected to be in.
        button->setPictures(solidPicture(kPictureColours[0]), solidPicture(kPictureColours[1]),
                            solidPicture(kPictureColours[2]), solidPicture(kPictureColours[3]));
        // Leave steps move the mouse here, to (30, 30) inside it, which is well clear of the
        // button's area.
        neighbour = new QWidget(&m_window);
        neighbour->setGeometry(100, 10, 60, 60);

        // Each slot reads button->look() when it runs, so the string holds the look at the moment
        // the signal was raised, not after the whole input. The fields are mouse button, shift
        // state, x and y. The rows expect 1, 2 and 4 for left, right and middle; shift plus ctrl
        // gives 3 and alt gives 4.
        QObject::connect(button, &ButtonEx::OnMouseDown, &m_recorder,
                         [this](short b, short s, float x, float y) {
                             events << QStringLiteral("down %1 %2 %3 %4 look %5")
                                           .arg(b)
                                           .arg(s)
                                           .arg(x)
                                           .arg(y)
                                           .arg(button->look());
                         });
        // Click has no arguments, so its record shows only the look. After a mouse click the rows
        // expect the hover look 1.
        QObject::connect(button, &ButtonEx::Click, &m_recorder,
                         [this] { events << QStringLiteral("click look %1").arg(button->look()); });
        QObject::connect(button, &ButtonEx::OnMouseUp, &m_recorder,
                         [this](short b, short s, float x, float y) {
                             events << QStringLiteral("up %1 %2 %3 %4 look %5")
                                           .arg(b)
                                           .arg(s)
                                           .arg(x)
                                           .arg(y)
                                           .arg(button->look());
                         });
    }

    ~Fixture()
    {
        // The test library remembers held buttons across tests.
        QObject::disconnect(button, nullptr, &m_recorder, nullptr);
        // Every button that run left held, as tracked in m_held, is released at kInside. The
        // disconnect above keeps these cleanup releases out of events.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (m_held & b)
                QTest::mouseRelease(button, b, {}, kInside);
    }

    bool show()
    {
        // Returns false when the window was not exposed; callers turn that into a failed QVERIFY.
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            return false;
        // Park the cursor off the window, so the first move into it is a move.
        QCursor::setPos(m_window.screen(), m_window.screen()->geometry().topLeft() + QPoint(5, 5));
        // Handles the events from parking the cursor now, so they do not mix with the first Step's
        // input.
        QCoreApplication::processEvents();
        return true;
    }

    QWidget &window() { return m_window; }

    // Replays the steps in order through QTest. m_held tracks which buttons are down so that the
    // destructor can release them.
    void run(const Steps &steps)
    {
        for (const Step &step : steps) {
            switch (step.kind) {
            case Step::Press:
                QTest::mousePress(button, step.button, step.modifiers, step.pos);
                m_held |= step.button;
                break;
            case Step::Release:
                QTest::mouseRelease(button, step.button, step.modifiers, step.pos);
                m_held &= ~Qt::MouseButtons(step.button);
                break;
            // A double click counts as a press in m_held, because the rows either follow it with a
            // release or leave it held.
            case Step::DoubleClick:
                QTest::mouseDClick(button, step.button, step.modifiers, step.pos);
                m_held |= step.button;
                break;
            case Step::Move:
                QTest::mouseMove(button, step.pos);
                break;
            case Step::Leave:
                // Leave moves onto the neighbour rather than off the window, so the button sees
                // the cursor go to another widget of the same window.
                QTest::mouseMove(neighbour, QPoint(30, 30));
                break;
            }
        }
    }

    ButtonEx *button = nullptr;
    QWidget *neighbour = nullptr;
    QStringList events;

private:
    QWidget m_window;
    QObject m_recorder; // context of the recording connections
    // The buttons pressed by run and not yet released. It starts empty.
    Qt::MouseButtons m_held;
};

} // namespace

// Lets a Steps list be used as a QTest data column.
Q_DECLARE_METATYPE(Steps)

class TestButtonEx : public QObject
{
    Q_OBJECT

private slots:
    // The columns are the input, the signal records expected from it, and the look expected at the
    // end.
    void mouseInput_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("look");

        // In a left click, down is recorded in the pressed look 2. Click and then up follow, both
        // in hover look 1, because the pointer is still over the button. Click always comes before
        // OnMouseUp.
        const QStringList leftClick{QStringLiteral("down 1 0 5 6 look 2"),
                                    QStringLiteral("click look 1"),
                                    QStringLiteral("up 1 0 5 6 look 1")};
        QTest::newRow("left click")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, kInside)} << leftClick
            << 1;
        // Releasing outside the button cancels the click: only down and up are recorded, and the
        // look falls to 0.
        QTest::newRow("left released to the right")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, {40, 6})}
            << QStringList{"down 1 0 5 6 look 2", "up 1 0 40 6 look 0"} << 0;
        QTest::newRow("left released above")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, {5, -1})}
            << QStringList{"down 1 0 5 6 look 2", "up 1 0 5 -1 look 0"} << 0;
        // The hit test reaches one pixel past the 24 by 24 rectangle. A release at (24, 24) still
        // clicks; one at (25, 24) does not.
        QTest::newRow("left released just past the corner")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, {25, 24})}
            << QStringList{"down 1 0 5 6 look 2", "up 1 0 25 24 look 0"} << 0;
        QTest::newRow("left released on the far corner")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, {24, 24})}
            << QStringList{"down 1 0 5 6 look 2", "click look 1", "up 1 0 24 24 look 1"} << 1;
        // Right and middle buttons never show the pressed look and never raise Click. They still
        // record down and up, and the look ends as hover.
        QTest::newRow("right click")
            << Steps{press(Qt::RightButton, kInside), release(Qt::RightButton, kInside)}
            << QStringList{"down 2 0 5 6 look 0", "up 2 0 5 6 look 1"} << 1;
        const auto shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
        // Shift plus ctrl is reported as shift state 3. In the alt row below it is 4, and alt does
        // not stop the left click.
        QTest::newRow("middle click with shift and ctrl")
            << Steps{press(Qt::MiddleButton, kInside, shiftCtrl),
                     release(Qt::MiddleButton, kInside, shiftCtrl)}
            << QStringList{"down 4 3 5 6 look 0", "up 4 3 5 6 look 1"} << 1;
        QTest::newRow("left click with alt")
            << Steps{press(Qt::LeftButton, kInside, Qt::AltModifier),
                     release(Qt::LeftButton, kInside, Qt::AltModifier)}
            << QStringList{"down 1 4 5 6 look 2", "click look 1", "up 1 4 5 6 look 1"} << 1;
        // mouseDClick delivers the second press as a double-click event. That press records no
        // down, but its release clicks again and records up, giving two Clicks in all.
        QTest::newRow("double click clicks twice")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, kInside),
                     doubleClick(Qt::LeftButton, kInside), release(Qt::LeftButton, kInside)}
            << leftClick + QStringList{"click look 1", "up 1 0 5 6 look 1"} << 1;
        // Held after the double-click press, the button shows pressed look 2 and has recorded
        // nothing new.
        QTest::newRow("second press of a double click")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, kInside),
                     doubleClick(Qt::LeftButton, kInside)}
            << leftClick << 2;
        // For the right button, the second release records a second up, again with no matching
        // down.
        QTest::newRow("right double click")
            << Steps{press(Qt::RightButton, kInside), release(Qt::RightButton, kInside),
                     doubleClick(Qt::RightButton, kInside), release(Qt::RightButton, kInside)}
            << QStringList{"down 2 0 5 6 look 0", "up 2 0 5 6 look 1", "up 2 0 5 6 look 1"} << 1;
        // Hovering alone changes the look to 1 without raising any signal. Moving while the left
        // button is held inside also ends in look 1.
        QTest::newRow("hover") << Steps{move(kInside)} << QStringList() << 1;
        QTest::newRow("moving while held") << Steps{press(Qt::LeftButton, kInside), move({7, 8})}
                                           << QStringList{"down 1 0 5 6 look 2"} << 1;
        // Leaving restores look 0, also after a click, and coming back in restores 1. The last row
        // checks this over two round trips.
        QTest::newRow("leave after hover") << Steps{move(kInside), leave()} << QStringList() << 0;
        QTest::newRow("click, then leave") << Steps{move(kInside), press(Qt::LeftButton, kInside),
                                                    release(Qt::LeftButton, kInside), leave()}
                                           << leftClick << 0;
        QTest::newRow("back in after leaving")
            << Steps{move(kInside), leave(), move({6, 6})} << QStringList() << 1;
        QTest::newRow("out and in twice")
            << Steps{move(kInside), leave(), move({6, 6}), leave()} << QStringList() << 0;
    }

    // Each row is checked three ways: the recorded signals, look(), and the picture actually
    // painted.
    void mouseInput()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, events);
        QFETCH(int, look);
        Fixture f;
        QVERIFY(f.show());
        f.run(steps);
        QCOMPARE(f.events, events);
        QCOMPARE(f.button->look(), look);
        QCOMPARE(shownPicture(*f.button), look);
    }

    void valueShowsThePressedPicture_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::newRow("at rest") << Steps{};
        QTest::newRow("hover") << Steps{move(kInside)};
        QTest::newRow("leave") << Steps{move(kInside), leave()};
        QTest::newRow("left click")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, kInside)};
        QTest::newRow("left released outside")
            << Steps{press(Qt::LeftButton, kInside), release(Qt::LeftButton, {40, 6})};
    }

    // While Value is true, the pressed picture 2 shows whatever the mouse did, and no input clears
    // Value. After setValue(false), the picture follows look() again.
    void valueShowsThePressedPicture()
    {
        QFETCH(Steps, steps);
        Fixture f;
        QVERIFY(f.show());
        f.button->setValue(true);
        f.run(steps);
        QVERIFY(f.button->Value());
        QCOMPARE(shownPicture(*f.button), 2);
        f.button->setValue(false);
        QCOMPARE(shownPicture(*f.button), f.button->look());
    }

    // afterEnabling is the picture shown after setEnabled(true): 2 when Value holds the button
    // down, otherwise 0.
    void enabledChoosesThePicture_data()
    {
        QTest::addColumn<Steps>("before");
        QTest::addColumn<bool>("value");
        QTest::addColumn<Steps>("whileDisabled");
        QTest::addColumn<int>("afterEnabling");
        QTest::newRow("at rest") << Steps{} << false << Steps{} << 0;
        QTest::newRow("hovered, left while disabled")
            << Steps{move(kInside)} << false << Steps{leave()} << 0;
        QTest::newRow("held by Value") << Steps{} << true << Steps{} << 2;
    }

    // Disabling forces look 3 and its picture, whatever hover or Value said before. Re-enabling
    // resets look to 0, even when the mouse left while the button was disabled, but Value still
    // shows picture 2.
    void enabledChoosesThePicture()
    {
        QFETCH(Steps, before);
        QFETCH(bool, value);
        QFETCH(Steps, whileDisabled);
        QFETCH(int, afterEnabling);
        Fixture f;
        QVERIFY(f.show());
        f.run(before);
        f.button->setValue(value);
        f.button->setEnabled(false);
        f.run(whileDisabled);
        QCOMPARE(f.button->look(), 3);
        QCOMPARE(shownPicture(*f.button), 3);
        f.button->setEnabled(true);
        QCOMPARE(f.button->look(), 0);
        QCOMPARE(shownPicture(*f.button), afterEnabling);
    }

    // With Picture2, the hover picture, cleared, the hovered button paints nothing (-1) while
    // look() still says 1. Leaving brings back picture 0.
    void emptyPicturePaintsNothing()
    {
        Fixture f;
        QVERIFY(f.show());
        f.button->setPicture2(QIcon());
        f.run({move(kInside)});
        QCOMPARE(f.button->look(), 1);
        QCOMPARE(shownPicture(*f.button), -1);
        f.run({leave()});
        QCOMPARE(shownPicture(*f.button), 0);
    }

    // loadPictures takes a path prefix and reads the looks from prefix-normal, -hover, -pressed
    // and -disabled .svg, in that order of look.
    void loadPicturesTakesTheFourLooksInOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList suffixes{"-normal.svg", "-hover.svg", "-pressed.svg", "-disabled.svg"};
        for (int i = 0; i < 4; ++i)
            QVERIFY(writeFile(dir.filePath("tab" + suffixes[i]), solidSvg(kPictureColours[i])));
        Fixture f;
        QVERIFY(f.show());
        f.button->loadPictures(dir.filePath("tab"));
        QCOMPARE(shownPicture(*f.button), 0);
        f.run({move(kInside)});
        QCOMPARE(shownPicture(*f.button), 1);
        f.run({press(Qt::LeftButton, kInside)});
        QCOMPARE(shownPicture(*f.button), 2);
        // The press is released first, so the last check sees only the disabled look.
        f.run({release(Qt::LeftButton, kInside)});
        f.button->setEnabled(false);
        QCOMPARE(shownPicture(*f.button), 3);

        // A missing file leaves its look empty, and says so.
        QVERIFY(QFile::remove(dir.filePath("tab-disabled.svg")));
        // QTest fails the test if the expected warning naming the file is not printed. The button
        // is still disabled, so the emptied disabled look paints nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no picture.*tab-disabled\\.svg"));
        f.button->loadPictures(dir.filePath("tab"));
        QCOMPARE(shownPicture(*f.button), -1);
    }

    // The row values index QGuiApplication::screens(), which main sets to 1x and 2x on the
    // offscreen platform.
    void picturesAreSharpAtEveryPixelRatio_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("1x") << 0;
        QTest::newRow("2x") << 1;
    }

    void picturesAreSharpAtEveryPixelRatio()
    {
        QFETCH(int, screen);
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screen >= screens.size())
            QSKIP("this platform has a single screen");
        // The second row is skipped when its screen has the same ratio as the first, because it
        // would only repeat the first row.
        const qreal ratio = screens[screen]->devicePixelRatio();
        if (screen > 0 && ratio == screens[0]->devicePixelRatio())
            QSKIP("the second screen has the first one's pixel ratio");

        // Black up to x = 12.5, white beyond: at 2x the edge falls between
        // two device pixels; a 1x bitmap stretched would blur it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("edge.svg");
        QVERIFY(writeFile(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" "
                                "height=\"24\"><rect width=\"24\" height=\"24\" fill=\"#fff\"/>"
                                "<rect width=\"12.5\" height=\"24\" fill=\"#000\"/></svg>"));
        Fixture f(screens[screen]);
        QVERIFY(f.show());
        f.button->setPicture1(QIcon(file));
        const QImage image = f.button->grab().toImage();
        // grab() returns device pixels, so the 24-pixel button gives a 48 by 48 image at ratio 2.
        QCOMPARE(image.size(), kButtonSize * ratio);
        // Device column x covers logical x/ratio to (x+1)/ratio, and only columns wholly on one
        // side of 12.5 are checked. At 2x, column 24 spans 12 to 12.5 and must be black, and
        // column 25 spans 12.5 to 13 and must be white. At 1x, column 12 straddles the edge and is
        // not checked.
        for (int x = 0; x < image.width(); ++x) {
            const qreal left = x / ratio;
            const qreal right = (x + 1) / ratio;
            const int grey = qGray(image.pixel(x, image.height() / 2));
            if (right <= 12.5)
                QVERIFY2(grey == 0, qPrintable(QStringLiteral("column %1: %2").arg(x).arg(grey)));
            else if (left >= 12.5)
                QVERIFY2(grey == 255, qPrintable(QStringLiteral("column %1: %2").arg(x).arg(grey)));
        }
    }

    void captionIsCentredInTheContents_data()
    {
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("whole button") << QMargins();
        QTest::newRow("right of a glyph") << QMargins(28, 0, 0, 0);
    }

    // No window is shown; render paints the widget directly, so the result depends only on the
    // layout and the caption font.
    void captionIsCentredInTheContents()
    {
        QFETCH(QMargins, margins);
        ButtonEx button;
        button.resize(140, 28);
        // A white picture the size of the button makes every non-white pixel caption ink.
        button.setPicture1(solidPicture(Qt::white, button.size()));
        button.setContentsMargins(margins);
        button.setCaption(QStringLiteral("访问主页"));
        QImage image(button.size(), QImage::Format_RGB32);
        button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());

        // ink grows into the bounding box of all non-white pixels.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        // With margins (28, 0, 0, 0) the contents run from x 28 to 139. The caption must stay
        // inside them and centre on them, within 2 pixels across and 3 down.
        QVERIFY(button.contentsRect().contains(ink));
        const QPoint offCentre = ink.center() - button.contentsRect().center();
        QVERIFY2(qAbs(offCentre.x()) <= 2, qPrintable(QString::number(offCentre.x())));
        QVERIFY2(qAbs(offCentre.y()) <= 3, qPrintable(QString::number(offCentre.y())));
    }

    void accessiblePushButton_data()
    {
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("clicks");
        QTest::newRow("named by its window") << "关闭" << QString() << true << "关闭" << 1;
        QTest::newRow("named by its caption") << QString() << "我的收藏" << true << "我的收藏" << 1;
        QTest::newRow("disabled") << "关闭" << QString() << false << "关闭" << 0;
    }

    // The Fixture is never shown here; the accessible interface is queried on the unshown button.
    void accessiblePushButton()
    {
        QFETCH(QString, accessibleName);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(QString, name);
        QFETCH(int, clicks);
        Fixture f;
        f.button->setAccessibleName(accessibleName);
        f.button->setCaption(caption);
        f.button->setEnabled(enabled);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(f.button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->state().disabled, !enabled);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The click comes once the press has returned: it may show a message box.
        QVERIFY(f.events.isEmpty());
        // Delivering the queued meta-calls raises the Click. An enabled button that was never
        // hovered clicks in look 0. A disabled one raises nothing, so the expected list has zero
        // entries.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(f.events,
                 QStringList(clicks, QStringLiteral("click look %1").arg(enabled ? 0 : 3)));
    }

    // lookWhileDown is the look between key press and release; only Space shows the pressed look.
    void keysClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("lookWhileDown");
        QTest::addColumn<int>("clicks");
        QTest::newRow("space") << int(Qt::Key_Space) << 2 << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 0 << 1;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << 0;
    }

    // Space, Return and Enter each click once by the time the key is released, in look 0 because
    // the mouse never entered. Escape and letters do nothing, and the look is 0 afterwards in
    // every row.
    void keysClick()
    {
        QFETCH(int, key);
        QFETCH(int, lookWhileDown);
        QFETCH(int, clicks);
        Fixture f;
        QVERIFY(f.show());
        QTest::keyPress(f.button, Qt::Key(key));
        QCOMPARE(f.button->look(), lookWhileDown);
        QTest::keyRelease(f.button, Qt::Key(key));
        QCOMPARE(f.events, QStringList(clicks, QStringLiteral("click look 0")));
        QCOMPARE(f.button->look(), 0);
    }

    // A mouse click on the button must leave focus in the line edit, yet Tab from the line edit
    // must reach the button.
    void tabReachesItAndTheMouseLeavesFocusAlone()
    {
        Fixture f;
        auto *search = new QLineEdit(&f.window());
        search->setGeometry(40, 10, 50, 24);
        // Puts the button directly after the line edit in the tab chain.
        QWidget::setTabOrder(search, f.button);
        QVERIFY(f.show());
        // hasFocus is only true in the active window, so activation is awaited before focus is
        // set.
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        search->setFocus();
        f.run({press(Qt::LeftButton, kInside), release(Qt::LeftButton, kInside)});
        QVERIFY(search->hasFocus());
        QTest::keyClick(search, Qt::Key_Tab);
        QVERIFY(f.button->hasFocus());
    }
};

// Runs with two screens, at 1x and 2x, when on the offscreen platform, so
// the pictures are checked at both pixel ratios.
int main(int argc, char *argv[])
{
    // configDir lives until main returns, so the screens file exists for the whole run.
    QTemporaryDir configDir;
    // The variable has to be set before QApplication is constructed, because the platform is
    // loaded then. If the file cannot be written, the test runs on the default single screen and
    // the 2x row skips.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString config = configDir.filePath("screens.json");
        const QByteArray screens = R"({"screens": [
            {"name": "one", "x": 0, "y": 0, "width": 800, "height": 600, "dpr": 1},
            {"name": "two", "x": 800, "y": 0, "width": 800, "height": 600, "dpr": 2}]})";
        if (writeFile(config, screens))
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestButtonEx test;
    // Lets QFINDTESTDATA resolve paths relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_buttonex.moc"
