/*
 * Builds and runs the institution record window: twelve entry fields placed in twips by
 * ui::FormBuilder, plus a status line and the Tárol and Kilépés buttons. At each activation,
 * Form_Activate loads the intezet record only the first time (guarded by the hidden SSCheck1), but
 * rereads the ZUDAK login every time. A failed read disables the record fields and clears
 * m_recordRead. Tárol runs storeRecord, which gathers the fields into an Institution and passes it
 * through checkInstitution and storeInstitution. It then saves the login and password to
 * setup.ini. m_order is the single list behind the Enter and arrow-key chain, the InstitutionField
 * numbering used for focus, and recordFields.
 */
#include "refdata/intad.h"
#include "refdata/institution.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "platform/secret.h"
#include "platform/setupini.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lum::refdata {

intad::intad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("intad"));
    setWindowTitle(QStringLiteral("Az intézmény adatainak megadása"));
    // Loading the window fixes where setup.ini is.
    setIniPathOnce();

    // Labels on the left, fields on the right; every field label is followed
    // by blanks and a colon.
    const ui::FormBuilder b(this);
    // In twips: lx is the left edge of the labels, fx the left edge of the fields, and lw the
    // label width. Each row sits 420 below the previous one.
    const int lx = 240, fx = 3600, lw = 3300;
    Label10 = b.label(QStringLiteral("Label10"), QStringLiteral("Intézeti adatok:"), {lx, 120, 4000, 300});
    int y = 480;
    auto label = [&](const QString &name, const QString &text) { return b.label(name, text, {lx, y, lw, 300}); };
    // A field's box runs from 30 above its label's top to 300 below it, so it overlaps the
    // 300-high label on both sides.
    auto at = [&](int width) { return ui::Twips{fx, y - 30, width, 330}; };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Az intézet neve           :"));
    // The third argument is the typing limit, as the 20 of the login and password shows. The name
    // takes up to 120 characters.
    Text1 = b.edit(QStringLiteral("Text1"), at(5400), 120);
    y += 420;
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Az intézet gyógyinfok kódja   :"));
    Text2 = b.edit(QStringLiteral("Text2"), at(900), 5);
    y += 420;
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Az ellátó orvos kódja     :"));
    Text3 = b.edit(QStringLiteral("Text3"), at(900), 5);
    y += 420;
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("A szakrendelő kódja       :"));
    Text4 = b.edit(QStringLiteral("Text4"), at(1400), 9);
    y += 420;
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Az intézet címe           :"));
    // The postcode and the place share one row. The place starts 800 twips right of the field
    // column, after the 700-wide postcode.
    Irsz = b.edit(QStringLiteral("Irsz"), at(700), 4);
    Text5 = b.edit(QStringLiteral("Text5"), {fx + 800, y - 30, 4600, 330}, 50);
    y += 420;
    // The street address has no label of its own; it takes the row under the postcode and place.
    Cim = b.edit(QStringLiteral("Cim"), at(5400), 50);
    y += 420;
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("Bankszámlaszám            :"));
    // The masks come from institution.h: the bank account is three groups of eight, and the tax
    // number is eight, one and two.
    MaskEdBox1 = b.masked(QStringLiteral("MaskEdBox1"), kBankMask, at(3400));
    y += 420;
    Label7 = label(QStringLiteral("Label7"), QStringLiteral("Adóigazgatási azon. szám  :"));
    MaskEdBox2 = b.masked(QStringLiteral("MaskEdBox2"), kTaxMask, at(2000));
    y += 420;
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("Az intézet KVF kódja      :"));
    Text8 = b.edit(QStringLiteral("Text8"), at(800), 4);
    y += 420;
    Label11 = b.label(QStringLiteral("Label11"),
                      QStringLiteral("On-line jogviszony ellenőrzéshez szükséges bejelentkező adatok:"), {lx, y, 8000, 300});
    y += 420;
    // The login and the password: typing stops at 20 characters, a longer
    // value found in setup.ini is shown (and stored back) whole.
    Label12 = label(QStringLiteral("Label12"), QStringLiteral("Bejelentkező név          :"));
    Text6 = b.edit(QStringLiteral("Text6"), at(3000), 20);
    y += 420;
    Label13 = label(QStringLiteral("Label13"), QStringLiteral("Jelszó:"));
    Text7 = b.edit(QStringLiteral("Text7"), at(3000), 20);
    y += 420;
    Text7->setEchoMode(QLineEdit::Password);
    // The buttons stand 100 twips below the last field row.
    SSCommand1 = b.button(QStringLiteral("SSCommand1"), QStringLiteral("Tárol"), {3600, y + 100, 1500, 420});
    SSCommand2 = b.button(QStringLiteral("SSCommand2"), QStringLiteral("Kilépés"), {5400, y + 100, 1500, 420});
    // A click on a button takes the focus, as the fields' leave colours expect.
    SSCommand1->setFocusPolicy(Qt::StrongFocus);
    SSCommand2->setFocusPolicy(Qt::StrongFocus);
    // Two lines: a store refused for a lock tells its cause after the
    // failure, wider than the window; the line breaks between words.
    SSPanel9 = b.label(QStringLiteral("SSPanel9"), QString(), {0, y + 700, 9300, 720});
    SSPanel9->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SSPanel9->setWordWrap(true);
    // SSCheck1 has no geometry and is never shown. It only records that the first activation has
    // loaded the record.
    SSCheck1 = b.check(QStringLiteral("SSCheck1"), QStringLiteral("elso betöltődés-e"), {});
    SSCheck1->hide();
    // 1860 twips are left below the last row: the buttons take y+100 to y+520, and the two-line
    // status panel takes y+700 to y+1420.
    screen::resizeTwips(this, 9300, y + 1860);

    // Enter and the arrow keys move along the fields; Enter in the KVF code
    // also stores, Enter in the password does nothing.
    m_order = {Text1, Text2, Text3, Text4, Irsz, Text5, Cim, MaskEdBox1, MaskEdBox2, Text8, Text6, Text7};
    // Enter and Down move to the next field, and Up to the previous one. The last field (the
    // password) gets a no-move Enter and no Down, and the first gets no Up.
    for (int i = 0; i < m_order.size(); ++i) {
        QWidget *w = m_order.at(i);
        const bool masked = w == MaskEdBox1 || w == MaskEdBox2;
        ui::applyFocusStyle(w, {true, !masked, true});
        ui::FieldKeys keys;
        if (i + 1 < m_order.size()) {
            keys.enter = ui::focusTo(m_order.at(i + 1));
            keys.down = ui::focusTo(m_order.at(i + 1));
        } else {
            keys.enter = ui::noMove();
        }
        if (i > 0)
            keys.up = ui::focusTo(m_order.at(i - 1));
        // This replaces the move set above, so Enter in the KVF code stores instead of going to
        // the login. Down still moves on.
        if (w == Text8)
            keys.enter = [this] { SSCommand1_Click(); };
        ui::setFieldKeys(w, keys);
    }
    // Every change of the postcode text, whether typed or set by Form_Activate, looks up the
    // place.
    connect(Irsz, &QLineEdit::textChanged, this, &intad::Irsz_Change);
    connect(SSCommand1, &QPushButton::clicked, this, &intad::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &intad::SSCommand2_Click);
}

QWidget *intad::field(int number) const
{
    // The number is an InstitutionField value, which follows m_order. Out of range gives null, and
    // storeRecord then shows the refusal with showOutcome instead of at a field.
    return number >= 0 && number < m_order.size() ? m_order.at(number) : nullptr;
}

QList<QWidget *> intad::recordFields() const
{
    // FText8 is the tenth value, so mid takes Text1 to Text8 in m_order and leaves out the login
    // and password at the end.
    return m_order.mid(0, FText8 + 1);
}

void intad::changeEvent(QEvent *event)
{
    // Form_Activate runs before the base class handles the event.
    if (ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void intad::Form_Activate()
{
    QString unreadable;
    // Only the first activation loads the record; later ones keep what the user has typed. The
    // login and password below are still reread every time.
    if (!SSCheck1->isChecked()) {
        SSPanel9->clear();
        screen::centre(this);
        std::optional<Institution> record;
        try {
            record = loadInstitution();
        } catch (const data::DbError &e) {
            // The status line gets the reason at once. The longer text is kept for a box shown
            // after the focus has moved.
            SSPanel9->setText(QStringLiteral(" Hiba: ") + data::userReason(e));
            unreadable = kInstitutionUnreadable + QStringLiteral("\r\n") + data::userReason(e);
        }
        // Fields that show nothing because the record could not be read are
        // not offered: a store would write that nothing over the stored record.
        m_recordRead = unreadable.isEmpty();
        for (QWidget *w : recordFields())
            w->setEnabled(m_recordRead);
        // No record, whether from an empty table or a failed read, empties every record field and
        // both masks.
        if (!record) {
            for (QLineEdit *e : {Text1, Text2, Text3, Text4, Irsz, Text5, Cim, Text8})
                e->clear();
            MaskEdBox1->clearMask();
            MaskEdBox2->clearMask();
        } else {
            ui::setTextWhole(Text1, record->intNev);
            ui::setTextWhole(Text2, record->gyogyiKod);
            ui::setTextWhole(Text3, record->orvKod);
            ui::setTextWhole(Text4, record->szakrendKod);
            ui::setTextWhole(Text5, record->city);
            // A stored "0" or missing value leaves the mask empty instead of showing a zero in it.
            if (meansNone(record->bankszamla))
                MaskEdBox1->clearMask();
            else
                MaskEdBox1->setMaskText(record->bankszamla);
            if (meansNone(record->adoigSzam))
                MaskEdBox2->clearMask();
            else
                MaskEdBox2->setMaskText(record->adoigSzam);
            ui::setTextWhole(Text8, record->kvfKod);
            // The postcode's look-up sets the place name the postcode table gives.
            ui::setTextWhole(Irsz, record->irsz);
            ui::setTextWhole(Cim, record->cim);
        }
    }
    ui::setTextWhole(Text6, zudakLogin());
    ui::setTextWhole(Text7, zudakPassword());
    if (!unreadable.isEmpty()) {
        // The record fields are disabled now, so the focus goes to the login, which can still be
        // stored.
        Text6->setFocus(Qt::OtherFocusReason);
        ui::msgBox(unreadable, ui::Critical, QStringLiteral("Hiba"), this);
    }
    // A second read of the password, made only to learn whether its protected value could be
    // opened. The warning then comes at every activation.
    if (settings::readSecret(QStringLiteral("ZUDAK"), QStringLiteral("Password")).cannotOpen)
        ui::msgBox(secret::cannotOpenMessage(), ui::OkOnly | ui::Exclamation, QStringLiteral("Figyelmeztetés"), this);
    // Set last, so the next activation skips the record load.
    SSCheck1->setChecked(true);
}

void intad::Irsz_Change()
{
    try {
        // No value leaves the place as typed; an empty string clears it.
        if (const std::optional<QString> place = placeForPostcode(Irsz->text()))
            Text5->setText(*place);
    } catch (const data::DbError &) {
        // Without a readable postcode table the place is typed by hand.
    }
}

Institution intad::fields() const
{
    // Positional: the order matches Institution's members, with the postcode before the place and
    // the address, and the masks' texts for the account and tax number.
    return Institution{Text1->text(),  Text2->text(), Text3->text(),           Text4->text(),
                       Irsz->text(),   Text5->text(), Cim->text(),             MaskEdBox1->maskText(),
                       MaskEdBox2->maskText(), Text8->text()};
}

void intad::SSCommand1_Click()
{
    // With an unreadable record, no check and no write is made, and only the login is stored. A
    // refused check or write returns before the login is saved.
    if (m_recordRead && !storeRecord())
        return;
    // A record that could not be read is left as stored: only the login is.
    SSPanel9->setText(QStringLiteral(" Adatok tárolása megtörtént!"));
    if (!saveZudak(Text6->text(), Text7->text()))
        SSPanel9->setText(QStringLiteral(" Hiba: A bejelentkező adatok tárolása nem sikerült (setup.ini)!"));
}

bool intad::storeRecord()
{
    const Institution record = fields();
    const InstitutionCheck check = checkInstitution(record);
    // A refusal is told in one of three ways: a missing field in the status line with the cursor
    // put back, a short code in a box at its field, or a plain outcome box when the number names
    // no field.
    if (!check.ok()) {
        QWidget *const at = field(check.focus);
        if (check.status) {
            SSPanel9->setText(check.message);
            ui::returnFocusTo(at);
        } else if (at) {
            ui::refuseAt(at, check.message, check.style, check.title);
        } else {
            showOutcome(check, this);
        }
        return false;
    }
    try {
        storeInstitution(record);
    } catch (const data::DbError &e) {
        // The record is not stored, and false stops SSCommand1_Click before the login is saved.
        SSPanel9->setText(QStringLiteral(" Hiba: Az adatok tárolása nem sikerült! ") + data::userReason(e));
        return false;
    }
    return true;
}

void intad::SSCommand2_Click()
{
    close();
}

} // namespace lum::refdata
