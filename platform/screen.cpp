/*
 * Converts between twips and pixels using the primary screen's logical DPI, and places top-level
 * windows by their outer frame. Each conversion reads the DPI again, so a change in the screen's
 * settings shows in the next call.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace lum::screen {
namespace {
double dpiX()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // With no primary screen the conversions assume 96 DPI, at which 1440 twips make 96 pixels.
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
} // namespace

// Rounded to the nearest pixel: 100 twips at 96 DPI are 6.67 pixels and give 7.
int twipsToPixelsX(int twips) { return int(std::lround(twips * dpiX() / 1440.0)); }
int twipsToPixelsY(int twips) { return int(std::lround(twips * dpiY() / 1440.0)); }
int pixelsToTwipsX(int pixels) { return int(std::lround(pixels * 1440.0 / dpiX())); }
int pixelsToTwipsY(int pixels) { return int(std::lround(pixels * 1440.0 / dpiY())); }

void setGeometryTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

void resizeTwips(QWidget *window, int width, int height)
{
    // The twips size is the outer size, frame included; the frame is known
    // only once the window is shown, so the first sizing assumes none.
    const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    // At 96 DPI, 7200 x 5400 twips are 480 x 360 outer pixels; with a frame that adds 16 x 39, the
    // window is resized to 464 x 321.
    window->resize(twipsToPixelsX(width) - frameExtra.width(), twipsToPixelsY(height) - frameExtra.height());
}

void centre(QWidget *window)
{
    const QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->geometry();
    const QSize outer = window->frameGeometry().size();
    // Centres the outer frame on the screen's whole geometry: on a 1920-wide screen, an 800-wide
    // frame goes to x 560.
    window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

bool setWindowAlpha(QWidget *window, int alpha)
{
    if (!window)
        return false;
    // Clamped first, so 300 gives full opacity and 128 gives about 0.5.
    window->setWindowOpacity(qBound(0, alpha, 255) / 255.0);
    return true;
}

} // namespace lum::screen
