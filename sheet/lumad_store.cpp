// The entry window's store: the leave check of the focused field, then the
// sheet save.
#include "sheet/lumad_internal.h"

#include "codes/kodlistak.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "sheet/interventions.h"
#include "sheet/lookups.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_rules.h"
#include "sheet/lumad_widgets.h"
#include "sheet/newsheet.h"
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
// The save
// ---------------------------------------------------------------------------

void lumad::SSPanel44_Click()
{
    // The answer of a check under way is the sheet's: its transaction code
    // is linked when the sheet is stored, so the sheet waits for it (or its
    // time-out, or the cancel) rather than be stored without it.
    if (onlineCheckRunning()) {
        ui::msgBox(u("A TAJ jogviszony online ellenőrzése még folyamatban van!") + QStringLiteral("\r\n")
                       + u("Az adatlap a válasz megérkezése után tárolható; az ellenőrzés a TAJ melletti "
                           "X gombbal megszakítható."),
                   ui::Exclamation, QString(), this);
        return;
    }
    // Ctrl-W and a click on the panel leave the focus where it is, so the
    // leave check of that field runs first when the user has edited it since
    // it was last checked; a refused value stops the save. A field that only
    // holds the focus (the activation puts it into the unit field) is not
    // left and runs nothing: the unit's proposal must not overwrite the
    // doctor and log number at the save.
    QWidget *focused = focusedControl();
    auto *focusedEdit = qobject_cast<QLineEdit *>(focused);
    if (focusedEdit && focusedEdit->isModified() && !runLeaveRule(focused))
        return;
    if (currentStoreHandler()) {
        currentStoreHandler()(*this);
        return;
    }
    SheetRecord rec = record();
    SaveContext context;
    context.ambErt = m_ambErt;
    context.hooks = companionLinks().saveHooks;
    TarolasValasz v;
    try {
        v = Adatlap_Tarol(rec, context);
    } catch (const std::exception &e) {
        ui::msgBox(lum::data::userReason(e), ui::Critical, kHiba, this);
        return;
    }
    // A frame the save filled again for the changed sheet shows what it holds now.
    if (v.tappenzUjra)
        showSickPayPreparation(rec, *v.tappenzUjra);
    if (v.eredmeny == TarolasEredmeny::Elutasitva) {
        if (v.elutasitas && v.elutasitas->mezo) {
            QWidget *field = controlOf(v.elutasitas->mezo);
            // A field of the closed sick-pay frame: the frame opens again to show it.
            if (field && SSFrame6->isAncestorOf(field) && SSFrame6->isHidden()) {
                SSFrame6->show();
                SSFrame6->raise();
            }
            refocus(field);
        }
        return;
    }
    if (v.eredmeny != TarolasEredmeny::Tarolva)
        return;
    // The save may have filled a field (the child's TAJ of a parent's case).
    setText(Text42, rec.Text42);
    m_stored = true;
    if (v.bezar) {
        close();
        if (v.ujLap)
            startNewSheet();
    }
}

} // namespace lum::sheet
