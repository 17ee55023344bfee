#pragma once

#include <QString>

class QWidget;

// What the companion windows of the entry window (code picker, EU sheet,
// patient history, sick-pay case list) need of the entry window: its fields
// to read, the write-backs of a pick, the sheet's EU data and the sick-pay
// preparation. The real entry window `lumad` is reached through
// entryWindowOf(); tests give the windows a double of their own.
class QPushButton;

namespace lum::sheet {

class lumad;
struct EuSheet;
struct SheetRecord;

class EntryWindow {
public:
    virtual ~EntryWindow() = default;

    // The window itself: enabled and disabled, activated, and the parent of
    // the companion windows.
    virtual QWidget *widget() = 0;
    // The sheet as its fields hold it now.
    virtual SheetRecord record() const = 0;

    // Code picker write-backs. Each writes its fields as the program writes
    // them (the field's change rule runs) and gives the named field the focus.
    virtual void pickIntervention(const QString &code, const QString &name) = 0; // Text36, SSPanel96; focus Text37
    virtual void cancelInterventionPick() = 0;                                  // focus Text37
    virtual void pickDiagnosis(int field, const QString &code, const QString &name) = 0; // Text30+field
    virtual void cancelDiagnosisPick(int field) = 0;                            // empties Text30+field
    virtual void pickCitizenship(const QString &rov, const QString &orszag) = 0; // Text8 and its tooltip
    virtual void cancelCitizenshipPick() = 0;                                   // focus Text8, unchanged

    // The sheet's EU data, which the EU-sheet window edits in place and the
    // save stores.
    virtual EuSheet &euSheet() = 0;

    // The sick-pay case list's "Tovább": the case preparation for the current
    // sheet, then the frame shown (code above 0 and nothing refused) or the
    // button "Táppénzes adatok..." hidden.
    virtual void sickPayContinue() = 0;
};

// The companion interface of an entry window (created on first use, owned by
// and destroyed with the window).
EntryWindow *entryWindowOf(lumad &window);

// Shared looks of the companion windows.
namespace companionui {
// The title strip of a borderless window: white text on dark blue, with the
// close button "X" (object name closeName) at its right end. The strip is
// `width` twips wide and 315 high at the top of `parent`; closeButton, when
// given, receives the close button.
QWidget *titleStrip(QWidget *parent, const QString &name, const QString &title, const QString &closeName,
                    int widthTwips, QPushButton **closeButton = nullptr);
// A text field's look: white with dark-red text on focus, silver with
// RGB 128,0,0 text otherwise.
void fieldLook(QWidget *field, bool focused);
// A panel: sunken frame, text as it is.
void panelLook(QWidget *panel);
} // namespace companionui

// Registers the code picker, the EU-sheet window and the patient history as
// the entry window's companions, and the sick-pay field rules as a part of
// every new entry window. Called once at start-up.
void registerCompanions();

} // namespace lum::sheet
