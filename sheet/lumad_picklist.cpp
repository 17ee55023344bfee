// F1 in the entry window: the shared pick list, the code picker and the
// calendar.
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

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>
#include <iterator>
#include <QPushButton>
#include <QTableWidget>

namespace lum::sheet {


// ---------------------------------------------------------------------------
// F1: pick list, code picker, calendar
// ---------------------------------------------------------------------------

void lumad::fillList(int valasztoKod, const QString &title, const QStringList &entries)
{
    fillList(valasztoKod, title, new QStringListModel(entries, List7));
}

void lumad::fillList(int valasztoKod, const QString &title, QAbstractItemModel *entries)
{
    QWidget *frame = SSFrame3;
    frame->show();
    frame->raise();
    QAbstractItemModel *old = List7->model();
    List7->setModel(entries);
    if (old)
        old->deleteLater();
    // No row is current or highlighted until the user picks one.
    List7->setCurrentIndex(QModelIndex());
    List7->scrollToTop();
    List7->show();
    setText(Label3, QString::number(valasztoKod));
    setText(SSPanel35, title);
    List7->setFocus(Qt::OtherFocusReason);
}

void lumad::openList(QWidget *w)
{
    if (w == Text11 || w == Text13) {
        QStringList entries;
        if (!readListRows(
                w, [&] { entries = w == Text11 ? lumaddata::unitListEntries() : lumaddata::doctorListEntries(); }))
            return;
        if (w == Text11) {
            m_listaNyitva = 1;
            fillList(7, u("Szakrendelő kódszótár"), entries);
        } else {
            fillList(8, QStringLiteral("Orvosok"), entries);
        }
        return;
    }
    if (w == Text15) {
        if (onlineCheckRunning())
            return; // the TAJ stays while its check runs
        QAbstractItemModel *patients = nullptr;
        if (readListRows(w, [&] { patients = lumaddata::patientListModel(List7); }))
            fillList(18, u("Páciensek"), patients);
        return;
    }
    // F1 in the main diagnosis, the citizenship and the sick-pay code fields
    // turns the general flag on.
    if (w && (w == Text31 || w == Text8 || w == Text39 || w == Text40 || w == Text41))
        setAlt_eng(true);
    if (const int n = diagnosisNumber(w)) {
        openCodePicker(w, n + 1, n);
        return;
    }
    if (w == Text36) {
        openCodePicker(w, 1, 7);
        return;
    }
    if (w == Text8) {
        openCodePicker(w, 7, 6);
        return;
    }
    if (w == MaskEdBox2) {
        openCalendar(Command9);
        return;
    }
    if (w == MaskEdBox4) {
        openCalendar(Command10);
        return;
    }
    if (w == MaskEdBox1) {
        openCalendar(Command11);
        return;
    }
    for (int code = 1; pickTarget(code); ++code) {
        if (pickTarget(code) != w)
            continue;
        if (const codes::ValasztoLista *l = codes::valasztoLista(code); l && l->kodlistas)
            fillList(l->valasztoKod, l->cim, codes::kodlista(l->lista));
        return;
    }
}

bool lumad::readListRows(QWidget *field, const std::function<void()> &read)
{
    // An empty list would say the table has no rows, when it could not be
    // read at all (another program holds the file).
    try {
        read();
        return true;
    } catch (const std::exception &e) {
        refuse(field, kListUnreadable + QStringLiteral("\r\n") + lum::data::userReason(e), kHiba, ui::Critical);
        return false;
    }
}

QWidget *lumad::pickTarget(int valasztoKod) const
{
    // Indexed by the list's number; the number stands in Label3 while the list is open.
    QWidget *const targets[] = {nullptr, Text18, Text23, Text24, Text25, Text26, Text27, Text11, Text13,
                                Text17,  Text16, Text19, Text20, Text21, Text22, Text52, Text40, Text39,
                                Text15,  Text12, Text48, Text74, Text75, BeavJelleg, Text41};
    return valasztoKod >= 1 && valasztoKod < int(std::size(targets)) ? targets[valasztoKod] : nullptr;
}

void lumad::openCodePicker(QWidget *field, int mode, int fokusz)
{
    if (!companionLinks().codePicker)
        return;
    m_fokuszVissza = fokusz;
    // A picker whose table cannot be read is not opened empty.
    readListRows(field, [&] { companionLinks().codePicker(*this, mode); });
}

void lumad::List7_DblClick()
{
    SSFrame3->hide();
    bool ok = false;
    const int code = text(Label3).toInt(&ok);
    const codes::ValasztoLista *l = ok ? codes::valasztoLista(code) : nullptr;
    if (!l)
        return;
    const QModelIndex item = List7->currentIndex();
    const QString entry = item.isValid() && List7->selectionModel()->isSelected(item) ? item.data().toString() : QString();
    QWidget *target = pickTarget(code);
    if (target == Text15 && onlineCheckRunning())
        return; // a list opened before the check: the TAJ stays while it runs
    setText(target, codes::valasztas(code, entry));
    giveFocus(target);
}

void lumad::Command2_Click()
{
    SSFrame3->hide();
    List7->hide();
    // The field the list was opened from takes the focus back, whichever list
    // it was: what the user types next goes where the list was asked for.
    bool ok = false;
    const int code = text(Label3).toInt(&ok);
    if (ok)
        giveFocus(pickTarget(code));
}

void lumad::openCalendar(QWidget *button)
{
    struct Cal {
        QWidget *button;
        const char *target;
        int left, top;
        bool today;
    };
    const Cal cals[] = {
        {Command9, "1", 1830, 4170, true},
        {Command10, "2", 8340, 2220, true},
        {Command11, "3", 4230, 1030, false},
        {Command3, "4", 4920, 3840, true},
    };
    for (const Cal &c : cals) {
        if (button != c.button)
            continue;
        if (c.today)
            MonthView1->setSelectedDate(lum::clock::today());
        lum::screen::setGeometryTwips(MonthView1, c.left, c.top, 3600, 2700);
        MonthView1->show();
        MonthView1->raise();
        setText(Label2, QString::fromLatin1(c.target));
    }
}

void lumad::MonthView1_DateClick(const QDate &date)
{
    // The calendar's target, by the number its button wrote into Label2.
    const QHash<QString, QWidget *> targets = {
        {QStringLiteral("1"), MaskEdBox2},
        {QStringLiteral("2"), MaskEdBox4},
        {QStringLiteral("3"), MaskEdBox1},
        {QStringLiteral("4"), KGYLe},
    };
    if (QWidget *target = targets.value(text(Label2))) {
        setText(target, lum::dates::toText(date));
        giveFocus(target);
    }
    MonthView1->hide();
}

} // namespace lum::sheet
