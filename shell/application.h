#pragma once

#include <QApplication>
#include <QString>

namespace lum::shell {

// The program's application object. Every window catches the failures it can
// meet and tells them in its own words; an exception that still escapes an
// event handler or a slot is caught here, written to the log (with whatever
// it carries, the statement of a database failure too), told to the user in
// Hungarian (never the statement) and survived: the action it broke is not
// finished, the program and its other windows go on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The first line of the message that tells an escaped failure.
inline const QString kUnexpectedFailure = QStringLiteral("Váratlan hiba történt, a művelet nem fejeződött be!");

} // namespace lum::shell
