#pragma once

#include <Qt>

class QWidget;

// Window geometry in twips (1440 to the inch, from the screen's logical DPI),
// centring, and the window alpha used to dim the main window.
namespace lum::screen {

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

// Sets a widget's geometry from twips (left, top, width, height).
void setGeometryTwips(QWidget *widget, int left, int top, int width, int height);
// Resizes a top-level window so that its outer size is width x height twips.
void resizeTwips(QWidget *window, int width, int height);
// Top = (screen height - window height) / 2, left likewise.
void centre(QWidget *window);

// Alpha 0 to 255. False when the window system cannot make the window translucent.
bool setWindowAlpha(QWidget *window, int alpha);

} // namespace lum::screen
