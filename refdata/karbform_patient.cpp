/*
 * Builds, fills and stores the patient master frame of karbform. buildPatientFrame lays out nine
 * text boxes in Text15, two coded lists, two masked date boxes and a country label, which the
 * citizenship code box updates as it changes. setupPatientKeys chains the boxes from TAJ through
 * the citizenship code for keyboard movement. fillPatientFrame loads a Data1 row or blank values
 * and sets the title. SSCommand14_Click collects every box into PatientFields for storePatient,
 * and the title written at fill time decides whether that adds or changes a row.
 */
#include "refdata/karbform.h"
#include "data/pagedmodel.h"
#include "refdata/patients.h"

#include "codes/kodlistak.h"
#include "platform/maskededit.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

// The patient master frame of the browser.
namespace lum::refdata {

void karbform::buildPatientFrame()
{
    SSFrame7 = ui::FormBuilder(this).raisedPanel(QStringLiteral("SSFrame7"), {0, 0, 7800, 6300}, true);
    const ui::FormBuilder f(SSFrame7);
    Label14 = f.label(QStringLiteral("Label14"), QString(), {5400, 90, 2300, 300});
    // These values go to f.edit for Text15(0) to Text15(8) in index order: TAJ, name, postcode,
    // city, address, mother's name, maiden name, citizenship code and Közgyógy number. The rows,
    // keys and store below all use these indexes.
    const int limits[] = {9, 30, 4, 30, 30, 30, 30, 3, 20};
    for (int i = 0; i < 9; ++i)
        Text15.append(f.edit(QStringLiteral("Text15(%1)").arg(i), {}, limits[i]));
    Combo3 = f.combo(QStringLiteral("Combo3"), {}, true);
    Combo2 = f.combo(QStringLiteral("Combo2"), {}, true);
    // The lists of the sheet's coded fields.
    Combo3->addItems(codes::kodlista(codes::Kodlista::AzonTipus));
    Combo2->addItems(codes::kodlista(codes::Kodlista::Nem));
    // Both date boxes take a mask of four, two and two digits separated by dots, with '_' as the
    // blank character.
    MaskEdBox1 = f.masked(QStringLiteral("MaskEdBox1"), QStringLiteral("####.##.##."), {}, QLatin1Char('_'));
    MaskEdBox2 = f.masked(QStringLiteral("MaskEdBox2"), QStringLiteral("####.##.##."), {}, QLatin1Char('_'));
    Allam = f.label(QStringLiteral("Allam"), QString(), {});

    // Each row call places one line and moves y down by 400. TAJ lands at 450, identifier type at
    // 850, sex at 1250, birth date at 1650 and name at 2050. The Közgy. ig. lejárat row ends up at
    // 4850 and the buttons at 5350, inside the 6300-high frame.
    int y = 450;
    auto row = [&](const QString &caption, QWidget *w, int width) {
        frameRow(f, caption, w, y, 2200, width);
        y += 400;
    };
    row(QStringLiteral("TAJ:"), Text15.at(0), 1300);
    // The longest identifier type has 50 characters: the list is as wide as the frame allows.
    row(QStringLiteral("Azonositó tipus:"), Combo3, 5300);
    row(QStringLiteral("Nem:"), Combo2, 1500);
    row(QStringLiteral("Születési dátum:"), MaskEdBox1, 1500);
    row(QStringLiteral("Név:"), Text15.at(1), 4000);
    // Postcode and city share one line, so this row and the citizenship row step y by hand instead
    // of through row. The city box sits 30 higher, at x 3000.
    frameRow(f, QStringLiteral("Lakhely:"), Text15.at(2), y, 2200, 700);
    f.place(Text15.at(3), Text15.at(3)->objectName(), {3000, y - 30, 3200, 330});
    y += 400;
    row(QStringLiteral("Cim:"), Text15.at(4), 4000);
    row(QStringLiteral("Anyja neve:"), Text15.at(5), 4000);
    row(QStringLiteral("Leánykori neve:"), Text15.at(6), 4000);
    frameRow(f, QStringLiteral("Állampolgárság:"), Text15.at(7), y, 2200, 700);
    f.place(Allam, Allam->objectName(), {3000, y, 4500, 300});
    y += 400;
    row(QStringLiteral("Közgyógy. ig. szám:"), Text15.at(8), 2600);
    row(QStringLiteral("Közgy. ig. lejárat:"), MaskEdBox2, 1500);
    SSCommand14 = f.button(QStringLiteral("SSCommand14"), QStringLiteral("Rögzít"), {2200, y + 100, 1300, 400});
    SSCommand13 = f.button(QStringLiteral("SSCommand13"), QStringLiteral("Kilép"), {3600, y + 100, 1300, 400});
    connect(SSCommand14, &QPushButton::clicked, this, &karbform::SSCommand14_Click);
    connect(SSCommand13, &QPushButton::clicked, this, &karbform::SSCommand13_Click);
    // The country of the citizenship code, on every change.
    connect(Text15.at(7), &QLineEdit::textChanged, this, [this](const QString &text) {
        // When countryOf finds no country, Allam keeps its previous text.
        if (const std::optional<QString> country = countryOf(text))
            Allam->setText(*country);
    });
}

void karbform::setupPatientKeys()
{
    // Patients: TAJ, type, sex, birth date, name, postcode, place, address,
    // mother's name, maiden name, citizenship.
    for (QLineEdit *e : Text15)
        ui::applyFocusStyle(e);
    ui::applyFocusStyle(Combo3, {true, false, true});
    ui::applyFocusStyle(Combo2, {true, false, true});
    ui::applyFocusStyle(MaskEdBox1, {true, false, true});
    // These boxes, from name to citizenship code, are listed in the order Enter walks them.
    // Text15(8) and MaskEdBox2 are outside the chain and get no keys here.
    const QList<QWidget *> patientChain = {Text15.at(1), Text15.at(2), Text15.at(3), Text15.at(4), Text15.at(5),
                                           Text15.at(6), Text15.at(7)};
    ui::setFieldKeys(Text15.at(0), {ui::focusTo(Combo3), ui::focusTo(Combo3), ui::noMove(), {}});
    ui::setFieldKeys(Combo3, {ui::focusTo(Combo2), {}, {}, {}});
    ui::setFieldKeys(Combo2, {ui::focusTo(MaskEdBox1), {}, {}, {}});
    ui::setFieldKeys(MaskEdBox1, {ui::focusTo(Text15.at(1)), ui::focusTo(Text15.at(1)), ui::focusTo(Combo2), {}});
    // The loop stops one short of the end, so it sets keys for Text15(1) to Text15(6). For i = 0,
    // Text15(1) goes forward to Text15(2) and back to MaskEdBox1. For i = 5, Text15(6) goes
    // forward to Text15(7) and back to Text15(5). The cast gives both branches of the conditional
    // the same pointer type.
    for (int i = 0; i + 1 < patientChain.size(); ++i) {
        QWidget *previous = i == 0 ? static_cast<QWidget *>(MaskEdBox1) : patientChain.at(i - 1);
        ui::setFieldKeys(patientChain.at(i), {ui::focusTo(patientChain.at(i + 1)), ui::focusTo(patientChain.at(i + 1)),
                                          ui::focusTo(previous), {}});
    }
    // The last box of the chain stores instead of moving on, as TTT does in the drug frame.
    ui::setFieldKeys(Text15.at(7), {[this] { SSCommand14_Click(); }, ui::noMove(), ui::focusTo(Text15.at(6)), {}});
}

void karbform::fillPatientFrame(bool modify, int row)
{
    auto named = [this, row](const QString &column) { return Data1->value(row, column); };
    Label14->setText(frameTitle(modify));
    if (!modify) {
        Combo3->setCurrentIndex(0);
        Combo3->setEditText(Combo3->itemText(0));
        Combo2->setCurrentIndex(0);
        Combo2->setEditText(Combo2->itemText(0));
        for (QLineEdit *e : Text15)
            ui::setTextWhole(e, QString());
        Text15.at(0)->setFocus();
        // Allam is cleared after the citizenship box is emptied, because the textChanged handler
        // leaves the label unchanged whenever countryOf finds nothing.
        Allam->clear();
        MaskEdBox1->clearMask();
        MaskEdBox2->clearMask();
        return;
    }
    auto text = [&](const QString &column) {
        const QVariant v = named(column);
        return v.isNull() ? QString() : v.toString();
    };
    ui::setTextWhole(Text15.at(0), text(QStringLiteral("TAJ")));
    Combo3->setEditText(text(QStringLiteral("Azon_tipus")));
    Combo2->setEditText(text(QStringLiteral("Nem")));
    MaskEdBox1->clearMask();
    MaskEdBox1->setMaskText(text(QStringLiteral("Szul_dat")));
    ui::setTextWhole(Text15.at(1), text(QStringLiteral("Neve")));
    ui::setTextWhole(Text15.at(2), text(QStringLiteral("Irszam")));
    ui::setTextWhole(Text15.at(3), text(QStringLiteral("City")));
    ui::setTextWhole(Text15.at(4), text(QStringLiteral("Cim")));
    ui::setTextWhole(Text15.at(5), text(QStringLiteral("Anyja_neve")));
    ui::setTextWhole(Text15.at(6), text(QStringLiteral("Leanykori_neve")));
    ui::setTextWhole(Text15.at(7), text(QStringLiteral("Allampol_rov")));
    ui::setTextWhole(Text15.at(8), text(QStringLiteral("KgySzam")));
    MaskEdBox2->clearMask();
    MaskEdBox2->setMaskText(text(QStringLiteral("KgyLe")));
    Text15.at(0)->setFocus();
}

void karbform::SSCommand14_Click()
{
    RowTarget target = frameTarget();
    // "Módosítás" changes the row the frame was opened for; "Új felvétele" adds one.
    if (Label14->text().startsWith(QStringLiteral("Ú")))
        target.rowId = -1;
    PatientFields f;
    f.taj = Text15.at(0)->text();
    f.azonTipus = Combo3->currentText();
    f.nem = Combo2->currentText();
    f.szulDat = MaskEdBox1->maskText();
    f.neve = Text15.at(1)->text();
    f.irszam = Text15.at(2)->text();
    f.city = Text15.at(3)->text();
    f.cim = Text15.at(4)->text();
    f.anyjaNeve = Text15.at(5)->text();
    f.leanykoriNeve = Text15.at(6)->text();
    f.allampolRov = Text15.at(7)->text();
    f.kgySzam = Text15.at(8)->text();
    f.kgyLe = MaskEdBox2->maskText();
    // Only these fields have a box to point back to; any other field number gives nullptr.
    afterStore(storePatient(target, f), -1, [this](int field) -> QWidget * {
        switch (field) {
        case PatientSzulDat: return MaskEdBox1;
        case PatientNeve: return Text15.at(1);
        case PatientIrszam: return Text15.at(2);
        case PatientCity: return Text15.at(3);
        case PatientCim: return Text15.at(4);
        case PatientAnyjaNeve: return Text15.at(5);
        case PatientAllampolRov: return Text15.at(7);
        default: return nullptr;
        }
    });
}

void karbform::SSCommand13_Click() { closeFrame(); }

} // namespace lum::refdata
