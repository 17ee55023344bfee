#pragma once

#include "platform/fieldkeys.h"
#include "platform/maskededit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <type_traits>

class QKeyEvent;
class QInputMethodEvent;
class QMimeData;
class QWidget;

// Builds the controls of a window at their twips places. Every window builds
// its controls through one FormBuilder and keeps each control in a typed
// member named like the control, so code reaches a control by its member and
// never looks one up by a string:
//
//     lum::ui::FormBuilder b(this);
//     Text1 = b.edit(QStringLiteral("Text1"), {1200, 360, 615, 285}, 4);
//     Label1 = b.label(QStringLiteral("Label1"), QStringLiteral("Kód:"), {120, 360, 1000, 255});
//     auto f = b.in(SSFrame1 = b.frame(QStringLiteral("SSFrame1"), QString(), {120, 900, 5000, 2000}));
//     Text2 = f.edit(QStringLiteral("Text2"), {120, 240, 3000, 285}, 30);
//
// The object name is the control's name in the window's definition (control
// arrays as "Text14(3)"), so tests and form printing find controls by it.
namespace lum::ui {

// A multi-line text box with a typing limit, as setTypingLimit gives a line
// edit: typed and pasted text stops at the limit (a line break counts as a
// character), a text set by the program (setPlainText) is kept whole.
class MultiLineEdit : public QPlainTextEdit {
public:
    explicit MultiLineEdit(QWidget *parent = nullptr) : QPlainTextEdit(parent) {}
    void setTypingLimit(int limit) { m_limit = limit; }
    int typingLimit() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // How many characters may still be typed over the selection.
    int room() const;
    int m_limit = 0;
};

// Left, top, width and height in twips.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The height the form designer gave single-line text boxes and labels.
inline constexpr int kLineHeightTwips = 285;

class FormBuilder {
public:
    explicit FormBuilder(QWidget *container) : m_container(container) {}

    QWidget *container() const { return m_container; }
    // A builder for the controls of a frame, panel or tab page.
    FormBuilder in(QWidget *container) const { return FormBuilder(container); }

    // Names an existing control and puts it into the container at its place.
    // A list or grid takes the keys of tabLeavesList (Tab leaves it).
    template <class W>
    W *place(W *control, const QString &name, Twips at) const
    {
        if (control->parentWidget() != m_container)
            control->setParent(m_container);
        setNameAndPlace(control, name, at);
        if constexpr (std::is_base_of_v<QAbstractItemView, W>)
            tabLeavesList(control);
        return control;
    }
    // A control of class W (constructed with the container as its parent).
    template <class W>
    W *make(const QString &name, Twips at) const
    {
        return place(new W(m_container), name, at);
    }

    QLabel *label(const QString &name, const QString &text, Twips at,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) const;

    // A text box whose typing is limited to maxLength characters (0: no limit);
    // a stored value longer than that is still shown whole (setTextWhole).
    template <class E = QLineEdit>
    E *edit(const QString &name, Twips at, int maxLength = 0, Qt::Alignment align = Qt::AlignLeft) const
    {
        E *e = make<E>(name, at);
        setupEdit(e, maxLength, align);
        return e;
    }

    // A masked field ("####.##.##." ...) with its prompt character; the
    // cursor goes to its first empty place when the field is entered.
    template <class M = MaskedEdit>
    M *masked(const QString &name, const QString &mask, Twips at, QChar prompt = QLatin1Char(' ')) const
    {
        M *m = make<M>(name, at);
        m->setMask(mask, prompt);
        m->setCursorPosition(0);
        return m;
    }

    // A push button; B may be a QPushButton of the window's own (a caption
    // that wraps, a drawn mark).
    template <class B = QPushButton>
    B *button(const QString &name, const QString &caption, Twips at) const
    {
        B *b = make<B>(name, at);
        setupButton(b, caption);
        return b;
    }
    QCheckBox *check(const QString &name, const QString &caption, Twips at) const;
    QComboBox *combo(const QString &name, Twips at, bool editable = false) const;
    QGroupBox *frame(const QString &name, const QString &caption, Twips at) const;
    // A raised three-dimensional panel without a caption; the frames that
    // open over a window are built hidden.
    QFrame *raisedPanel(const QString &name, Twips at, bool hidden = false) const;
    // A multi-line text box whose typing is limited to maxLength characters
    // (0: no limit); a stored value longer than that is still shown whole.
    MultiLineEdit *multiLine(const QString &name, Twips at, int maxLength = 0) const;
    // An option button (one of a group in the same container).
    QRadioButton *option(const QString &name, const QString &caption, Twips at) const;
    // A 3D panel: a sunken box showing a caption (the SSPanel controls).
    QLabel *panel(const QString &name, const QString &text, Twips at, Qt::Alignment align = Qt::AlignCenter) const;

private:
    void setNameAndPlace(QWidget *control, const QString &name, Twips at) const;
    static void setupEdit(QLineEdit *edit, int maxLength, Qt::Alignment align);
    static void setupButton(QPushButton *button, const QString &caption);

    QWidget *m_container;
};

// A form's font: family and size in points as the window's definition gives
// them (8.25, 9 ...), optionally bold.
QFont formFont(const QString &family, double points, bool bold = false);

// The typing limit of a text box: the user cannot type past it, but a value
// written by the program is never cut (the original's MaxLength behaved so:
// storing the field again must not shorten a longer stored value). Deleting
// from an over-long value lowers the limit back towards the typing limit.
void setTypingLimit(QLineEdit *field, int limit);
int typingLimit(const QLineEdit *field); // 0: no limit
// Writes a stored value into a field, whole, whatever its typing limit.
void setTextWhole(QLineEdit *field, const QString &text);

} // namespace lum::ui
