#pragma once

#include "resourcerecords.h"
#include "singleform.h"
#include "sleeptimer.h"

#include <QList>
#include <QWidget>

#include <chrono>

class QAction;
class QMenu;

// The menu window: never shown, it owns the program's pop-up menus and the
// commands behind them, and is the selection record of the lists (its Gm
// fields).
class MuenFrm : public QWidget, public SingleForm<MuenFrm>, public SelectionRecord
{
    Q_OBJECT

public:
    // `minute`: how long a minute of the sleep timer lasts (a test makes it short).
    explicit MuenFrm(QWidget *parent = nullptr,
                     std::chrono::milliseconds minute = std::chrono::minutes(1));
    ~MuenFrm() override;

    // --- menus ---
    QMenu *GameListMuen = nullptr; // "列表右键菜单", over the resource list List2
    QMenu *ScListMuen = nullptr;   // "收藏列表右键菜单", over the favourites List4
    QMenu *SbListMuen = nullptr;   // "随便听听", over the random list ListSB
    QMenu *SzLan = nullptr;        // "设置栏", under the main window's XlMune button
    QMenu *TP = nullptr;           // "托盘选项", the tray icon's menu
    QMenu *DsTz = nullptr;         // "定时停止", the sleep timer, in TP

    // GameListMuen items
    QAction *BeginGame = nullptr;
    QAction *Tjsc = nullptr;
    QAction *Ckjs = nullptr;
    QAction *FxGame = nullptr;
    // ScListMuen items
    QAction *BeginGamerSC = nullptr;
    QAction *DelSc = nullptr;
    QAction *DelScList = nullptr;
    QAction *ckscjs = nullptr;
    // SbListMuen items
    QAction *BeginGamerSB = nullptr;
    QAction *TjscSB = nullptr;
    QAction *FxSbPlGame = nullptr;
    QAction *CzLbSB = nullptr;
    QAction *CkJSSB = nullptr;
    // SzLan items
    QAction *Jrzy = nullptr;
    QAction *GyQuendaBeta = nullptr;
    QAction *shezhi1 = nullptr;
    QAction *JcUpdate = nullptr;
    QAction *OverQuenda = nullptr;
    // TP items
    QAction *FrmQcShow = nullptr;
    QAction *Window1 = nullptr;
    QAction *UnloadEndFrm = nullptr;
    // DsTz items: the movie pauses after 15, 30 or 60 minutes; or never.
    QAction *DsTz15 = nullptr;
    QAction *DsTz30 = nullptr;
    QAction *DsTz60 = nullptr;
    QAction *DsTzQx = nullptr;

    // The menus above, by object name; null for another name.
    QMenu *menuNamed(const QString &objectName) const;

    // --- commands ---
    void BeginGame_Click();
    void Tjsc_Click();
    void Ckjs_Click();
    void FxGame_Click();
    void BeginGamerSC_Click();
    void DelSc_Click();
    void DelScList_Click();
    void ckscjs_Click();
    void BeginGamerSB_Click();
    void TjscSB_Click();
    void FxSbPlGame_Click();
    void CzLbSB_Click();
    void CkJSSB_Click();
    void Jrzy_Click();
    void GyQuendaBeta_Click();
    void shezhi1_Click();
    void JcUpdate_Click();
    void OverQuenda_Click();
    void FrmQcShow_Click();
    void Window1_Click();
    void UnloadEndFrm_Click();
    void DsTz15_Click();
    void DsTz30_Click();
    void DsTz60_Click();
    void DsTzQx_Click();

    // The sleep timer the DsTz items set.
    SleepTimer *sleepTimer() const { return m_sleepTimer; }

private:
    QMenu *addMenu(const QString &objectName, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &objectName, const QString &caption,
                     void (MuenFrm::*command)());
    void addSeparator(QMenu *menu, const QString &objectName);
    // Sets the sleep timer (0: cancels it), the item of its minutes checked.
    void setSleep(int minutes);
    void sleepRanOut();
    void showDetails();
    void shareSelection();

    QList<QMenu *> m_menus; // top-level windows of their own, deleted with this form
    SleepTimer *m_sleepTimer = nullptr;
};
