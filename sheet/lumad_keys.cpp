// The entry window's wiring and keys: the rules connected to the fields,
// the key preview of the window and the keys of the fields.
#include "sheet/lumad_internal.h"

#include "platform/clock.h"
#include "platform/screen.h"
#include "sheet/newsheet.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "codes/kodlistak.h"
#include "sheet/lookups.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_rules.h"
#include "sheet/lumad_widgets.h"
#include "sheet/save.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

namespace lum::sheet {


namespace {
// The key code the function-key table stores for F2 (F3 is one more, and so on).
constexpr int kFunctionKeyF2 = 113;
} // namespace

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------

void lumad::connectRules()
{
    lumadui::FocusHooks hooks;
    hooks.in = [this](QWidget *w, Qt::FocusReason r) { focusIn(w, r); };
    hooks.out = [this](QWidget *w, Qt::FocusReason r) { focusOut(w, r); };
    for (QWidget *child : findChildren<QWidget *>()) {
        if (auto *t = dynamic_cast<TextField *>(child))
            t->hooks = hooks;
        else if (auto *m = dynamic_cast<MaskField *>(child))
            m->hooks = hooks;
        else if (auto *n = dynamic_cast<NoteField *>(child))
            n->hooks = hooks;
        child->installEventFilter(this);
    }

    // The change rules that look something up as the user types.
    connect(Text15, &QLineEdit::textChanged, this, [this] { runChangeRule(Text15, [this] { Text15_Change(); }); });
    connect(Text5, &QLineEdit::textChanged, this, [this] { runChangeRule(Text5, [this] { Text5_Change(); }); });
    connect(Text19, &QLineEdit::textChanged, this, [this] { Text19_Change(); });
    connect(Text52, &QLineEdit::textChanged, this, [this] { Text52_Change(); });
    int n = 1;
    for (QLineEdit *diagnosis : {Text31, Text32, Text33, Text34, Text35}) {
        connect(diagnosis, &QLineEdit::textChanged, this,
                [this, diagnosis, n] { runChangeRule(diagnosis, [this, n] { diagnosisChange(n); }); });
        ++n;
    }

    const auto onClick = [this](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(SSCommand5, [this] { SSCommand5_Click(); });
    onClick(SSCommand6, [this] { SSCommand6_Click(); });
    onClick(Command1, [this] { Command1_Click(); });
    onClick(SSCommand3, [this] { SSCommand3_Click(); });
    onClick(OsszElszNyilButton, [this] { OsszElszNyilButton_Click(); });
    onClick(SSCommand1, [this] { SSCommand1_Click(); });
    onClick(Command2, [this] { Command2_Click(); });
    onClick(Command8, [this] { SSFrame2->hide(); });
    onClick(Command5, [this] { SSFrame7->hide(); });
    onClick(Command4, [this] { SSFrame6->hide(); });
    onClick(SSCommand2, [this] { SSFrame6->hide(); });
    onClick(Command6, [this] { Command6_Click(); });
    onClick(Command9, [this] { openCalendar(Command9); });
    onClick(Command10, [this] { openCalendar(Command10); });
    onClick(Command11, [this] { openCalendar(Command11); });
    onClick(Command3, [this] { openCalendar(Command3); });
    onClick(tappenz_command, [this] { tappenz_command_Click(); });
    onClick(VizDijNyomtat, [this] {
        if (companionLinks().visitFeeReceipt)
            companionLinks().visitFeeReceipt(*this);
    });
    onClick(ElszNyilButton, [this] {
        if (companionLinks().settlementStatement)
            companionLinks().settlementStatement(*this);
    });

    const auto onPanel = [this](Panel *p, std::function<void()> handler) {
        p->onClick = std::move(handler);
        p->onHover = [this, p] { setKeyPanelColours(p); };
    };
    onPanel(SSPanel38, [this] { SSPanel38_Click(); });
    jogviszony->onClick = [this] {
        if (jogviszony->text() == QStringLiteral("N") && companionLinks().acknowledgement)
            companionLinks().acknowledgement(*this, text(Text15));
    };
    onPanel(SSPanel40, nullptr);
    onPanel(SSPanel41, [this] { SSPanel41_Click(); });
    onPanel(SSPanel42, [this] { SSPanel42_Click(); });
    onPanel(SSPanel43, nullptr);
    onPanel(SSPanel44, [this] { SSPanel44_Click(); });
    onPanel(SSPanel45, [this] { SSPanel45_Click(); });

    connect(List7, &QListView::doubleClicked, this, [this] { List7_DblClick(); });
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate &d) { MonthView1_DateClick(d); });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { gridRowChanged(); });
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool lumad::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    if (windowKey(ke))
        return true;
    if (watched == List7) {
        if (isEnter(ke->key())) {
            List7_DblClick();
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            Command2_Click();
            return true;
        }
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (isField(w))
        return fieldKey(w, ke);
    return QWidget::eventFilter(watched, event);
}

bool lumad::windowKey(QKeyEvent *e)
{
    // The window's key preview: Ctrl-E, K, N, W and X act as a click on their panel.
    if (!(e->modifiers() & Qt::ControlModifier) || (e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)))
        return false;
    switch (e->key()) {
    case Qt::Key_E:
        SSPanel41_Click();
        return true;
    case Qt::Key_K:
        SSPanel38_Click();
        return true;
    case Qt::Key_N:
        SSPanel42_Click();
        return true;
    case Qt::Key_W:
        SSPanel44_Click();
        return true;
    case Qt::Key_X:
        SSPanel45_Click();
        return true;
    default:
        return false;
    }
}

bool lumad::fieldKey(QWidget *field, QKeyEvent *e)
{
    const int key = e->key();
    if (field == Text49)
        return false;

    if (key == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        openList(field);
        return true;
    }
    if (field == Text36 && key >= Qt::Key_F2 && key <= Qt::Key_F9) {
        functionKey(kFunctionKeyF2 + (key - Qt::Key_F2));
        return true;
    }
    if (key == Qt::Key_Escape && SSFrame2->isAncestorOf(field)) {
        SSFrame2->hide();
        return true;
    }

    const bool enter = isEnter(key);
    const bool down = key == Qt::Key_Down;
    const bool up = key == Qt::Key_Up;
    if (enter || down || up) {
        // Moves that depend on the window.
        // Diagnoses 2 to 4: on to the next one, or to the interventions after an empty one.
        if (const int n = diagnosisNumber(field); n >= 2 && n <= 4) {
            if (up)
                moveTo(diagnosisField(n - 1));
            else
                moveTo(text(field).trimmed().isEmpty() ? static_cast<QWidget *>(Text36) : diagnosisField(n + 1));
            return true;
        }
        QWidget *const userFields[] = {Text65, Text66, Text67, Text68, Text69};
        if (const auto at = std::find(std::begin(userFields), std::end(userFields), field); at != std::end(userFields)) {
            const auto i = at - std::begin(userFields);
            if ((enter || down) && i + 1 < std::ssize(userFields) && shown(userFields[i + 1]))
                moveTo(userFields[i + 1]);
            else if (up && i > 0 && shown(userFields[i - 1]))
                moveTo(userFields[i - 1]);
            return true;
        }
        if (field == Text36 && enter) {
            SSCommand5_Click();
            return true;
        }
        if (field == Text37 && enter) {
            moveTo(BeavJelleg);
            SSCommand5_Click();
            return true;
        }
        if (lumadrules::navigation(*this, field)) {
            moveTo(moveTarget(field, key));
            return true;
        }
        return enter; // Enter never reaches a field that has no move
    }

    // Key filter of the numeric fields: digits, comma and Backspace.
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        if (!lumadrules::keyPassesFilter(*this, field, t.at(0)))
            return true;
    }
    return false;
}

QWidget *lumad::moveTarget(QWidget *field, int key) const
{
    // A field that is hidden (the partial fee, a parent's fields) or closed
    // (the other part of a sick-pay case) is passed over in the direction of
    // the move. The table has rings (Up between the unit and the correction
    // kind): a field met twice ends the walk.
    QSet<const QWidget *> passed{field};
    QWidget *at = field;
    for (;;) {
        const auto nav = lumadrules::navigation(*this, at);
        if (!nav)
            return nullptr;
        QWidget *next = isEnter(key) ? nav->enter : (key == Qt::Key_Down ? nav->down : nav->up);
        if (!next || passed.contains(next))
            return nullptr;
        if (shown(next) && next->isEnabled() && next->isVisibleTo(this))
            return next;
        passed.insert(next);
        at = next;
    }
}

QList<QWidget *> lumad::overlays() const
{
    return {SSFrame2, SSFrame3, SSFrame6, SSFrame7};
}

QWidget *lumad::openOverlay() const
{
    // The last child is drawn on top.
    const QList<QWidget *> frames = overlays();
    const QObjectList &stack = children();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if (auto *w = qobject_cast<QWidget *>(*it); w && frames.contains(w) && !w->isHidden())
            return w;
    return nullptr;
}

bool lumad::coveredByOverlay(const QWidget *control) const
{
    // The control's own ancestor among the window's children gives its place
    // in the stacking order.
    const QWidget *own = control;
    while (own && own->parentWidget() != this)
        own = own->parentWidget();
    if (!own)
        return false;
    const QObjectList &stack = children();
    const auto ownAt = stack.indexOf(const_cast<QWidget *>(own));
    const QRect area(control->mapTo(this, QPoint(0, 0)), control->size());
    for (QWidget *overlay : overlays())
        if (overlay != own && !overlay->isHidden() && stack.indexOf(overlay) > ownAt
            && overlay->geometry().intersects(area))
            return true;
    return false;
}

bool lumad::reachable(const QWidget *control) const
{
    return control && control->window() == this && control->isEnabled() && control->isVisibleTo(this)
           && !coveredByOverlay(control);
}

bool lumad::focusNextPrevChild(bool next)
{
    // Within a frame opened over the fields while the focus is in it: the
    // fields under the frame cannot be seen. Elsewhere the controls that a
    // frame covers are passed over as well.
    QWidget *start = focusWidget();
    if (!start)
        return QWidget::focusNextPrevChild(next);
    QWidget *overlay = openOverlay();
    const bool inOverlay = overlay && overlay->isAncestorOf(start);
    // The chain is a ring: the walk ends when it comes back to its start.
    for (QWidget *w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return true;
        if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !reachable(w))
            continue;
        if (inOverlay && !overlay->isAncestorOf(w))
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
}

} // namespace lum::sheet
