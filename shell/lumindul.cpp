#include "shell/lumindul.h"

#include "platform/screen.h"

namespace lum::shell {

lumindul::lumindul(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("lumindul"));
    lum::screen::resizeTwips(this, 10580, 8655);
    lum::screen::centre(this);
    setWindowTitle(caption());
}

QString lumindul::caption()
{
    return QStringLiteral("Lumaren Járóbeteg program v2.25 - járóbeteg-szakellátás adminisztrációja");
}

} // namespace lum::shell
