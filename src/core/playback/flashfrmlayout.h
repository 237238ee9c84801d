#pragma once

#include <QPoint>
#include <QRect>

// Geometry of the player window's parts for a window of the given size, in
// twips (15 a pixel), as the resize step places them.
struct FlashFrmLayout
{
    QRect HeadrImg, FootImg, GameXX, GamejsLab, Picture1, WEbZhe, Flash1;
    QRect Line1, Line2, Line3, Line4; // inside GameXX; lines as zero-width rectangles
    QPoint lblMsg;

    static FlashFrmLayout forSize(int widthTwips, int heightTwips);
};
