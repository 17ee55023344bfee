#pragma once

#include "codes/kodlistak.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

// The input fields of the sick-pay frame SSFrame6 of the entry window: their
// F1 pick lists, key filter, moves, checks on leaving and colours. The entry
// window places the controls; these rules need no window, and
// SickPayFieldRules applies them to the frame's fields by object name.
namespace lum::sheet::tappenzmezok {

// The F1 pick list of a field: Text40 ("16", start modes), Text41 ("24",
// kinds), Text39 ("17", end modes); nullopt for any other field.
struct PickList {
    int valasztoKod = 0;
    QString cim;
    codes::Kodlista lista = codes::Kodlista::TpFelvMod;
};
std::optional<PickList> pickList(const QString &field);
// The entries of the field's list, in order (empty for no list).
QStringList pickEntries(const QString &field);
// What a pick writes: the first character of the entry.
QString pickValue(const QString &entry);

// Text41, Text43 and Text45 take only the digits, the comma and Backspace.
bool digitsOnly(const QString &field);
bool keyPasses(const QString &field, QChar c);

// Where Enter or Down and Up lead from a field of the frame (empty: the key
// does nothing there).
struct Moves {
    QString enterDown;
    QString up;
};
Moves moves(const QString &field);

// The checks on leaving Text40 and Text41, which run only while the entry
// window's general flag Alt_eng is off. The message (critical icon, title
// "Hiba") or nullopt when the value passes.
std::optional<QString> leaveCheck(const QString &field, const QString &text, bool altEng);

// "Táppénzes adatok...": in correction mode (SSPanel55 reads "Javítás") the
// labels "Javítás:", "Törlés:" and Text50, Text51 are shown, else hidden.
bool correctionFieldsShown(const QString &ssPanel55);

// Colours of the frame's fields.
struct Look {
    QColor background;
    QColor text;      // invalid: the text colour stays
    bool selectAll = false;
};
Look focusLook(const QString &field);   // on focus
Look leaveLook(const QString &field);   // on leaving
Look changeLook(const QString &field);  // on a change of the text (Text51 only), else nullopt-like invalid background
void applyLook(QWidget *field, const Look &look);

// Applies the rules to the frame's fields (each named as in frameFields(),
// which says which rule applies): the key filter, the Enter that stays in the fields
// without a move (the other moves are the window's), the leave checks (with
// altEng telling the state of Alt_eng), the light yellow of Text51 on a
// change and, with focusLooks, the focus and leave colours. A window that
// colours its fields itself (the entry window) passes focusLooks false, so
// that one rule colours a field. F1 stays the window's: it opens the window's
// pick list and sets Alt_eng on.
class SickPayFieldRules : public QObject {
    Q_OBJECT
public:
    SickPayFieldRules(QWidget *window, const QList<QLineEdit *> &fields, std::function<bool()> altEng,
                      bool focusLooks = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_altEng;
    bool m_focusLooks = true;
    bool m_checking = false;
};

// The frame's fields handled by SickPayFieldRules.
const QStringList &frameFields();

} // namespace lum::sheet::tappenzmezok
