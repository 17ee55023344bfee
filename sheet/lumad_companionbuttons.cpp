// The entry window's buttons and panels that open a companion window or a
// frame, and the write-backs of the companions.
#include "platform/fieldkeys.h"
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
// Companion buttons and panels
// ---------------------------------------------------------------------------

void lumad::Command1_Click()
{
    if (onlineCheckRunning()) {
        // The button is the check's cancel while it runs.
        const auto cancel = m_cancelOnlineCheck;
        // Calling a local copy keeps the callable alive even when the cancel reaches
        // endOnlineCheck, which empties m_cancelOnlineCheck while the call is still running.
        cancel();
        return;
    }
    // Without a TAJ the check is refused; the TAJ typed next goes into its field.
    if (text(Text15).trimmed().isEmpty()) {
        // A blank or whitespace-only TAJ stops the click before any companion link is consulted.
        refuse(Text15, u("Nincs kitöltve a TAJ szám!"), QString(), ui::Critical);
        return;
    }
    // With no onlineCheck link installed the click does nothing; the link receives the whole
    // window to work with.
    if (companionLinks().onlineCheck)
        companionLinks().onlineCheck(*this);
}

void lumad::beginOnlineCheck(std::function<void()> cancel)
{
    // A null cancel is stored as a no-op, so the call in Command1_Click never invokes an empty
    // std::function, which would throw std::bad_function_call.
    m_cancelOnlineCheck = cancel ? std::move(cancel) : [] {};
    // Locks the TAJ field while the check runs and turns Command1 into the cancel button;
    // endOnlineCheck reverses each of these three changes.
    Text15->setReadOnly(true);
    Command1->setText(QStringLiteral("X"));
    Command1->setToolTip(u("Az online ellenőrzés megszakítása"));
}

void lumad::endOnlineCheck()
{
    m_cancelOnlineCheck = nullptr;
    Text15->setReadOnly(false);
    Command1->setText(QStringLiteral("?"));
    Command1->setToolTip(u("TAJ szám online ellenőrzése"));
}

void lumad::focusTajField()
{
    refocus(Text15);
}

void lumad::setOnlineCheckResult(const QString &transaction, const QString &status, const QString &feeDue,
                                 const QString &explanation)
{
    // The explanation is shown as a tooltip only for status "N"; any other status clears it, so an
    // earlier explanation does not stay on a later result.
    jogviszony->setToolTip(status == QStringLiteral("N") ? explanation : QString());
    setText(tranzkod, transaction);
    // "N" and "I" each get their own background; anything else, the empty text included, gets the
    // same grey that Text15_Change uses when it clears the result.
    const auto colour = [](const QString &code) {
        if (code == QStringLiteral("N"))
            return QColor(245, 118, 131);
        if (code == QStringLiteral("I"))
            return QColor(133, 190, 163);
        return QColor(212, 208, 200);
    };
    // Both labels are treated alike: status "I" with an empty fee value gives jogviszony the "I"
    // colour and VizDijKot the grey.
    for (const auto &[p, value] : {std::pair{jogviszony, status}, std::pair{VizDijKot, feeDue}}) {
        p->setText(value);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, colour(value));
        ui::setSharedPalette(p, pal);
    }
}

void lumad::SSCommand3_Click()
{
    // The EU-sheet window pre-fills the sheet's EU data itself (the fields
    // the program filled, so a second opening keeps what the user typed there).
    if (!companionLinks().euSheet)
        return;
    // The entry window takes no input from here on; unlike SSPanel38_Click, it is disabled before
    // the link runs.
    setEnabled(false);
    companionLinks().euSheet(*this, m_eu);
}

void lumad::SSPanel38_Click()
{
    const QString taj = text(Text15);
    if (taj.trimmed().isEmpty()) {
        refuse(Text15, u("Nem adott meg TAJ számot!"), QString(), ui::Exclamation);
        return;
    }
    if (!companionLinks().patientHistory)
        return;
    PatientHistoryRequest r;
    r.TAJ = taj;
    r.All = text(Text8);
    r.Nev = text(Text4);
    r.Irsz = text(Text5);
    r.Telepules = text(Text6);
    r.Cim = text(Text7);
    r.Anyja = text(Text9);
    const QString today = lum::dates::toText(lum::clock::today());
    // Characters 5–6 and 8–9 of today's text follow the previous year's number, so for a
    // yyyy.mm.dd. text the history range starts on the same month and day one year back and ends
    // today in Ig.
    r.Tol = QString::number(lum::clock::today().year() - 1) + QLatin1Char('.') + today.mid(5, 2) + QLatin1Char('.')
            + today.mid(8, 2) + QLatin1Char('.');
    r.Ig = today;
    companionLinks().patientHistory(*this, r);
    setEnabled(false);
}

void lumad::OsszElszNyilButton_Click()
{
    const QString taj = text(Text15);
    if (taj.trimmed().isEmpty()) {
        refuse(Text15, u("Nincs kitöltve a TAJ szám!"), QString(), ui::Critical);
        return;
    }
    if (!companionLinks().combinedStatement)
        return;
    CombinedStatementRequest r;
    // The request's TAJ is trimmed, while the patient caption below uses the field text as typed.
    r.taj = taj.trimmed();
    r.paciens = taj + QLatin1Char(' ') + text(Text4) + QLatin1Char(' ') + text(Text5)
                + QStringLiteral(" - ") + text(Text6) + QStringLiteral(", ")
                + text(Text7);
    companionLinks().combinedStatement(*this, r);
    setEnabled(false);
}

void lumad::SSCommand1_Click()
{
    struct Check {
        bool failed;
        const char *message;
        QWidget *field;
    };
    // Every check is evaluated when the array is built, but only the first failure in this order
    // is reported: with both name and TAJ empty, only the name is refused. The address check fails
    // if any of postcode, town or street is blank, and it sends the user to the postcode.
    const Check checks[] = {
        {text(Text4).trimmed().isEmpty(), "Név nincs kitöltve!", Text4},
        {text(Text5).trimmed().isEmpty() || text(Text6).trimmed().isEmpty()
             || text(Text7).trimmed().isEmpty(),
         "Lakóhely kitöltése helytelen!", Text5},
        {text(Text15).trimmed().isEmpty(), "TAJ nincs kitöltve!", Text15},
        {text(MaskEdBox4) == lum::dates::kEmptyDate, "Születési dátum nincs kitöltve!", MaskEdBox4},
    };
    for (const Check &c : checks) {
        if (c.failed) {
            refuse(c.field, u(c.message), QString(), ui::Critical);
            return;
        }
    }
    if (!companionLinks().prescription)
        return;
    PrescriptionHeader h;
    h.RNev = text(Text4);
    h.RCime = text(Text5) + QStringLiteral(" - ") + text(Text6) + QStringLiteral(", ")
              + text(Text7);
    // Dots are dropped and each remaining character gets two spaces after it, with the last pair
    // trimmed: "ab.c" becomes "a  b  c".
    for (const QChar c : text(MaskEdBox4))
        if (c != QLatin1Char('.'))
            h.RSzuletesiIdo += QString(c) + QStringLiteral("  ");
    h.RSzuletesiIdo = h.RSzuletesiIdo.trimmed();
    h.RTajSzam = text(Text15);
    h.BNO_1 = text(Text31);
    h.Rmenny2 = QStringLiteral("1");
    h.RDatum = lum::dates::toText(lum::clock::today()).trimmed();
    // A log number longer than eight characters is passed whole.
    const QString naplo = text(Text14);
    // Zeros fill up to eight characters, counted on the untrimmed text: "123" becomes "00000123".
    h.Naploszam = QString(std::max(0, 8 - int(naplo.size())), QLatin1Char('0')) + naplo.trimmed();
    companionLinks().prescription(*this, h);
    setEnabled(false);
}

void lumad::SSPanel41_Click()
{
    QWidget *f = SSFrame2;
    f->show();
    f->raise();
    // Escape in this frame's fields and Command8 hide it again.
    giveFocus(Text18);
}

void lumad::SSPanel42_Click()
{
    QWidget *f = SSFrame7;
    f->show();
    f->raise();
    // Text49 gets the focus directly; fieldKey lets every key of Text49 through unfiltered.
    Text49->setFocus(Qt::OtherFocusReason);
}

void lumad::SSPanel45_Click()
{
    // Ctrl-X in windowKey calls this as well.
    close();
}

void lumad::pickIntervention(const QString &code, const QString &name)
{
    setText(Text36, code);
    setText(SSPanel96, name);
    // The focus moves on to Text37, the field after the code.
    giveFocus(Text37);
}

void lumad::cancelInterventionPick()
{
    // A cancelled pick keeps whatever code Text36 held.
    giveFocus(Text37);
}

void lumad::pickDiagnosis(int field, const QString &code, const QString &name)
{
    // A field number with no diagnosis field behind it is ignored.
    if (!diagnosisField(field))
        return;
    setText(diagnosisField(field), code);
    setText(diagnosisName(field), name);
    giveFocus(diagnosisField(field));
}

void lumad::cancelDiagnosisPick(int field)
{
    if (!diagnosisField(field))
        return;
    // Unlike the intervention cancel, this one empties the code field.
    setText(diagnosisField(field), QString());
    giveFocus(diagnosisField(field));
}

void lumad::pickCitizenship(const QString &rov, const QString &orszag)
{
    setText(Text8, rov);
    // The country name is kept only as the field's tooltip.
    Text8->setToolTip(orszag);
    giveFocus(Text8);
}

} // namespace lum::sheet
