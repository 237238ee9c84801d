#pragma once

#include "singleform.h"

#include <QColor>
#include <QMap>
#include <QWidget>

class LinkLabels;
class QFrame;
class QLabel;
class QPushButton;

// The about window "关于Aurilo": the product's name and version, the site's
// address as a link to its home page, the server's host and a notice.
// Created hidden on first use; closing it, by its close box, "确定" or Esc,
// only hides it, and it is shown again as it was.
class GyQuenda : public QWidget, public SingleForm<GyQuenda>
{
    Q_OBJECT

public:
    explicit GyQuenda(QWidget *parent = nullptr);
    ~GyQuenda() override;

    // The links' colours: orange under the mouse or with the focus, blue
    // otherwise.
    static inline const QColor kLinkHover{255, 101, 1};
    static inline const QColor kLinkNormal{31, 79, 148};

    // --- handlers ---
    void Form_Load();
    // Opens the site's home page, whichever element was clicked.
    void Label2_Click(int Index);
    void Label2_MouseMove(int Index);
    // The mouse left a link, for another control, the window's background or
    // another window.
    void Label2_MouseLeave();
    void 确定_Click();

    // Shows the window modeless, in front.
    void showModeless();

    // --- controls ---
    QLabel *HeadrImges = nullptr;
    QLabel *Label1 = nullptr; // product name and version
    // The control array by index: (1) the home page's address, (2) "官方网站".
    QMap<int, QLabel *> Label2;
    QLabel *Label3 = nullptr; // the content server's host
    QLabel *Label4 = nullptr; // the notice
    QFrame *Line1 = nullptr;
    QPushButton *确定 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    // The link under the mouse (an index of Label2, or 0 for none) and the
    // one with the focus show in the hover colour, the others in the normal.
    void showHovered(int Index);

    LinkLabels *m_links = nullptr; // the events of Label2
};
