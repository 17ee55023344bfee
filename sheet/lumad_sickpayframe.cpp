// The entry window's sick-pay frame: the case preparation and the frame's
// store button.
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
#include <QPushButton>
#include <QTableWidget>

namespace lum::sheet {


// ---------------------------------------------------------------------------
// Sick-pay frame
// ---------------------------------------------------------------------------

void lumad::prepareSickPayCase()
{
    Tappenz_Eset();
    const int k = keresokepessegKod(text(Text25));
    if (k > 0 && !m_tappenzHiba)
        showSickPayFrame();
    else
        tappenz_command->hide();
}

void lumad::Tappenz_Eset()
{
    SheetRecord rec = record();
    TappenzElokeszites e;
    try {
        e = sheet::Tappenz_Eset(rec);
    } catch (const std::exception &) {
        e = {};
    }
    showSickPayPreparation(rec, e);
    if (e.mod == TappenzElokeszites::Nyitas)
        showSickPayFrame();
}

bool lumad::refreshSickPayFrame()
{
    SheetRecord rec = record();
    TappenzElokeszites e;
    try {
        if (!tappenzElavult(rec) && !zaroKeretElavult(rec))
            return true;
        e = Tappenz_Ujra(rec);
    } catch (const std::exception &) {
        return true; // the frame stays as it was; the save prepares it again
    }
    showSickPayPreparation(rec, e);
    return !e.hiba;
}

void lumad::tappenz_command_Click()
{
    // The frame shows the case of the sheet as it stands; a case refused
    // now is not shown, as after the fitness-for-work field.
    if (!refreshSickPayFrame()) {
        tappenz_command->hide();
        return;
    }
    const bool javitas = text(SSPanel55).trimmed() == kJavitas;
    for (QWidget *w : correctionMarkers())
        w->setVisible(javitas);
    showSickPayFrame();
}

void lumad::showSickPayPreparation(const SheetRecord &rec, const TappenzElokeszites &e)
{
    setText(SSPanel63, rec.SSPanel63);
    setText(SSPanel65, rec.SSPanel65);
    setText(SSPanel87, rec.SSPanel87);
    setText(SSPanel88, rec.SSPanel88);
    setText(SSPanel89, rec.SSPanel89);
    setText(SSPanel90, rec.SSPanel90);
    setText(SSPanel91, rec.SSPanel91);
    setText(SSPanel92, rec.SSPanel92);
    setText(SSPanel93, rec.SSPanel93);
    setText(Text38, rec.Text38);
    setText(Text39, rec.Text39);
    setText(Text40, rec.Text40);
    setText(Text41, rec.Text41);
    setText(Text42, rec.Text42);
    setText(Text43, rec.Text43);
    setText(Text44, rec.Text44);
    setText(Text45, rec.Text45);
    setText(Text46, rec.Text46);
    setText(Text47, rec.Text47);
    setText(MaskEdBox5, rec.MaskEdBox5);
    setText(MaskEdBox6, rec.MaskEdBox6);
    setText(Text50, rec.Text50);
    setText(Text51, rec.Text51);
    m_tappenzAlap = rec.tappenzAlap;

    m_tappenzHiba = e.hiba;
    showParentFields(rec);
    for (QWidget *w : correctionMarkers())
        w->setVisible(e.javitasMezok);
    if (e.mod == TappenzElokeszites::Nyitas || e.mod == TappenzElokeszites::Zaras)
        enableSickPayFields(e.nyitoMezok, e.zaroMezok);
}

void lumad::enableSickPayFields(bool nyitas, bool zaras)
{
    // Only a field whose value the save stores takes input: an opening
    // stores the log number, the opening group, the parent and the case's
    // markers; a closing its own group alone. The child's TAJ is the
    // sheet's, set by the save, and "Lezárás most" is stored by none.
    for (QWidget *w : openingFields())
        w->setEnabled(nyitas);
    for (QWidget *w : {Text38, Text46, Text47, Text50, Text51})
        w->setEnabled(nyitas);
    for (QWidget *w : closingFields())
        w->setEnabled(zaras);
}

void lumad::showParentFields(const SheetRecord &rec)
{
    // The parent's name and TAJ are asked for exactly while the frame holds
    // a parent's case.
    for (QWidget *w : {Text42, Text46, Text47})
        w->setVisible(szuloEset(rec));
}

void lumad::showSickPayFrame()
{
    // The frame lies over the other-data frame, whose fitness-for-work field
    // opens it, and takes the focus into its first field open for typing.
    QWidget *frame = SSFrame6;
    const bool wasShown = !frame->isHidden();
    frame->show();
    frame->raise();
    if (wasShown && frame->isAncestorOf(focusWidget()))
        return;
    for (const QList<QWidget *> &group : {openingFields(), closingFields()})
        for (QWidget *field : group)
            if (field->isEnabled() && !field->isHidden()) {
                giveFocus(field);
                return;
            }
}

QList<QLineEdit *> lumad::sickPayFields() const
{
    return {Text38, Text39, Text40, Text41, Text42, Text43, Text44, Text45, Text46, Text47, Text50, Text51};
}

QList<QWidget *> lumad::openingFields() const
{
    return {Text40, Text41, MaskEdBox5, Text43, Text44};
}

QList<QWidget *> lumad::closingFields() const
{
    return {MaskEdBox6, Text39, Text45};
}

QList<QWidget *> lumad::correctionMarkers() const
{
    return {SSPanel62_1, SSPanel62_2, Text50, Text51};
}

void lumad::Command6_Click()
{
    const SheetRecord rec = record();
    const auto hiany = Tappenz_Tarol_Ellenoriz(rec, shown(Text46));
    if (hiany) {
        refuse(controlOf(hiany->mezo), hiany->uzenet, kHiba, ui::Critical);
        return;
    }
    SSFrame6->hide();
    tappenz_command->show();
}

} // namespace lum::sheet
