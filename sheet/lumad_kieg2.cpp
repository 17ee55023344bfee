/*
 * Edits the "E" category data of an entry sheet in one shared window whose fields are laid out
 * from a single field table. Each row of that table links a control of the window to a member of
 * the sheet's EuSheet, so layout, loading, storing and Up/Down navigation all follow the same
 * order. openEuSheet pre-fills the sheet's EU data from the entry record when needed, disables the
 * entry window, binds and loads the window, then shows it over the entry window. Every text change
 * is written straight back to the bound sheet, and OK or closing re-enables the entry window.
 */
#include "sheet/lumad_kieg2.h"

#include "data/database.h"
#include "data/lookups.h"
#include "platform/activation.h"
#include "platform/datetext.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "sheet/companions.h"
#include "shell/childwindows.h"
#include "sheet/lumad_widgets.h"
#include "sheet/sheetrecord.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace lum::sheet {

namespace {

// Converts the UTF-8 literals of the field table, so the accented labels are read correctly.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Guarded pointer: once the window is destroyed it reads null, and instance() then builds a new
// one.
QPointer<lumad_kieg2> g_window;

} // namespace

// The window's field members, for the field table below.
struct EuFieldAccess {
    using Text = QLineEdit *lumad_kieg2::*;
    using Date = lum::ui::MaskedEdit *lumad_kieg2::*;
    // Member pointers let each row of the field table name the window control it fills, so the
    // constructor and load() can work through the table instead of through each field by name.
    static constexpr Text t53 = &lumad_kieg2::Text53, t54 = &lumad_kieg2::Text54, t55 = &lumad_kieg2::Text55,
                          t56 = &lumad_kieg2::Text56, t57 = &lumad_kieg2::Text57, t58 = &lumad_kieg2::Text58,
                          t59 = &lumad_kieg2::Text59, t60 = &lumad_kieg2::Text60, t61 = &lumad_kieg2::Text61,
                          t62 = &lumad_kieg2::Text62, t63 = &lumad_kieg2::Text63, t64 = &lumad_kieg2::Text64;
    static constexpr Date m7 = &lumad_kieg2::MaskEdBox7, m8 = &lumad_kieg2::MaskEdBox8, m9 = &lumad_kieg2::MaskEdBox9,
                          m10 = &lumad_kieg2::MaskEdBox10;
};

namespace {

struct EuField {
    const char *name;
    const char *label; // empty: no label of its own
    // For a text field this is the input length limit, and it also sets the field's width.
    int limit;         // 0: a date field
    QString EuSheet::*member;
    // Exactly one of text and date is set in each row; controlOf and the constructor both rely on
    // this.
    EuFieldAccess::Text text = nullptr;
    EuFieldAccess::Date date = nullptr;
};

using A = EuFieldAccess;
// The order of these rows is the order of the rows on screen, of fieldOrder(), and of
// Enter/Up/Down movement. Text54 and MaskEdBox10 have no row of their own and sit beside the field
// before them.
const EuField kFields[] = {
    {"Text53", "Érvényes biztosítás országa:", 2, &EuSheet::Text53, A::t53},
    {"Text54", "Formanyomtatvány betű és számjele:", 6, &EuSheet::Text54, A::t54},
    {"Text55", "Családnév:", 31, &EuSheet::Text55, A::t55},
    {"Text56", "Keresztnév:", 26, &EuSheet::Text56, A::t56},
    {"MaskEdBox7", "Születési dátum:", 0, &EuSheet::MaskEdBox7, nullptr, A::m7},
    {"Text57", "Külföldi biztosítási szám:", 20, &EuSheet::Text57, A::t57},
    {"Text58", "Külf. bizt. azonosító száma:", 26, &EuSheet::Text58, A::t58},
    {"Text59", "Elektronikus kártya száma:", 20, &EuSheet::Text59, A::t59},
    {"MaskEdBox8", "Elektr. kártya lejárata:", 0, &EuSheet::MaskEdBox8, nullptr, A::m8},
    {"MaskEdBox9", "Formanyomt. érvényessége:", 0, &EuSheet::MaskEdBox9, nullptr, A::m9},
    {"MaskEdBox10", "", 0, &EuSheet::MaskEdBox10, nullptr, A::m10},
    {"Text60", "Külf. bizt. neve:", 30, &EuSheet::Text60, A::t60},
    {"Text61", "Külf. bizt. címe - IRSZ,VÁROS :", 30, &EuSheet::Text61, A::t61},
    {"Text62", "Külf. bizt. címe - UTCA,HSZ. :", 44, &EuSheet::Text62, A::t62},
    {"Text63", "Munkahely azonosító:", 9, &EuSheet::Text63, A::t63},
    {"Text64", "Ellátás azonosító(naplósz.):", 8, &EuSheet::Text64, A::t64},
};

QLineEdit *controlOf(const lumad_kieg2 &w, const EuField &f)
{
    // A MaskedEdit converts to QLineEdit here, so both kinds of field are compared as the same
    // type.
    return f.text ? w.*(f.text) : w.*(f.date);
}

bool isEmptyDate(const QString &text)
{
    // A date field counts as empty when it is blank or when the date library reports it as an
    // empty date.
    return text.trimmed().isEmpty() || lum::dates::isEmptyDate(text);
}

} // namespace

// ---------------------------------------------------------------------------
// Pre-fill
// ---------------------------------------------------------------------------

std::optional<QString> allampolEukod(const QString &rov)
{
    const auto found = lum::lookup::citizenship(rov);
    // nullopt when the lookup finds no citizenship for the code.
    return found ? std::optional<QString>(found->euCode) : std::nullopt;
}

void euElotoltes(EuSheet &eu, const QString &text8, const QString &text4, const QString &maskEdBox4,
                 const QString &text11, const std::optional<QString> &euKod)
{
    // A field is the program's while it is empty or still holds what the
    // last pre-fill wrote; only those are refreshed.
    const auto refresh = [](QString &field, QString &filled, const QString &value, bool date) {
        const bool empty = date ? isEmptyDate(field) : field.trimmed().isEmpty();
        // Example: if the last pre-fill wrote "Kiss" and the user has since typed "Kovács", the
        // two differ and the field is kept. If the field still reads "Kiss", it is overwritten and
        // the new value is remembered as the pre-fill.
        if (!empty && field != filled)
            return; // typed by the user
        field = value;
        filled = value;
    };
    // A blank or unknown citizenship has no country code: one left from an
    // earlier citizenship goes.
    QString country;
    // Without a citizenship the country stays empty, which also clears a code that an earlier
    // pre-fill wrote.
    if (!text8.trimmed().isEmpty())
        country = euKod.value_or(QString());
    // HUN is given "HU" whatever the lookup returned.
    if (text8.trimmed() == QStringLiteral("HUN"))
        country = QStringLiteral("HU");
    refresh(eu.Text53, eu.prefilled.Text53, country, false);

    const QString nev = text4.trimmed();
    // The name is split at its first space: "Nagy Anna Mária" gives family name "Nagy" and given
    // name "Anna Mária". A name with no space goes whole into the family name, and the given name
    // is left empty.
    const int blank = int(nev.indexOf(QLatin1Char(' ')));
    refresh(eu.Text55, eu.prefilled.Text55, blank < 0 ? nev : nev.left(blank), false);
    refresh(eu.Text56, eu.prefilled.Text56, blank < 0 ? QString() : nev.mid(blank + 1), false);
    refresh(eu.MaskEdBox7, eu.prefilled.MaskEdBox7, maskEdBox4, true);
    refresh(eu.Text63, eu.prefilled.Text63, text11, false);
}

bool euElotoltesKell(const QString &ssPanel55, const QString &ssPanel54)
{
    // Pre-fill is skipped only for a correction whose EU row is already stored under the sheet's
    // id. A failing query throws, and openEuSheet treats that as pre-fill needed.
    if (ssPanel55.trimmed() != kJavitas)
        return true;
    return !lum::data::hasRow(lum::data::DbFile::Lumdata,
                              QStringLiteral("SELECT 1 FROM EU_ADATL WHERE EU_AZON = ? LIMIT 1"), {ssPanel54});
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

lumad_kieg2::lumad_kieg2(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("lumad_kieg2"));
    lumadui::useFormFont(this);
    setWindowTitle(QStringLiteral("E-lap"));
    namespace sc = lum::screen;

    SSFrame8 = new QFrame(this);
    SSFrame8->setObjectName(QStringLiteral("SSFrame8"));
    SSFrame8->setFrameShape(QFrame::Box);
    sc::setGeometryTwips(SSFrame8, 0, 0, 11535, 8250);
    SSFrame8->hide(); // the design state; the opener shows it

    companionui::titleStrip(SSFrame8, QStringLiteral("SSPanel60"),
                            u(" \"E\" térítési kategória alapján történő ellátás"), QStringLiteral("Command7"), 11535,
                            &Command7);

    const lum::ui::FormBuilder b(SSFrame8);
    constexpr int kRowStep = 450, kFieldHeight = 315;
    // top moves down only for fields that have a row of their own, so the next field lands one row
    // lower.
    int top = 600;
    for (const EuField &f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        int left = 3600;
        int rowTop = top;
        if (f.text == A::t54) {
            // By this point top has already passed field 1's row, so stepping back one row puts
            // this field on that same row.
            rowTop = top - kRowStep; // beside field 1
            b.label(QString(), u(f.label), {4500, rowTop + 30, 3500, lum::ui::kLineHeightTwips});
            left = 8050;
        } else if (f.date == A::m10) {
            rowTop = top - kRowStep; // after a "-" beside field 10
            b.label(QString(), QStringLiteral("-"), {4980, rowTop + 30, 150, lum::ui::kLineHeightTwips});
            left = 5160;
        } else {
            b.label(QString(), u(f.label), {120, rowTop + 30, 3400, lum::ui::kLineHeightTwips});
            top += kRowStep;
        }
        QLineEdit *control = nullptr;
        if (f.date) {
            this->*(f.date) = b.masked(name, QStringLiteral("####.##.##."), {left, rowTop, 1300, kFieldHeight});
            control = this->*(f.date);
        } else {
            // Width grows by 130 twips per allowed character and is capped at 6000: a limit of 2
            // gives 460, a limit of 44 gives 5920.
            const int width = std::min(6000, 200 + 130 * f.limit);
            this->*(f.text) = b.edit(name, {left, rowTop, width, kFieldHeight}, f.limit);
            control = this->*(f.text);
        }
        // Each keystroke is stored at once; store() ignores the changes that load() itself causes.
        connect(control, &QLineEdit::textChanged, this, [this, control] { store(control); });
        companionui::fieldLook(control, false);
        control->installEventFilter(this);
        // m_order is filled in table order and is the list eventFilter walks for movement between
        // fields.
        m_order << control;
    }
    // OK sits 150 twips below the last row.
    SSCommand5 = b.button(QStringLiteral("SSCommand5"), QStringLiteral("OK"), {5000, top + 150, 1400, 420});
    SSCommand5->setFocusPolicy(Qt::StrongFocus);

    connect(SSCommand5, &QPushButton::clicked, this, [this] { SSCommand5_Click(); });
    // The title strip's close button acts exactly like OK.
    connect(Command7, &QPushButton::clicked, this, [this] { SSCommand5_Click(); });
    sc::resizeTwips(this, 11535, 8300);
}

lumad_kieg2::~lumad_kieg2() = default;

lumad_kieg2 *lumad_kieg2::instance()
{
    // The window is created on first use without a parent, and the same window is reused for every
    // sheet.
    if (!g_window)
        g_window = new lumad_kieg2;
    return g_window;
}

const QStringList &lumad_kieg2::fieldOrder()
{
    // Built once, on the first call, from the field table.
    static const QStringList order = [] {
        QStringList o;
        for (const EuField &f : kFields)
            o << QString::fromLatin1(f.name);
        return o;
    }();
    return order;
}

EntryWindow *lumad_kieg2::boundEntry() const
{
    // m_entry is only trusted while the entry's widget still exists.
    return m_entryWidget ? m_entry : nullptr;
}

void lumad_kieg2::bind(EntryWindow *entry)
{
    // Connections are remade only when the entry widget changes; this way rebinding to the same
    // sheet adds no second destroyed handler. The old widget's connections to this window are
    // removed first.
    if (m_entryWidget != entry->widget()) {
        if (m_entryWidget)
            disconnect(m_entryWidget, nullptr, this, nullptr);
        connect(entry->widget(), &QObject::destroyed, this, [this] {
            // The sheet is gone: its data can no longer be edited here.
            m_entry = nullptr;
            hide();
        });
    }
    m_entry = entry;
    m_entryWidget = entry->widget();
    load();
}

void lumad_kieg2::load()
{
    EntryWindow *entry = boundEntry();
    if (!entry)
        return;
    const EuSheet eu = entry->euSheet();
    // Setting the texts fires textChanged. The flag stops store() from writing the half-loaded
    // fields back into the sheet.
    m_loading = true;
    for (const EuField &f : kFields) {
        if (f.date) {
            lum::ui::MaskedEdit *m = this->*(f.date);
            m->setMaskText(eu.*(f.member));
            // The date fields keep their selection on focus: typing starts
            // at the first place.
            m->setCursorPosition(0);
        } else {
            lum::ui::setTextWhole(this->*(f.text), eu.*(f.member));
        }
    }
    m_loading = false;
}

void lumad_kieg2::store(QLineEdit *control)
{
    EntryWindow *entry = boundEntry();
    if (m_loading || !entry)
        return;
    for (const EuField &f : kFields) {
        if (controlOf(*this, f) != control)
            continue;
        // Date fields are stored as their mask text, the same form load() puts back with
        // setMaskText.
        entry->euSheet().*(f.member) = f.date ? (this->*(f.date))->maskText() : control->text();
        return;
    }
}

void lumad_kieg2::SSCommand5_Click()
{
    // The pointer is copied before hide(), so that the same widget is re-enabled and activated.
    QWidget *entry = m_entryWidget;
    if (entry)
        entry->setEnabled(true);
    hide();
    // The entry window is only activated when it is visible.
    if (entry && entry->isVisible()) {
        entry->activateWindow();
    }
}

bool lumad_kieg2::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QLineEdit *>(watched);
    // Only the field controls in m_order are handled; every other object gets the default
    // handling.
    const int at = w ? int(m_order.indexOf(w)) : -1;
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    const bool date = qobject_cast<lum::ui::MaskedEdit *>(w) != nullptr;
    switch (event->type()) {
    case QEvent::FocusIn:
        companionui::fieldLook(w, true);
        if (!date && !lum::ui::isFocusBackFromAnotherProgram(w, event))
            QTimer::singleShot(0, w, [w] { w->selectAll(); });
        break;
    case QEvent::FocusOut:
        companionui::fieldLook(w, false);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter and Down go to the next field, and Up to the one before. At either end the key is
        // still consumed and focus stays where it is.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            if (at + 1 < m_order.size())
                m_order.at(at + 1)->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Up) {
            if (at > 0)
                m_order.at(at - 1)->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void lumad_kieg2::closeEvent(QCloseEvent *event)
{
    // Closed by the window system or with its entry window, it is hidden as
    // OK hides it: the entry window is never left disabled behind it.
    if (m_entryWidget)
        m_entryWidget->setEnabled(true);
    QWidget::closeEvent(event);
}

void lumad_kieg2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // On activation the frame is fitted to the window, 50 twips shorter, and never given a
    // negative height.
    if (lum::ui::isActivation(this, event))
        SSFrame8->resize(width(), std::max(0, height() - lum::screen::twipsToPixelsY(50)));
}

lumad_kieg2 *openEuSheet(EntryWindow &entry)
{
    QWidget *w = entry.widget();
    const SheetRecord sheet = entry.record();
    bool elotolt = true;
    try {
        // If this check fails for any reason, the pre-fill is done anyway.
        elotolt = euElotoltesKell(sheet.SSPanel55, sheet.SSPanel54);
    } catch (const std::exception &) {
        elotolt = true;
    }
    // The entry window stays disabled until OK or closing re-enables it.
    w->setEnabled(false);
    lumad_kieg2 *eu = lumad_kieg2::instance();
    // Every edit went straight into the sheet's EU data, and the pre-fill
    // refreshes only the fields the program filled: a second opening shows the
    // patient as the sheet now has it and keeps what the user typed.
    if (elotolt) {
        const QString rov = sheet.Text8;
        std::optional<QString> kod;
        // A failed lookup counts as an unknown citizenship, which leaves the country empty unless
        // the citizenship is HUN.
        if (!rov.trimmed().isEmpty()) {
            try {
                kod = allampolEukod(rov);
            } catch (const std::exception &) {
                kod.reset();
            }
        }
        euElotoltes(entry.euSheet(), rov, sheet.Text4, sheet.MaskEdBox4, sheet.Text11, kod);
    }
    // Binding comes after the pre-fill, so load() shows the refreshed values.
    eu->bind(&entry);
    // Opened over the entry window, it stays above it and is hidden with it.
    lum::shell::openFor(eu, w);
    // The frame was hidden when the window was built, so it is shown here.
    eu->SSFrame8->show();
    eu->show();
    lum::screen::resizeTwips(eu, 11535, 8300);
    lum::screen::centre(eu);
    // Centred across, and placed 400 twips below the top of the entry window.
    eu->move(eu->x(), w->y() + lum::screen::twipsToPixelsY(400));
    // Shown again over a newer sheet window, it must come to the front.
    eu->raise();
    eu->activateWindow();
    eu->Text53->setFocus(Qt::OtherFocusReason);
    return eu;
}

} // namespace lum::sheet
