/*
 * Turns a Qt window into a one-page print document. It walks the window's widgets in creation
 * order, sorts each into a control kind, converts its pixel geometry to twips and adds an absolute
 * text item on page 1 at that place, one item per control or per group of option buttons.
 * FormPrint builds the items and records the exclude list, the window's name and the grow flag.
 * FormPrint_Update needs that record: it only refreshes the texts of the same items, found by key.
 * When grow is set, GrowFormItems lets items taller than their controls push the items below them
 * down.
 */
#include "print/formprint.h"

#include "platform/screen.h"
#include "print/document.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>

namespace lum::print {

namespace {

// The kinds that are printed; None is skipped itself but may still be walked into as a container.
enum class ControlKind { None, TextBox, Label, Combo, List, Check, Option };

// The first test that matches wins. A QListWidget counts as List because it is a QListView.
ControlKind kindOf(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w))
        return ControlKind::TextBox;
    if (qobject_cast<const QLabel *>(w))
        return ControlKind::Label;
    if (qobject_cast<const QComboBox *>(w))
        return ControlKind::Combo;
    if (qobject_cast<const QListView *>(w))
        return ControlKind::List;
    if (qobject_cast<const QCheckBox *>(w))
        return ControlKind::Check;
    if (qobject_cast<const QRadioButton *>(w))
        return ControlKind::Option;
    return ControlKind::None;
}

// Widgets whose children are parts of the control itself (an editable combo
// box's line edit, a list's viewport), not controls of the window.
bool isLeafControl(const QWidget *w)
{
    // A QScrollArea is also a QAbstractScrollArea, but its contents are controls of the window, so
    // it is excluded before the wider test below.
    if (qobject_cast<const QScrollArea *>(w))
        return false;
    // Spin boxes, sliders and other buttons are not printed, but their inner widgets must not be
    // collected as controls either.
    return kindOf(w) != ControlKind::None || qobject_cast<const QAbstractScrollArea *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QAbstractSlider *>(w);
}

// The window's controls in its order: each container's children in creation
// order, a container followed by what it holds.
void collectControls(const QWidget *parent, QList<QWidget *> &out)
{
    // children() lists in creation order. Child windows such as dialogs parented to the form are
    // skipped along with everything inside them.
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        // Containers are appended as well; the callers drop them through kindOf.
        out.append(w);
        if (!isLeafControl(w))
            collectControls(w, out);
    }
}

// Pixels to twips through the screen conversion, each axis with its own function.
double twipsX(int px) { return lum::screen::pixelsToTwipsX(px); }
double twipsY(int px) { return lum::screen::pixelsToTwipsY(px); }

bool listed(const QString &excludeList, const QString &key)
{
    // A case-sensitive substring search for "*" + key in the list.
    return excludeList.contains(QLatin1Char('*') + key, Qt::CaseSensitive);
}

// Maps Qt's horizontal alignment to the item codes 0 left, 1 centred, 2 right. Right wins when
// both flags are set, and widgets of other types get 0.
int alignmentOf(const QWidget *w)
{
    Qt::Alignment a;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        a = e->alignment();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        a = l->alignment();
    else if (auto *t = qobject_cast<const QTextEdit *>(w))
        a = t->alignment();
    else
        return 0;
    if (a & Qt::AlignRight)
        return 2;
    if (a & Qt::AlignHCenter)
        return 1;
    return 0;
}

qint32 colourOf(const QWidget *w)
{
    const QColor c = w->palette().color(w->foregroundRole());
    // Packs red into the low byte: pure blue (0,0,255) gives 255 * 65536 = 16711680.
    return c.red() + c.green() * 256 + c.blue() * 65536;
}

double pointSizeOf(const QFont &f)
{
    // A font sized in pixels reports a point size of -1, so the size is read from the font
    // actually matched.
    const double size = f.pointSizeF();
    return size > 0 ? size : QFontInfo(f).pointSizeF();
}

QString optionGroupKey(const QWidget *button)
{
    // All radio buttons with the same parent widget share one item, keyed "Opt:" plus the parent's
    // key.
    return QStringLiteral("Opt:") + controlKey(button->parentWidget());
}

} // namespace

// For example, name "txtName" with an integer index property of 2 gives "txtName/2". Without a
// valid integer index the key is the name alone, and a null control gives an empty key.
QString controlKey(const QWidget *control)
{
    if (!control)
        return QString();
    const QVariant index = control->property(kControlIndexProperty);
    bool ok = false;
    const int i = index.toInt(&ok);
    if (index.isValid() && ok)
        return control->objectName() + QLatin1Char('/') + QString::number(i);
    return control->objectName();
}

// Returns false, leaving text untouched, for option buttons and non-controls. Every text passes
// through escapeMarkup, so markup characters typed into a control print literally.
bool formControlText(const QWidget *w, QString &text)
{
    switch (kindOf(w)) {
    case ControlKind::TextBox:
        if (auto *e = qobject_cast<const QLineEdit *>(w)) {
            // A password field is printed as the window shows it, never in
            // the clear.
            switch (e->echoMode()) {
            case QLineEdit::Normal: text = e->text(); break;
            case QLineEdit::NoEcho: text.clear(); break;
            // Password modes give one asterisk per character.
            default: text = QString(e->text().size(), QLatin1Char('*')); break;
            }
        } else if (auto *t = qobject_cast<const QTextEdit *>(w)) {
            text = t->toPlainText();
        } else {
            // Only QPlainTextEdit is left among the text box types here.
            text = static_cast<const QPlainTextEdit *>(w)->toPlainText();
        }
        text = escapeMarkup(text);
        return true;
    case ControlKind::Label: text = escapeMarkup(static_cast<const QLabel *>(w)->text()); return true;
    case ControlKind::Combo: text = escapeMarkup(static_cast<const QComboBox *>(w)->currentText()); return true;
    case ControlKind::List: {
        const auto *view = static_cast<const QListView *>(w);
        text.clear();
        if (const QAbstractItemModel *m = view->model()) {
            const QModelIndex root = view->rootIndex();
            // Each row of the view's model column under its root becomes one line ending in
            // "\r\n".
            for (int r = 0; r < m->rowCount(root); ++r)
                text += escapeMarkup(m->index(r, view->modelColumn(), root).data(Qt::DisplayRole).toString())
                    + QLatin1String("\r\n");
        }
        return true;
    }
    case ControlKind::Check: {
        const auto *box = static_cast<const QCheckBox *>(w);
        // The symbol is chosen by checkState, so a partially checked box prints like an unchecked
        // one.
        text = QLatin1String("<FONT=wingdings>") + QChar(box->checkState() == Qt::Checked ? 254 : 111)
            + QLatin1String("</FONT>  ") + escapeMarkup(box->text());
        return true;
    }
    case ControlKind::Option:
    case ControlKind::None: break;
    }
    return false;
}

void qcPrinter::FormPrint(QWidget *form, QWidget *container, int &placement, bool borders, double &topOffset,
                          bool grow, QString &excludeList)
{
    if (!form)
        return;
    // The width is taken in twips before anything else changes, from the container when one is
    // given.
    const double rootWidth = twipsX(container ? container->width() : form->width());
    ResetItems();
    // topOffset is converted in place, so the caller's variable reads twips afterwards.
    topOffset = ToTwips(m_scaleMode, topOffset, false);
    // Metrics must be current so that PrintableWidth reflects the present margins and page size.
    ComputePageMetrics();

    const double printable = m_metrics.PrintableWidth;
    double scale = 1;
    double offset = 0;
    // A window wider than the printable width forces scaling whatever was asked. Example:
    // printable 10000 against a window of 12000 gives placement 3 and scale about 0.833.
    if (printable < rootWidth)
        placement = 3;
    switch (placement) {
    // Example: printable 10000 and window 6000 give an offset of 2000 when centred and 4000 when
    // right-aligned.
    case 1: offset = (printable - rootWidth) / 2; break;
    case 2: offset = printable - rootWidth; break;
    case 3:
        if (rootWidth > 0)
            scale = printable / rootWidth; // a narrower window is stretched too
        break;
    default: break;
    }

    // Items take lengths in the document's unit; the window's are twips.
    const int unit = m_scaleMode;
    // The setters take lengths in the document's unit, so each twip value is converted back here.
    auto placeItem = [unit](qcTextItem *item, double leftTw, double rightTw, double topTw) {
        item->setAbsolute(true);
        item->setAbsPage(1);
        item->setIndentLeft(FromTwips(unit, leftTw, true));
        item->setIndentRight(FromTwips(unit, rightTw, true));
        item->setTop(FromTwips(unit, topTw, false));
    };

    QList<QWidget *> controls;
    collectControls(form, controls);
    for (QWidget *w : controls) {
        const ControlKind kind = kindOf(w);
        if (kind == ControlKind::None)
            continue;
        const QString key = controlKey(w);
        if (listed(excludeList, key))
            continue;

        // Up the chain of containers to the window (or to the container
        // printed), adding up the offsets of the containers passed.
        double containerLeft = 0;
        double containerTop = 0;
        // Without a container every control is admitted unless an ancestor is excluded; with one,
        // only controls inside it.
        bool admitted = container == nullptr;
        for (QWidget *c = w->parentWidget(); c; c = c->parentWidget()) {
            if (c == form)
                break;
            if (c == container) {
                admitted = true;
                break;
            }
            // An excluded container leaves out everything inside it. Those keys are appended below
            // so that FormPrint_Update skips them too.
            if (listed(excludeList, controlKey(c))) {
                admitted = false;
                break;
            }
            // Only containers strictly between the control and the stopping widget are summed, so
            // positions end up relative to the container printed.
            containerLeft += twipsX(c->x());
            containerTop += twipsY(c->y());
        }
        if (!admitted) {
            excludeList += QLatin1Char('*') + key;
            continue;
        }

        // The containers' offsets are scaled with the control, so that both
        // edges of a control inside a frame stay where the window has them.
        const double x = containerLeft + twipsX(w->x());
        const double width = twipsX(w->width());
        const double left = scale * x + offset;
        // The right indent is the gap from the control's right edge to the printable right edge.
        // Example: printable 10000, offset 0, scale 1, x 1000 and width 3000 give left 1000 and
        // right 6000.
        const double right = (printable - offset) - scale * (x + width);
        // Vertical positions are never scaled; only topOffset shifts them.
        const double top = twipsY(w->y()) + topOffset + containerTop;
        const QFont font = w->font();

        try {
            if (kind == ControlKind::Option) {
                const QString groupKey = optionGroupKey(w);
                qcTextItem *item = nullptr;
                // Item throws for an unknown key; that is taken to mean this is the group's first
                // button.
                try {
                    item = m_items->Item(groupKey);
                } catch (const PrintError &) {
                }
                if (!item) {
                    item = AddText(QString(), font.family(), pointSizeOf(font), font.bold(), font.italic(),
                                   font.underline(), colourOf(w), 0, 0, 0, groupKey);
                    placeItem(item, left, right, top);
                    item->GetSize();
                } else {
                    // The group item moves to a button above it; otherwise it moves to a button
                    // further left, taking that button's top too.
                    if (item->TopTw() > top) {
                        item->setTop(FromTwips(unit, top, false));
                        item->setIndentLeft(FromTwips(unit, left, true));
                    } else if (item->IndentLeftTw() > left) {
                        item->setIndentLeft(FromTwips(unit, left, true));
                        item->setTop(FromTwips(unit, top, false));
                    }
                    // A wider button widens the item from its left edge.
                    if (left + right < item->IndentLeftTw() + item->IndentRightTw())
                        item->setIndentRight(FromTwips(unit, printable - item->IndentLeftTw() - scale * width, true));
                }
                // Only the checked button's caption becomes the text, so a group with no button
                // checked prints empty.
                if (static_cast<const QRadioButton *>(w)->isChecked())
                    item->setText(escapeMarkup(static_cast<const QRadioButton *>(w)->text()));
                continue;
            }

            QString text;
            formControlText(w, text);
            // Only text boxes and labels carry an alignment; the other kinds print left-aligned.
            const int alignment = (kind == ControlKind::TextBox || kind == ControlKind::Label) ? alignmentOf(w) : 0;
            qcTextItem *item = AddText(text, font.family(), pointSizeOf(font), font.bold(), font.italic(),
                                       font.underline(), colourOf(w), alignment, 0, 0, key);
            placeItem(item, left, right, top);
            if (borders
                && (kind == ControlKind::TextBox || kind == ControlKind::Combo || kind == ControlKind::List)) {
                item->setBorderLine(1);
                item->setShowBorder(true);
            }
            // MaxHeight limits the item to the control's height, and ControlHeight keeps that
            // height in twips for GrowFormItems.
            const double height = twipsY(w->height());
            item->setMaxHeight(FromTwips(unit, height, false));
            item->setControlHeight(height);
            item->GetSize();
        } catch (const PrintError &) {
            // A key already in use (two controls of one name): the control
            // is left out and the others still printed.
        }
    }

    // Kept for FormPrint_Update, including the keys appended for controls outside the container.
    m_formExcludeList = excludeList;
    m_formName = form->objectName();
    m_formGrow = grow;
    if (grow)
        GrowFormItems();
}

void qcPrinter::FormPrint_Update(QWidget *form)
{
    const QString source = QStringLiteral("qPrinter");
    if (m_formName.isEmpty())
        throw PrintError(ErrFormNotInitialised,
                         QStringLiteral("FormPrint_Update cannot be called.  The document has not be initialised with "
                                        "FormPrint."),
                         source);
    // Only object names are compared, so another window with the same name is accepted.
    if (!form || form->objectName() != m_formName)
        throw PrintError(ErrFormDifferent,
                         QStringLiteral("FormPrint_Update cannot be called.  The form is different to the document "
                                        "form."),
                         source);

    QList<QWidget *> controls;
    collectControls(form, controls);
    for (QWidget *w : controls) {
        const ControlKind kind = kindOf(w);
        // Controls that were excluded, or left out by their containers, are never looked up.
        if (kind == ControlKind::None || listed(m_formExcludeList, controlKey(w)))
            continue;
        try {
            if (kind == ControlKind::Option) {
                const auto *button = static_cast<const QRadioButton *>(w);
                if (button->isChecked())
                    m_items->Item(optionGroupKey(w))->setText(escapeMarkup(button->text()));
                continue;
            }
            QString text;
            formControlText(w, text);
            m_items->Item(controlKey(w))->setText(text);
        } catch (const PrintError &) {
            // A control without an item (added to the window since): skipped.
        }
    }
    if (m_formGrow)
        GrowFormItems();
}

void qcPrinter::GrowFormItems()
{
    const int n = m_items->Count();
    for (int i = 0; i < n; ++i) {
        qcTextItem *item = m_items->at(i);
        // Shifts are cleared and sizes recomputed first, so that repeated calls do not add the
        // same growth twice.
        item->setTopShift(0);
        item->GetSize();
    }
    // Tops are compared before any shift, so the growths of several items
    // above one control add up.
    for (int i = 0; i < n; ++i) {
        qcTextItem *grown = m_items->at(i);
        const double controlHeight = grown->ControlHeight();
        // Items with no recorded control height, or whose text fits inside the control, move
        // nothing.
        if (controlHeight == 0 || grown->HeightTw() <= controlHeight)
            continue;
        // Example: a control at top 2000, 300 high, whose text needs 900 grows by 600. Every item
        // with a top of 2300 or more gains 600 of shift.
        const double growth = grown->HeightTw() - controlHeight;
        const double below = grown->TopTw() + controlHeight;
        for (int j = 0; j < n; ++j) {
            qcTextItem *item = m_items->at(j);
            if (item->TopTw() >= below)
                item->setTopShift(item->TopShift() + growth);
        }
        grown->setMaxHeight(0); // drawn at its full height
    }
}

} // namespace lum::print
