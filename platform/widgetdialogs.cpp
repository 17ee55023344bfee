#include "platform/widgetdialogs.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QFont>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace lum::ui {
namespace {
QList<QPair<int, QString>> buttonSet(int buttons)
{
    switch (buttons) {
    case OkCancel: return {{Ok, QStringLiteral("OK")}, {Cancel, QStringLiteral("Mégse")}};
    case AbortRetryIgnore:
        return {{Abort, QStringLiteral("Megszakítás")}, {Retry, QStringLiteral("Ismét")}, {Ignore, QStringLiteral("Kihagyás")}};
    case YesNoCancel:
        return {{Yes, QStringLiteral("Igen")}, {No, QStringLiteral("Nem")}, {Cancel, QStringLiteral("Mégse")}};
    case YesNo: return {{Yes, QStringLiteral("Igen")}, {No, QStringLiteral("Nem")}};
    case RetryCancel: return {{Retry, QStringLiteral("Ismét")}, {Cancel, QStringLiteral("Mégse")}};
    default: return {{Ok, QStringLiteral("OK")}};
    }
}

// Nobody can answer a dialog on the offscreen platform: never block there.
bool cannotShowDialogs()
{
    return !qobject_cast<QApplication *>(QCoreApplication::instance())
        || QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}

int showMessage(const Shown &box, QWidget *parent)
{
    const int buttons = box.style & 7;
    if (cannotShowDialogs()) {
        std::fprintf(stderr, "lumaren: unanswered message box: %s\n", qPrintable(box.text));
        return firstAnswer(box.style);
    }
    QMessageBox mb(parent ? parent : QApplication::activeWindow());
    // The box's word-wrapped label clips what rises above the face's ascent:
    // with the desktop's default face the dots of a leading "Ö" or "Ü" are
    // cut off. The Arial-metric face keeps Hungarian capitals whole.
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPointSizeF(mb.font().pointSizeF());
    mb.setFont(face);
    mb.setWindowTitle(box.title);
    mb.setText(box.text);
    switch (box.style & 0x70) {
    case Critical: mb.setIcon(QMessageBox::Critical); break;
    case Question: mb.setIcon(QMessageBox::Question); break;
    case Exclamation: mb.setIcon(QMessageBox::Warning); break;
    case Information: mb.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QList<QPair<QAbstractButton *, int>> map;
    const auto set = buttonSet(buttons);
    for (const auto &[answer, caption] : set) {
        const auto role = (answer == Cancel || answer == No) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *b = mb.addButton(caption, role);
        map.append({b, answer});
        if (map.size() == 1)
            mb.setDefaultButton(b);
    }
    // Esc answers Cancel where there is one, otherwise the box cannot be escaped
    // (the original's Yes/No boxes had to be answered).
    for (const auto &[b, answer] : map)
        if (answer == Cancel || (buttons == OkOnly && answer == Ok))
            mb.setEscapeButton(b);
    mb.exec();
    for (const auto &[b, answer] : map)
        if (mb.clickedButton() == b)
            return answer;
    return buttons == OkOnly ? Ok : Cancel;
}

QString showInput(const Shown &box, const QString &defaultText, bool *accepted, QWidget *parent)
{
    if (cannotShowDialogs()) {
        std::fprintf(stderr, "lumaren: unanswered input box: %s\n", qPrintable(box.text));
        if (accepted)
            *accepted = false;
        return {};
    }
    bool ok = false;
    const QString text = QInputDialog::getText(parent ? parent : QApplication::activeWindow(), box.title,
                                               box.text, QLineEdit::Normal, defaultText, &ok);
    if (accepted)
        *accepted = ok;
    return ok ? text : QString();
}
} // namespace

void installWidgetDialogs()
{
    setDialogHandler({showMessage, showInput});
}

} // namespace lum::ui
