#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;

namespace lum::ui {
class MaskedEdit;
}

// The EU insurance-document sheet "E-lap": the sixteen EU fields of the sheet
// being entered. The fields are the sheet's EU data (EuSheet of the entry
// window): every edit goes straight into it, so the save always stores what
// the window shows.
namespace lum::sheet {

class EntryWindow;
struct EuSheet;

// The EU code of a citizenship: EUKOD of the ALLAMPOL row whose ROV equals
// the code as typed; the empty text when the row has none; nullopt when there
// is no such row. Throws lum::data::DbError.
std::optional<QString> allampolEukod(const QString &rov);

// The pre-fill of the EU data from the sheet (citizenship Text8, name Text4,
// birth date MaskEdBox4, unit Text11). A field is filled when it is empty or
// still holds what the previous pre-fill wrote (EuSheet::prefilled), so every
// opening shows the current patient while what the user typed stays:
//  - Text53: the citizenship's EU code (empty when the citizenship is blank,
//    has none or is unknown); "HU" for "HUN";
//  - Text55, Text56: the trimmed name split at its first blank (a name without
//    a blank goes whole into Text55 and leaves Text56 empty);
//  - MaskEdBox7: the birth date; Text63: the unit code.
// euKod is the EU code looked up for the citizenship (allampolEukod).
void euElotoltes(EuSheet &eu, const QString &text8, const QString &text4, const QString &maskEdBox4,
                 const QString &text11, const std::optional<QString> &euKod);

// Whether the opening pre-fills: always for a new sheet; for a sheet being
// corrected only when it has no stored EU_ADATL row (identifier SSPanel54).
bool euElotoltesKell(const QString &ssPanel55, const QString &ssPanel54);

class lumad_kieg2 : public QWidget {
    Q_OBJECT
public:
    explicit lumad_kieg2(QWidget *parent = nullptr);
    ~lumad_kieg2() override;

    // The window of the program: created on first use, then only hidden and
    // shown again.
    static lumad_kieg2 *instance();

    // Shows the EU data of the entry window's sheet; edits go into it.
    void bind(EntryWindow *entry);
    EntryWindow *boundEntry() const;
    // OK and "X": the entry window enabled again, this window hidden.
    void SSCommand5_Click();

    // The fields, under their control names.
    QLineEdit *Text53 = nullptr, *Text54 = nullptr, *Text55 = nullptr, *Text56 = nullptr, *Text57 = nullptr,
              *Text58 = nullptr, *Text59 = nullptr, *Text60 = nullptr, *Text61 = nullptr, *Text62 = nullptr,
              *Text63 = nullptr, *Text64 = nullptr;
    lum::ui::MaskedEdit *MaskEdBox7 = nullptr, *MaskEdBox8 = nullptr, *MaskEdBox9 = nullptr, *MaskEdBox10 = nullptr;
    // The field order of Enter, Down and Up.
    static const QStringList &fieldOrder();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void store(QLineEdit *field);
    friend struct EuFieldAccess;
    friend lumad_kieg2 *openEuSheet(EntryWindow &entry);

    QFrame *SSFrame8 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *SSCommand5 = nullptr;
    // The fields in the order of Enter, Down and Up.
    QList<QLineEdit *> m_order;
    EntryWindow *m_entry = nullptr;
    QPointer<QWidget> m_entryWidget;
    bool m_loading = false;
};

// The entry window's button "EU adatlap...": the entry window disabled, the
// EU data pre-filled where euElotoltesKell() says so, the window shown
// 11535 x 8300 twips, 400 twips below the entry window's top and centred
// across the screen, and Text53 given the focus.
lumad_kieg2 *openEuSheet(EntryWindow &entry);

} // namespace lum::sheet
