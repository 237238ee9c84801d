#pragma once

#include "formclicksj.h"
#include "singleform.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class BrowserHost;
class ButtonEx;
class QLabel;
class QTimer;

// The pop-up advertisement: a small window at the bottom right of the screen
// that shows one of the site's pages, slides in from below the screen, stays
// above the other windows without taking the keyboard from the listener's
// work and closes itself after a while. Closing it unloads it; the next
// reference builds it anew.
class ADFrm : public QWidget, public SingleForm<ADFrm>
{
    Q_OBJECT

public:
    explicit ADFrm(QWidget *parent = nullptr);
    ~ADFrm() override;

    static constexpr QSize kWindowSize{300, 250};
    // Pixels the window rises every tick of the slide-in: the old 50 twips
    // at 15 twips a pixel, rounded down.
    static constexpr int kSlideStep = 3;
    static constexpr int kSlideIntervalMs = 10;
    // How long the window stays once loaded.
    static constexpr int kLifetimeMs = 10000;

    // Where the window slides, on a screen and its work area (the part the
    // desktop's panels leave free), both in global pixels. It keeps to the
    // screen's right edge and rises from just below the screen's bottom
    // until its own bottom lies on the work area's.
    struct Slide
    {
        QPoint start;
        QPoint end;
        int step = kSlideStep;

        // The position one tick after `current`; the end once it is reached.
        QPoint next(const QPoint &current) const;
        bool finished(const QPoint &current) const { return current.y() <= end.y(); }
    };
    static Slide slideFor(const QRect &screen, const QRect &workArea, const QSize &window);

    // Shows the window without activating it.
    void showModeless();

    // --- handlers ---
    void Form_Load();
    void Form_MouseDown(int Button, int Shift, int X, int Y);
    void Timer1_Timer();
    void Timer3_Timer();
    void ADEND_Click();

    // --- controls ---
    QLabel *Picture1 = nullptr;
    BrowserHost *TOPAD1 = nullptr;
    ButtonEx *ADEND = nullptr;
    QTimer *Timer1 = nullptr; // the slide-in
    QTimer *Timer3 = nullptr; // the lifetime

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    // The slide for the screen the window is on now.
    Slide currentSlide() const;

    FormClickSj::BackgroundDrag m_drag;
};
