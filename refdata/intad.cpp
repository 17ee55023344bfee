#include "refdata/intad.h"
#include "refdata/institution.h"

#include "data/database.h"
#include "platform/dialogs.h"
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

namespace {
QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    screen::setGeometryTwips(l, left, top, width, 300);
    return l;
}
} // namespace

intad::intad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("intad"));
    m_boxReturn = new shell::BoxReturn(this);
    setWindowTitle(QStringLiteral("Az intézmény adatainak megadása"));
    // Loading the window fixes where setup.ini is.
    setIniPathOnce();

    Text1 = lineEdit(this, QStringLiteral("Text1"), 120);
    Text2 = lineEdit(this, QStringLiteral("Text2"), 5);
    Text3 = lineEdit(this, QStringLiteral("Text3"), 5);
    Text4 = lineEdit(this, QStringLiteral("Text4"), 9);
    Irsz = lineEdit(this, QStringLiteral("Irsz"), 4);
    Text5 = lineEdit(this, QStringLiteral("Text5"), 50);
    Cim = lineEdit(this, QStringLiteral("Cim"), 50);
    MaskEdBox1 = new ui::MaskedEdit(kBankMask, QLatin1Char(' '), this);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox2 = new ui::MaskedEdit(kTaxMask, QLatin1Char(' '), this);
    MaskEdBox2->setObjectName(QStringLiteral("MaskEdBox2"));
    Text8 = lineEdit(this, QStringLiteral("Text8"), 4);
    Text6 = lineEdit(this, QStringLiteral("Text6"), 20);
    Text7 = lineEdit(this, QStringLiteral("Text7"), 20);
    Text7->setEchoMode(QLineEdit::Password);
    SSCheck1 = new QCheckBox(QStringLiteral("elso betöltődés-e"), this);
    SSCheck1->setObjectName(QStringLiteral("SSCheck1"));
    SSCheck1->hide();
    SSPanel9 = new QLabel(this);
    SSPanel9->setObjectName(QStringLiteral("SSPanel9"));
    SSPanel9->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SSCommand1 = new QPushButton(QStringLiteral("Tárol"), this);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand2 = new QPushButton(QStringLiteral("Kilépés"), this);
    SSCommand2->setObjectName(QStringLiteral("SSCommand2"));

    // Layout in twips: labels on the left, fields on the right.
    const int lx = 240, fx = 3600, lw = 3300;
    label(this, QStringLiteral("Label10"), QStringLiteral("Intézeti adatok:"), lx, 120, 4000);
    int y = 480;
    auto row = [&](const QString &name, const QString &text, QWidget *w, int width) {
        label(this, name, text, lx, y, lw);
        screen::setGeometryTwips(w, fx, y - 30, width, 330);
        y += 420;
    };
    row(QStringLiteral("Label1"), QStringLiteral("Az intézet neve           :"), Text1, 5400);
    row(QStringLiteral("Label2"), QStringLiteral("Az intézet gyógyinfok kódja   :"), Text2, 900);
    row(QStringLiteral("Label3"), QStringLiteral("Az ellátó orvos kódja     :"), Text3, 900);
    row(QStringLiteral("Label4"), QStringLiteral("A szakrendelő kódja       :"), Text4, 1400);
    label(this, QStringLiteral("Label5"), QStringLiteral("Az intézet címe           :"), lx, y, lw);
    screen::setGeometryTwips(Irsz, fx, y - 30, 700, 330);
    screen::setGeometryTwips(Text5, fx + 800, y - 30, 4600, 330);
    y += 420;
    screen::setGeometryTwips(Cim, fx, y - 30, 5400, 330);
    y += 420;
    row(QStringLiteral("Label6"), QStringLiteral("Bankszámlaszám            :"), MaskEdBox1, 3400);
    row(QStringLiteral("Label7"), QStringLiteral("Adóigazgatási azon. szám  :"), MaskEdBox2, 2000);
    row(QStringLiteral("Label8"), QStringLiteral("Az intézet KVF kódja      :"), Text8, 800);
    label(this, QStringLiteral("Label11"),
          QStringLiteral("On-line jogviszony ellenőrzéshez szükséges bejelentkező adatok:"), lx, y, 8000);
    y += 420;
    row(QStringLiteral("Label12"), QStringLiteral("Bejelentkező név          :"), Text6, 3000);
    row(QStringLiteral("Label13"), QStringLiteral("Jelszó:"), Text7, 3000);
    screen::setGeometryTwips(SSCommand1, 3600, y + 100, 1500, 420);
    screen::setGeometryTwips(SSCommand2, 5400, y + 100, 1500, 420);
    screen::setGeometryTwips(SSPanel9, 0, y + 700, 9300, 360);
    screen::resizeTwips(this, 9300, y + 1500);

    // Enter and the arrow keys move along the fields; Enter in the KVF code
    // also stores, Enter in the password does nothing.
    m_order = {Text1, Text2, Text3, Text4, Irsz, Text5, Cim, MaskEdBox1, MaskEdBox2, Text8, Text6, Text7};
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
        if (w == Text8)
            keys.enter = [this] { SSCommand1_Click(); };
        ui::setFieldKeys(w, keys);
    }
    connect(Irsz, &QLineEdit::textChanged, this, &intad::Irsz_Change);
    connect(SSCommand1, &QPushButton::clicked, this, &intad::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &intad::SSCommand2_Click);
}

QWidget *intad::field(int number) const
{
    return number >= 0 && number < m_order.size() ? m_order.at(number) : nullptr;
}

void intad::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_boxReturn->fromBox())
        Form_Activate();
    QWidget::changeEvent(event);
}

void intad::Form_Activate()
{
    if (!SSCheck1->isChecked()) {
        SSPanel9->clear();
        screen::centre(this);
        std::optional<Institution> record;
        try {
            record = loadInstitution();
        } catch (const data::DbError &e) {
            SSPanel9->setText(QStringLiteral(" Hiba: ") + e.message);
        }
        if (!record) {
            for (QLineEdit *e : {Text1, Text2, Text3, Text4, Irsz, Text5, Cim, Text8})
                e->clear();
            MaskEdBox1->clearMask();
            MaskEdBox2->clearMask();
        } else {
            ui::setLimitedText(Text1, record->intNev, 120);
            ui::setLimitedText(Text2, record->gyogyiKod, 5);
            ui::setLimitedText(Text3, record->orvKod, 5);
            ui::setLimitedText(Text4, record->szakrendKod, 9);
            ui::setLimitedText(Text5, record->city, 50);
            if (meansNone(record->bankszamla))
                MaskEdBox1->clearMask();
            else
                MaskEdBox1->setMaskText(record->bankszamla);
            if (meansNone(record->adoigSzam))
                MaskEdBox2->clearMask();
            else
                MaskEdBox2->setMaskText(record->adoigSzam);
            ui::setLimitedText(Text8, record->kvfKod, 4);
            // The postcode's look-up sets the place name the postcode table gives.
            ui::setLimitedText(Irsz, record->irsz, 4);
            ui::setLimitedText(Cim, record->cim, 50);
        }
    }
    Text6->setText(zudakLogin());
    Text7->setText(zudakPassword());
    if (settings::readSecret(QStringLiteral("ZUDAK"), QStringLiteral("Password")).cannotOpen)
        ui::msgBox(secret::cannotOpenMessage(), ui::OkOnly | ui::Exclamation, QStringLiteral("Figyelmeztetés"), this);
    SSCheck1->setChecked(true);
}

void intad::Irsz_Change()
{
    try {
        if (const std::optional<QString> place = placeForPostcode(Irsz->text()))
            Text5->setText(*place);
    } catch (const data::DbError &) {
        // Without a readable postcode table the place is typed by hand.
    }
}

Institution intad::fields() const
{
    return Institution{Text1->text(),  Text2->text(), Text3->text(),           Text4->text(),
                       Irsz->text(),   Text5->text(), Cim->text(),             MaskEdBox1->maskText(),
                       MaskEdBox2->maskText(), Text8->text()};
}

void intad::SSCommand1_Click()
{
    const Institution record = fields();
    const InstitutionCheck check = checkInstitution(record);
    if (!check.ok) {
        if (check.status)
            SSPanel9->setText(check.message);
        else
            ui::msgBox(check.message, ui::Critical, QStringLiteral("Hiba"), this);
        if (QWidget *w = field(check.field))
            w->setFocus();
        return;
    }
    try {
        storeInstitution(record);
    } catch (const data::DbError &e) {
        SSPanel9->setText(QStringLiteral(" Hiba: Az adatok tárolása nem sikerült! ") + e.message);
        return;
    }
    SSPanel9->setText(QStringLiteral(" Adatok tárolása megtörtént!"));
    if (!saveZudak(Text6->text(), Text7->text()))
        SSPanel9->setText(QStringLiteral(" Hiba: A bejelentkező adatok tárolása nem sikerült (setup.ini)!"));
}

void intad::SSCommand2_Click()
{
    close();
}

} // namespace lum::refdata
