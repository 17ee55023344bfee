#pragma once

#include "documents/recept.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace lum::ui {
class MaskedEdit;
}
namespace lum::sheet {
class lumad;
struct PrescriptionHeader;
} // namespace lum::sheet

namespace lum::documents {

// The prescription window "Recept(fejelés) kiállítása": the header fields of
// a prescription laid over a picture of the blank, filled from the sheet by
// the entry window's "Recept (fejelés)..." and printed onto a pre-printed
// blank with "Nyomtat (fejel)". It keeps nothing: closing it in any way
// discards the fields and enables the entry window again, and it closes with
// the entry window. Each activation loads the prescription offsets from
// setup.ini.
class ReceptForm : public QWidget {
    Q_OBJECT
public:
    explicit ReceptForm(lum::sheet::lumad *entry = nullptr, QWidget *parent = nullptr);

    QFrame *ReceptFrame = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *RNev = nullptr;
    QLabel *RCime = nullptr;
    QLabel *RSzuletesiIdo = nullptr;
    lum::ui::MaskedEdit *ENy_1 = nullptr;
    lum::ui::MaskedEdit *EU_1 = nullptr;
    QLineEdit *RTajSzam = nullptr;
    QLineEdit *BNO_1 = nullptr;
    QLineEdit *RDatum = nullptr;
    QLineEdit *RGyOrvos = nullptr;
    QLineEdit *VenyAzonosito = nullptr;
    QPushButton *RKesz = nullptr;
    QPushButton *RMegsem = nullptr;
    // never shown: filled by the opener, read by nothing
    QLineEdit *Naploszam = nullptr;
    QLineEdit *Rmenny2 = nullptr;

    // The opener's values (the header of the sheet being entered).
    void fill(const lum::sheet::PrescriptionHeader &header);
    // What the blank prints, as the fields hold it now.
    ReceptFields fields() const;

    void Form_Activate();
    void RKesz_Click();
    void RMegsem_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<lum::sheet::lumad> m_entry;
    bool m_centred = false;
};

// Opens the window for the entry window (its prescription link): filled from
// the header, shown modeless above the entry window and closed with it.
ReceptForm *openPrescription(lum::sheet::lumad &entry, const lum::sheet::PrescriptionHeader &header);

} // namespace lum::documents
