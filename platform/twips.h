#pragma once
#include <QRect>
#include <QSize>

// Window layouts are given in twips; 15 twips are one pixel.
inline constexpr int Twips(int twips) { return twips / 15; }
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

class QWidget;
// Fixed-size window of the given client size in twips, centred on its screen.
void SetFixedClientSizeTwips(QWidget *window, int widthTwips, int heightTwips);
void CenterOnScreen(QWidget *window);
// The client size of a window whose outer size is given in twips, with the
// classic fixed single frame (3-pixel borders, 19-pixel caption).
inline QSize ClientSizeOfOuterTwips(int widthTwips, int heightTwips)
{
    return QSize(Twips(widthTwips) - 6, Twips(heightTwips) - 25);
}
// The client size of a window of the given outer size in twips, grown where
// its controls reach further (right and bottom edges in twips) so that none
// is cut off: such windows keep the 60-twip gap they leave at the left and
// top on the right and at the bottom too.
inline QSize ClientSizeHoldingTwips(int widthTwips, int heightTwips, int rightTwips, int bottomTwips)
{
    const QSize client = ClientSizeOfOuterTwips(widthTwips, heightTwips);
    return QSize(qMax(client.width(), Twips(rightTwips + 60)), qMax(client.height(), Twips(bottomTwips + 60)));
}
