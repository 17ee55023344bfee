/*
 * Builds, fills and stores the own-drug editing frame of karbform. buildDrugFrame creates the
 * panel and its boxes, and setupDrugKeys chains them for keyboard movement. fillDrugFrame loads
 * either a row of Data1 or blank values. The store button reads the boxes back into DrugFields and
 * hands them to storeDrug. Whether that adds or changes a row depends on the title fillDrugFrame
 * wrote into Label15, so a fill must come before each store.
 */
#include "refdata/karbform.h"
#include "data/pagedmodel.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

// The own drug list frame of the browser.
namespace lum::refdata {

void karbform::buildDrugFrame()
{
    SajgyogyszFrame = ui::FormBuilder(this).raisedPanel(QStringLiteral("SajgyogyszFrame"), {0, 0, 9200, 4200}, true);
    const ui::FormBuilder f(SajgyogyszFrame);
    Label15 = f.label(QStringLiteral("Label15"), QString(), {6800, 90, 2300, 300});
    Forma = f.combo(QStringLiteral("Forma"), {}, true);
    Forma->addItems({QStringLiteral("Tabl."), QStringLiteral("Caps."), QStringLiteral("Ovulum"), QStringLiteral("Ung."),
                     QStringLiteral("Sol."), QStringLiteral("Inj."), QStringLiteral("Supp.")});
    Nev = f.edit(QStringLiteral("Nev"), {}, 100);
    // Sz gets fixed geometry instead of a frameRow, so it sits at the right end of the Nev row,
    // after its Label17 caption at x 6800.
    Sz = f.edit(QStringLiteral("Sz"), {7400, 840, 700, 330}, 4);
    Mennyiseg = f.edit(QStringLiteral("Mennyiseg"), {}, 5);
    // Three lines with a scroll bar; Enter starts a new line; at most 50 characters.
    Alkalmazas = f.multiLine(QStringLiteral("Alkalmazas"), {}, 50);
    Alkalmazas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TTT = f.edit(QStringLiteral("TTT"), {}, 9);
    frameRow(f, QStringLiteral("Forma:"), Forma, 450, 1500, 1600);
    frameRow(f, QStringLiteral("Név:"), Nev, 870, 1500, 5200);
    Label17 = f.label(QStringLiteral("Label17"), QStringLiteral("Sz. :"), {6800, 870, 600, 300});
    frameRow(f, QStringLiteral("Mennyiség:"), Mennyiseg, 1290, 1500, 900);
    frameRow(f, QStringLiteral("Alkalmazás:"), Alkalmazas, 1710, 1500, 6600);
    // Placed again after frameRow. The box starts 30 higher, at 1680, and is 900 tall, which
    // leaves room for its three lines.
    f.place(Alkalmazas, Alkalmazas->objectName(), {1500, 1680, 6600, 900});
    frameRow(f, QStringLiteral("TTT:"), TTT, 2750, 1500, 1400);
    SSCommand16 = f.button(QStringLiteral("SSCommand16"), QStringLiteral("Rögzít"), {1500, 3300, 1300, 400});
    SSCommand15 = f.button(QStringLiteral("SSCommand15"), QStringLiteral("Kilép"), {2900, 3300, 1300, 400});
    connect(SSCommand16, &QPushButton::clicked, this, &karbform::SSCommand16_Click);
    connect(SSCommand15, &QPushButton::clicked, this, &karbform::SSCommand15_Click);
    // This frame keeps its colours: silver boxes with RGB 128,0,0 text.
    for (QWidget *w : std::initializer_list<QWidget *>{Forma, Nev, Sz, Mennyiseg, Alkalmazas, TTT})
        ui::setLeftColours(w);
}

void karbform::setupDrugKeys()
{
    // Own drugs: no colours of their own; Enter moves on, Enter in TTT stores.
    ui::setFieldKeys(Forma, {ui::focusTo(Nev), {}, {}, {}});
    ui::setFieldKeys(Nev, {ui::focusTo(Sz), ui::focusTo(Sz), ui::focusTo(Forma), {}});
    ui::setFieldKeys(Sz, {ui::focusTo(Mennyiseg), ui::focusTo(Mennyiseg), ui::focusTo(Nev), {}});
    ui::setFieldKeys(Mennyiseg, {ui::focusTo(Alkalmazas), ui::focusTo(Alkalmazas), ui::focusTo(Sz), {}});
    // Enter in TTT stores directly through the same handler as the Rögzít button. Alkalmazas gets
    // no key set here, so Enter there keeps its line-break role.
    ui::setFieldKeys(TTT, {[this] { SSCommand16_Click(); }, ui::noMove(), ui::focusTo(Alkalmazas), {}});
}

void karbform::fillDrugFrame(bool modify, int row)
{
    auto text = [this, row](const QString &column) {
        const QVariant v = Data1->value(row, column);
        return v.isNull() ? QString() : v.toString();
    };
    // This title decides the later store: SSCommand16_Click treats a title starting with "Ú" as a
    // new row.
    Label15->setText(frameTitle(modify));
    if (modify) {
        Forma->setEditText(text(QStringLiteral("Forma")));
        ui::setTextWhole(Nev, text(QStringLiteral("Nev")));
        ui::setTextWhole(Sz, text(QStringLiteral("Sz")));
        ui::setTextWhole(Mennyiseg, text(QStringLiteral("Mennyiseg")));
        Alkalmazas->setPlainText(text(QStringLiteral("Alkalmazas")));
        ui::setTextWhole(TTT, text(QStringLiteral("TTT")));
    } else {
        // A new entry starts with the first form in the list, Tabl., set both as the selection and
        // as the edit text.
        Forma->setCurrentIndex(0);
        Forma->setEditText(Forma->itemText(0));
        for (QLineEdit *e : {Nev, Sz, Mennyiseg, TTT})
            ui::setTextWhole(e, QString());
        Alkalmazas->clear();
    }
    // The browser is locked while the frame is open: the focus goes to the
    // frame's first box, not out of the window.
    Forma->setFocus();
}

void karbform::SSCommand16_Click()
{
    RowTarget target = frameTarget();
    // A title starting with "Ú" means a new entry, so the row id from frameTarget is replaced by
    // -1.
    if (Label15->text().startsWith(QStringLiteral("Ú")))
        target.rowId = -1;
    DrugFields f{Forma->currentText(), Nev->text(), Sz->text(), Mennyiseg->text(), Alkalmazas->toPlainText(), TTT->text()};
    const Outcome outcome = storeDrug(target, f);
    // Sz and Mennyiseg are written back from f after the store, so any change storeDrug makes to
    // them shows in the boxes.
    Sz->setText(f.sz);
    Mennyiseg->setText(f.mennyiseg);
    // The lambda maps a field number from the outcome to its box; fields without a box here give
    // nullptr.
    afterStore(outcome, -1, [this](int field) -> QWidget * {
        switch (field) {
        case DrugForma: return Forma;
        case DrugNev: return Nev;
        case DrugAlkalmazas: return Alkalmazas;
        default: return nullptr;
        }
    });
}

void karbform::SSCommand15_Click() { closeFrame(); }

} // namespace lum::refdata
