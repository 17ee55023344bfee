#include "shell/application.h"

#include "data/sqlerror.h"
#include "platform/dialogs.h"

#include <QtGlobal>
#include <exception>

namespace lum::shell {
namespace {

// Told once at a time: a failure met again while its message is open (the
// box runs events) is only logged.
bool g_telling = false;

void tell(const QObject *receiver, const QEvent *event, const QString &logged, const QString &reason)
{
    qWarning("lumaren: a failure escaped the handler of %s (event %d): %s",
             receiver ? receiver->metaObject()->className() : "?", event ? int(event->type()) : -1,
             qUtf8Printable(logged));
    if (g_telling)
        return;
    g_telling = true;
    QString text = kUnexpectedFailure;
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    ui::msgBox(text, ui::OkOnly | int(ui::Critical), QStringLiteral("Hiba"));
    g_telling = false;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const data::DbError &e) {
        tell(receiver, event, e.message, data::userReason(e));
    } catch (const std::exception &e) {
        // Whatever else escaped (out of memory, a library's failure): its
        // own text may be English, so it goes to the log only.
        tell(receiver, event, QString::fromUtf8(e.what()), QString());
    } catch (...) {
        tell(receiver, event, QStringLiteral("unknown exception"), QString());
    }
    return false;
}

} // namespace lum::shell
