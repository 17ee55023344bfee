// The entry window's field rules: the rules that run on every change of a
// field and those that run when the user leaves one.
#include "data/progress.h"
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
#include <QScopeGuard>

namespace lum::sheet {


// ---------------------------------------------------------------------------
// Change rules
// ---------------------------------------------------------------------------

void lumad::runChangeRule(QWidget *field, const std::function<void()> &rule)
{
    // A key is never held up by another program's lock: as the user types,
    // a held file fails the look-up at once. Inside a leave rule (the look-up
    // done again there) the file is waited for as every leave rule waits.
    std::optional<lum::data::NoLockWaits> noWait;
    if (leaveRulesRunning == 0)
        noWait.emplace();
    ++changeRulesRunning;
    const auto done = qScopeGuard([] { --changeRulesRunning; });
    m_lookUpsPending.remove(field);
    try {
        rule();
    } catch (const lum::data::DbError &e) {
        // Only a held file gets here (guarded): the look-up is owed, and
        // the field's leave tells the lock if it still holds then.
        m_lookUpsPending.insert(field, e);
    }
}

void lumad::lookUpAgain(QWidget *field)
{
    if (field == Text15)
        runChangeRule(field, [this] { Text15_Change(); });
    else if (field == Text5)
        runChangeRule(field, [this] { Text5_Change(); });
    else if (const int n = diagnosisNumber(field))
        runChangeRule(field, [this, n] { diagnosisChange(n); });
}

void lumad::Text15_Change()
{
    const auto clearCheck = [this] {
        for (QLabel *p : {jogviszony, VizDijKot}) {
            p->setText(QString());
            p->setAutoFillBackground(true);
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window, QColor(212, 208, 200));
            ui::setSharedPalette(p, pal);
        }
    };
    const auto emptyBlock = [this] {
        m_storedPlace = {};
        for (QLineEdit *e : {Text4, Text5, Text7, Text9, Text10, KGYSzam, Text16, Text17})
            setText(e, QString());
        setText(Text8, QStringLiteral("HUN"));
        setText(MaskEdBox4, lum::dates::kEmptyDate);
        setText(KGYLe, lum::dates::kEmptyDate);
        setText(jogviszony, QString());
        setText(VizDijKot, QString());
    };

    clearCheck();
    QLineEdit *taj = Text15;
    const QString typed = taj->text().trimmed();
    if (typed.isEmpty()) {
        emptyBlock();
        return;
    }
    if (guarded([] { return lumaddata::patientsEmpty(); }, true))
        return;
    const auto row = guarded([&] { return lumaddata::patientByTajPrefix(typed); },
                             std::optional<lumaddata::PatientRow>());
    if (!row) {
        emptyBlock();
        return;
    }
    setText(Text4, row->Neve);
    // The patient's stored town stands when the postcode list does not know
    // the postcode (a fresh installation has no postcodes at all).
    m_storedPlace = {row->Irszam.trimmed(), row->City};
    setText(Text5, row->Irszam);
    setText(Text7, row->Cim);
    setText(Text8, row->Allampol_rov);
    setText(Text9, row->Anyja_neve);
    setText(Text10, row->Leanykori_neve);
    setText(KGYSzam, row->KgySzam);
    setText(KGYLe, row->kgyLeNull || row->KgyLe == lum::dates::kEmptyDateUnderscore
                                         ? lum::dates::kEmptyDate
                                         : row->KgyLe);
    const int n = int(typed.size());
    taj->setText(row->TAJ); // runs this rule once more for the whole number
    taj->setSelection(n, std::max(0, int(taj->text().size()) - n));
    setText(Text16, row->Azon_tipus.left(1));
    setText(Text17, row->Nem.left(1));
    setText(MaskEdBox4, row->Szul_dat);
}

void lumad::Text5_Change()
{
    const QString typed = text(Text5).trimmed();
    if (typed.isEmpty()) {
        setText(Text6, QString());
        return;
    }
    try {
        if (guarded([] { return lumaddata::irszEmpty(); }, true)) {
            keepStoredPlace(typed);
            return;
        }
        if (storedPlaceBelongs(typed))
            return;
        const auto place = guarded([&] { return lumaddata::placeByPostcodePrefix(typed); }, std::optional<QString>());
        if (place)
            setText(Text6, *place);
        else if (!keepStoredPlace(typed))
            setText(Text6, QString());
    } catch (const lum::data::DbError &) {
        // Until the look-up is done the postcode's own stored town stands,
        // and no town of another postcode.
        if (!keepStoredPlace(typed))
            setText(Text6, QString());
        throw;
    }
}

bool lumad::storedPlaceBelongs(const QString &postcode)
{
    // A postcode may name several places: the stored town stays when it is one
    // of them, so that going through the field never moves the patient.
    if (m_storedPlace.postcode.isEmpty() || postcode.trimmed() != m_storedPlace.postcode)
        return false;
    const QString place = m_storedPlace.place;
    if (!guarded([&] { return lumaddata::postcodeHasPlace(postcode, place); }, false))
        return false;
    setText(Text6, place);
    return true;
}

bool lumad::keepStoredPlace(const QString &postcode)
{
    // A look-up that finds nothing never empties the town stored with the
    // patient or the sheet for this very postcode.
    if (m_storedPlace.postcode.isEmpty() || postcode.trimmed() != m_storedPlace.postcode)
        return false;
    setText(Text6, m_storedPlace.place);
    return true;
}

void lumad::Text19_Change()
{
    const bool reszleges = text(Text19).trimmed() == QStringLiteral("0R");
    setText(SSPanel20, reszleges ? u("Térítési kategória/Részl. té. díj:") : u("Térítési kategória:"));
    Label10->setVisible(reszleges);
    Text71->setVisible(reszleges);
    if (!reszleges)
        setText(Text71, QString());
}

void lumad::Text52_Change()
{
    SSCommand3->setVisible(text(Text52).trimmed() != QStringLiteral("0"));
}

void lumad::diagnosisChange(int n)
{
    const QString code = text(diagnosisField(n)).trimmed();
    // No name of an earlier code stays beside one whose look-up is owed.
    setText(diagnosisName(n), QString());
    const auto name = code.isEmpty() ? std::optional<QString>()
                                     : guarded([&] { return lumaddata::diagnosisName(code); }, std::optional<QString>());
    setText(diagnosisName(n), name.value_or(QString()));
}

// ---------------------------------------------------------------------------
// Leave rules
// ---------------------------------------------------------------------------

bool lumad::runLeaveRule(QWidget *field)
{
    if (m_inLeaveRule)
        return true;
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inLeaveRule);

    bool accepted = false;
    try {
        ++leaveRulesRunning;
        const auto done = qScopeGuard([] { --leaveRulesRunning; });
        // A look-up the field's change rule owes (a held file while the user
        // typed) is done first, waiting as the leave rules wait.
        if (m_lookUpsPending.contains(field)) {
            lookUpAgain(field);
            if (const auto owed = m_lookUpsPending.constFind(field); owed != m_lookUpsPending.cend())
                throw *owed;
        }
        accepted = leaveRule(field);
    } catch (const lum::data::DbError &e) {
        // A file another program holds: the value is neither refused nor
        // taken; the user is told why and leaves the field again later.
        refuse(field, lum::data::userReason(e), kHiba, ui::Critical);
        return false;
    }
    // An accepted value needs no second check until the user edits it again
    // (the save checks the focused field only when it was edited).
    if (accepted)
        if (auto *e = qobject_cast<QLineEdit *>(field))
            e->setModified(false);
    return accepted;
}

bool lumad::leaveRule(QWidget *field)
{
    const QWidget *w = field;
    if (w == Text15)
        return Text15_Leave();
    if (w == Text5)
        return Text5_Leave();
    if (w == Text11)
        return Text11_Leave();
    if (w == Text25)
        return Text25_Leave();
    if (w == Text36)
        return Text36_Leave();
    if (w == BeavJelleg)
        return BeavJelleg_Leave();
    if (const int n = diagnosisNumber(w))
        return diagnosisLeave(n);
    if (w == Text9) {
        if (text(field).trimmed().isEmpty()) {
            refuse(field, u("Kötelezően kitöltendő adat!"), kHiba, ui::Critical);
            return false;
        }
        return true;
    }
    if (w == Text3 || w == Text28 || w == Text29 || w == Text30 || w == Text71) {
        if (text(field).trimmed().isEmpty())
            setText(field, QStringLiteral("0"));
        return true;
    }
    if (lumadrules::codedCheck(*this, field)) {
        const lumadrules::LeaveResult r = lumadrules::leaveCoded(*this, field, text(field));
        if (r.newText)
            setText(field, *r.newText);
        if (!r.ok()) {
            ui::msgBox(r.message, ui::Critical, kHiba, this);
            if (w == Text48)
                setText(field, QStringLiteral("10"));
            refocus(field);
            return false;
        }
        return true;
    }
    if (const auto message = lumadrules::leaveDate(*this, field, text(field))) {
        refuse(field, *message, kHibaFelkialto, ui::Critical);
        return false;
    }
    return true;
}

bool lumad::Text15_Leave()
{
    const QString taj = text(Text15);
    if (taj.trimmed().isEmpty())
        return true;
    TAJ_Ellenor(taj);
    // A check under way answers for this TAJ; it is not asked again.
    if (!onlineCheckRunning() && text(jogviszony).trimmed().isEmpty()) {
        if (ui::msgBox(u("Akarja a TAJ jogviszonyt leellenőrizni most?"), int(ui::YesNo) | ui::Question, QString(), this)
            == ui::Yes)
            Command1_Click();
    }
    return true;
}

bool lumad::Text5_Leave()
{
    if (guarded([] { return lumaddata::irszEmpty(); }, true))
        return true;
    const QString postcode = text(Text5);
    if (storedPlaceBelongs(postcode))
        return true;
    // A town the user chose among the postcode's places stays when the user
    // only passes through the postcode.
    const QString town = text(Text6);
    if (!town.trimmed().isEmpty() && guarded([&] { return lumaddata::postcodeHasPlace(postcode, town); }, false))
        return true;
    const auto place = guarded([&] { return lumaddata::placeByPostcode(postcode); }, std::optional<QString>());
    if (place)
        setText(Text6, *place);
    else if (!keepStoredPlace(postcode))
        setText(Text6, QString());
    return true;
}

bool lumad::Text11_Leave()
{
    if (m_listaNyitva == 1)
        return true;
    if (text(SSPanel55).trimmed() == kJavitas)
        return true;
    const QString unit = text(Text11);
    if (unit.trimmed().isEmpty())
        return true;
    if (!guarded([] { return lumaddata::szakrendEmpty(); }, true)
        && !guarded([&] { return lumaddata::szakrendHas(unit); }, false)) {
        ui::msgBox(u("Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!"), ui::Critical, kHiba, this);
        setText(Text11, QString());
        refocus(Text11);
        return false;
    }
    const auto ajanlat = guarded([&] { return egysegAjanlat(unit.trimmed()); }, EgysegAjanlat{QStringLiteral("1"), {}});
    if (ajanlat.orvos)
        setText(Text13, *ajanlat.orvos);
    setText(Text14, ajanlat.naplo);
    return true;
}

bool lumad::diagnosisLeave(int n)
{
    QLineEdit *field = diagnosisField(n);
    const QString code = text(field);
    if (code.trimmed().isEmpty())
        return true;
    const QString nev = guarded([&] { return Visszaad_Diagnos(code); }, QStringLiteral(" "));
    if (nev.trimmed().isEmpty()) {
        ui::msgBox(u("Nincs ilyen 'BNO kód'!"), ui::Critical, kHiba, this);
        setText(field, QString());
        refocus(field);
        return false;
    }
    return true;
}

bool lumad::Text36_Leave()
{
    const QString code = text(Text36);
    if (code.trimmed().isEmpty())
        return true;
    const QString nev = guarded([&] { return Visszaad_beav(code); }, QStringLiteral(" "));
    if (nev.trimmed().isEmpty()) {
        ui::msgBox(u("Nincs ilyen 'Beavatkozás kód'!"), ui::Critical, kHiba, this);
        setText(Text36, QString());
        refocus(Text36);
        return false;
    }
    return true;
}

bool lumad::BeavJelleg_Leave()
{
    const QString kind = text(BeavJelleg);
    static const QStringList kinds = {QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("D")};
    if (kind.trimmed().isEmpty() || kinds.contains(kind))
        return true;
    ui::msgBox(u("Nincs ilyen típusú 'Beavatkozás jelleg'!"), ui::Critical, kHiba, this);
    setText(BeavJelleg, QStringLiteral("A"));
    refocus(BeavJelleg);
    return false;
}

bool lumad::Text25_Leave()
{
    if (text(Text15).trimmed().isEmpty()) {
        ui::msgBox(u("A táppénzes adatok kitöltéséhez meg kell adni a páciens adatokat!"), ui::Critical, kHiba, this);
        refocus(Text15);
        return false;
    }
    if (text(Text31).trimmed().isEmpty()) {
        ui::msgBox(u("A táppénzes adatok kitöltéséhez meg kell a fődiagnózist!"), ui::Critical, kHiba, this);
        refocus(Text31);
        return false;
    }
    prepareSickPayCase();
    if (m_tappenzHiba) {
        refocus(Text25);
        return false;
    }
    return true;
}

} // namespace lum::sheet
