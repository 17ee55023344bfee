/*
 * Shows a patient's stored sheets from BETEG for a TAJ and a date interval, newest first, with the
 * EUSZOLG lines of the current sheet and the name of the current line's intervention.
 * openPatientHistory reuses or creates the single window, fills the patient and interval fields
 * and runs Command4_Click. The search opens the sheet list, makes its first row current and calls
 * Beteg_Data_Reposition, which opens that sheet's lines; Euszolg_Data_Reposition then looks up the
 * current code's name. A row change in either table re-runs the matching step. On close, the
 * window enables the entry window again when it was opened from there.
 */
#include "sheet/kortortenet.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/pagedmodel.h"
#include "data/sqlerror.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "sheet/companions.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>

namespace lum::sheet {

namespace {

// Turns a UTF-8 literal with accented letters into a QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Tracks the one open window; because of WA_DeleteOnClose the pointer turns null when that window
// closes, so instance() then gives nullptr.
QPointer<KortortenetForm> g_window;

// The mark openPatientHistory puts in honnan; closeEvent re-enables the opener only when the mark
// is present.
const QString kAmblap = QStringLiteral("AMBLAP");
// An identifier that no sheet has: the intervention list of "no sheet".
const QString kNincsLap = QStringLiteral("XXXXXXXXXX");

// The 52 columns of the sheet list and their captions.
const QList<QPair<QString, QString>> &listaOszlopok()
{
    // Built once on first use; a column with no entry in captions keeps its own name as its
    // heading.
    static const QList<QPair<QString, QString>> cols = [] {
        QList<QPair<QString, QString>> c;
        const char *names[] = {"SZEM_SZAM", "PaciensId", "SZAKREND", "IGENYLO", "ORVKOD", "NAPLO", "TERITES",
                               "DIAG1", "DIAG2", "DIAG3", "DIAG4", "DIAG5", "F_DATUM", "F_IDO", "AZONOSITO",
                               "FLOPPY", "TIPUS", "ELL_TIP", "BALESET1", "BALESET2", "TOVA", "LABOR", "RTG", "CTMR",
                               "FIZIO", "K_KEP", "UTKLTG", "RECEPT", "GYOGYSEG", "GYOGYFURD", "FELH1", "FELH2",
                               "FELH3", "FELH4", "FELH5", "JAV", "ER_AZON", "ENAPLO", "EDATUM", "FLOPPY2",
                               "T_DATUM", "T_IDO", "BEUT_BNO", "NOTE", "EU_LAP", "BeutOrvos", "BeutIndok",
                               "TerReszlDij", "ElszNyil", "Termen", "Vizitdij", "VizitdijFizMod"};
        const QHash<QString, QString> captions = {
            {QStringLiteral("SZAKREND"), u("Szakrendelő")}, {QStringLiteral("ORVKOD"), QStringLiteral("Orvos ")},
            {QStringLiteral("NAPLO"), u("Naplószám")},      {QStringLiteral("DIAG1"), QStringLiteral("BNO 1")},
            {QStringLiteral("DIAG2"), QStringLiteral("BNO 2")}, {QStringLiteral("DIAG3"), QStringLiteral("BNO 3")},
            {QStringLiteral("DIAG4"), QStringLiteral("BNO 4")}, {QStringLiteral("DIAG5"), QStringLiteral("BNO 5")},
            {QStringLiteral("F_DATUM"), u("Dátum")},         {QStringLiteral("F_IDO"), u("Idő")},
            {QStringLiteral("NOTE"), u("Megjegyzés")},
        };
        for (const char *n : names) {
            const QString name = QString::fromLatin1(n);
            c.append({name, captions.value(name, name)});
        }
        return c;
    }();
    return cols;
}

// The 11 characters compared match the length of the date mask "####.##.##.", and the texts are
// compared with >= and <=, so both bounds are included.
const QString kFeltetel = QStringLiteral(
    " FROM BETEG WHERE Szem_szam = ? AND substr(F_datum, 1, 11) >= ? AND substr(F_datum, 1, 11) <= ?");

} // namespace

KortortenetLekerdezes kortortenetLekerdezes(const QString &taj, const QString &tol, const QString &ig)
{
    QStringList select;
    // Each column is quoted and renamed to its caption, for example "DIAG1" AS "BNO 1".
    // Beteg_Data_Reposition later reads AZONOSITO by its name, which works because that column has
    // no caption.
    for (const auto &[column, caption] : listaOszlopok())
        select << QStringLiteral("\"%1\" AS \"%2\"").arg(column, caption);
    // The record source must begin with "select" to be taken as a statement.
    return {QStringLiteral("select ") + select.join(QStringLiteral(", ")) + kFeltetel
                + QStringLiteral(" ORDER BY F_datum DESC"),
            {taj, tol, ig}};
}

KortortenetForm::KortortenetForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("KortortenetForm"));
    lumadui::useFormFont(this);
    setWindowTitle(u("Kórtörténet"));
    // The window deletes itself on close, which also clears g_window.
    setAttribute(Qt::WA_DeleteOnClose);
    g_window = this;
    namespace sc = lum::screen;

    lum::ui::FormBuilder b(this);
    PaciensFrame = b.frame(QStringLiteral("PaciensFrame"), u("Páciens"), {30, 30, 8805, 1695});
    // Labels sit 30 twips lower than the fields of the same row and are shrunk to their text, so
    // the 1400-twip width is only a starting size.
    const auto label = [](const lum::ui::FormBuilder &in, const QString &text, int left, int top) {
        auto *l = in.label(QString(), text, {left, top + 30, 1400, 255});
        l->adjustSize();
        return l;
    };
    // Every text field starts in the unfocused look and reports to eventFilter. The filter
    // recolours the field on focus and moves between the fields on Enter, Down and Up.
    const auto textField = [this](const lum::ui::FormBuilder &in, const char *name, int maxLength, int left,
                                  int top, int width) {
        auto *e = in.edit(QString::fromLatin1(name), {left, top, width, lum::ui::kLineHeightTwips});
        e->setMaxLength(maxLength);
        companionui::fieldLook(e, false);
        e->installEventFilter(this);
        return e;
    };
    // Positions given through paciens are inside PaciensFrame.
    const lum::ui::FormBuilder paciens = b.in(PaciensFrame);
    label(paciens, QStringLiteral("TAJ:"), 150, 285);
    TAJ = textField(paciens, "TAJ", 9, 1590, 285, 1245);
    label(paciens, u("Állampol.:"), 3540, 285);
    All = textField(paciens, "All", 3, 5010, 285, 645);
    label(paciens, u("A beteg neve:"), 180, 600);
    Nev = textField(paciens, "Nev", 30, 1590, 600, 2055);
    label(paciens, u("Lakcíme:"), 180, 930);
    Irsz = textField(paciens, "Irsz", 4, 1590, 930, 705);
    Telepules = textField(paciens, "Telepules", 30, 2430, 930, 1695);
    Cim = textField(paciens, "Cim", 44, 4290, 930, 4095);
    label(paciens, u("Anyja neve:"), 180, 1260);
    Anyja = textField(paciens, "Anyja", 30, 1590, 1260, 2745);

    IdoszakFrame = b.frame(QStringLiteral("IdoszakFrame"), u("Időszak"), {30, 1740, 10365, 795});
    const lum::ui::FormBuilder idoszak = b.in(IdoszakFrame);
    label(idoszak, u("Dátum intervallum:"), 90, 330);
    // The date fields use the mask "####.##.##." and the same look and filter as the text fields.
    const auto dateField = [this, &idoszak](const char *name, int left) {
        auto *m = idoszak.masked(QString::fromLatin1(name), QStringLiteral("####.##.##."),
                                 {left, 330, 1215, lum::ui::kLineHeightTwips});
        companionui::fieldLook(m, false);
        m->installEventFilter(this);
        return m;
    };
    Tol = dateField("Tol", 1800);
    label(idoszak, u("- tól"), 3060, 330);
    Ig = dateField("Ig", 3810);
    label(idoszak, u("- ig"), 5070, 330);
    // A plain push button: it takes the focus on a click, as it always did.
    Command4 = idoszak.make<QPushButton>(QStringLiteral("Command4"), {5700, 300, 1395, 345});
    Command4->setText(u("Feldolgozás"));
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    label(idoszak, u("Találatok száma:"), 7290, 330);
    db = idoszak.make<QLabel>(QStringLiteral("db"), {8820, 330, 1185, lum::ui::kLineHeightTwips});
    companionui::panelLook(db);

    Vonal1 = b.make<QFrame>(QStringLiteral("Vonal1"), {0, 2610, 11535, 60});
    Vonal1->setFrameShape(QFrame::HLine);

    // The opener's mark: never shown, so it has no place.
    honnan = new QLabel(QStringLiteral("honnan"), this);
    honnan->setObjectName(QStringLiteral("honnan"));
    honnan->hide();

    // Each grid is a 255-twip caption above a read-only table with single-row selection. The table
    // takes the rest of the height, so Lista's 3795 leaves 3540 for the table, whose rows are 255
    // twips high.
    const auto grid = [&b](const char *name, const QString &caption, int left, int top, int width, int height,
                           QLabel **captionLabel) {
        auto *c = b.label(QString(), caption, {left, top, width, 255}, Qt::AlignCenter);
        c->setAutoFillBackground(true);
        *captionLabel = c;
        auto *g = b.make<QTableView>(QString::fromLatin1(name), {left, top + 255, width, height - 255});
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->verticalHeader()->setDefaultSectionSize(lum::screen::twipsToPixelsY(255));
        return g;
    };
    Lista = grid("Lista", u("Megjelenések"), 30, 2760, 10305, 3795, &m_listaCaption);
    DBGrid1 = grid("DBGrid1", u("Végzett egészségügyi beavatkozások"), 0, 6570, 4605, 1275, &m_gridCaption);
    beavnev = b.make<QLabel>(QStringLiteral("beavnev"), {4770, 6810, 5355, 1035});
    beavnev->setWordWrap(true);
    companionui::panelLook(beavnev);

    // If the Lumdata database cannot be opened, m_db keeps a default QSqlDatabase and the window
    // still opens.
    QSqlDatabase lumdata;
    try {
        lumdata = lum::data::db(lum::data::DbFile::Lumdata);
    } catch (const std::exception &) {
        // no database: the lists stay empty
    }
    m_db = lumdata;
    Beteg_Data = new lum::data::PagedModel(this);
    Euszolg_Data = new lum::data::PagedModel(this);
    // The models are set before the selection signals are connected, because setModel gives each
    // view a new selection model.
    Lista->setModel(Beteg_Data);
    DBGrid1->setModel(Euszolg_Data);
    connect(Lista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Beteg_Data_Reposition(); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Euszolg_Data_Reposition(); });
    // Esc closes the history from any of its fields, as its close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    sc::resizeTwips(this, 11535, 8270);
}

KortortenetForm::~KortortenetForm() = default;

KortortenetForm *KortortenetForm::instance()
{
    return g_window;
}

void KortortenetForm::setOpener(QWidget *opener)
{
    // m_opener turns null if the opener is deleted, which closeEvent checks.
    m_opener = opener;
    // Opened over the entry window, it stays above it and closes with it.
    lum::shell::openFor(this, opener);
}

QList<QWidget *> KortortenetForm::fieldOrder() const
{
    // Enter and Down move to the next field in this list and Up to the one before; eventFilter
    // handles Ig, the last field, on its own.
    return {TAJ, All, Nev, Irsz, Telepules, Cim, Anyja, Tol, Ig};
}

void KortortenetForm::Command4_Click()
{
    const QString taj = TAJ->text();
    const QString tol = lum::ui::fieldText(Tol);
    const QString ig = lum::ui::fieldText(Ig);
    const KortortenetLekerdezes q = kortortenetLekerdezes(taj, tol, ig);
    try {
        // The three values are bound in the order of the statement's three placeholders: TAJ,
        // start, end.
        Beteg_Data->openStatement(m_db, q.sql, q.values);
    } catch (const std::exception &e) {
        // Sheets that could not be read are not shown as a patient without
        // sheets (a count of 0), nor as the last search's sheets.
        Beteg_Data->close();
        db->clear();
        showNoLines();
        tellUnreadable(e);
        return;
    }
    db->setText(QString::number(Beteg_Data->rowCount())); // counted once, as the list is read
    {
        // The newest sheet becomes current; its lines are read once, below.
        const QScopedValueRollback searching(m_searching, true);
        QAbstractItemModel *m = Lista->model();
        if (m->rowCount() > 0)
            Lista->setCurrentIndex(m->index(0, 0));
    }
    // Reads the lines of the newest sheet, or of kNincsLap when the list is empty, which gives an
    // empty grid.
    Beteg_Data_Reposition();
}

void KortortenetForm::Beteg_Data_Reposition()
{
    // Skips the read during a search's own move to the first row.
    if (m_searching)
        return;
    const int row = Lista->currentIndex().isValid() ? Lista->currentIndex().row() : -1;
    // No current row or no rows gives kNincsLap, so the line query returns nothing instead of the
    // lines of an earlier sheet.
    const QString azon = row >= 0 && Beteg_Data->rowCount() > 0
                             ? Beteg_Data->value(row, QStringLiteral("AZONOSITO")).toString()
                             : kNincsLap;
    try {
        // The code and quantity columns are aliased "Kód" and "Mennyiség". Euszolg_Data_Reposition
        // reads the code by the alias "Kód", so the two must stay the same.
        Euszolg_Data->openStatement(
            m_db,
            QStringLiteral("select Azonosito AS \"AZONOSITO\", Beav AS \"%1\", Menny AS \"%2\" FROM EUSZOLG "
                           "WHERE Azonosito = ? ORDER BY rowid")
                .arg(u("Kód"), u("Mennyiség")),
            {azon});
    } catch (const std::exception &e) {
        // The lines of the sheet left are not shown as this one's.
        showNoLines();
        tellUnreadable(e);
        return;
    }
    QAbstractItemModel *m = DBGrid1->model();
    if (m->rowCount() > 0)
        DBGrid1->setCurrentIndex(m->index(0, 0));
    // Also runs when the grid is empty and no row becomes current, so the name from an earlier
    // line is cleared.
    Euszolg_Data_Reposition();
}

void KortortenetForm::showNoLines()
{
    Euszolg_Data->close();
    beavnev->clear();
}

void KortortenetForm::tellUnreadable(const std::exception &error)
{
    lum::ui::msgBox(kListUnreadable + QStringLiteral("\r\n") + lum::data::userReason(error), lum::ui::Critical,
                    QStringLiteral("Hiba"), this);
}

void KortortenetForm::Euszolg_Data_Reposition()
{
    QString nev;
    try {
        const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
        if (row >= 0) {
            // The code is trimmed before the lookup; a code that is not found leaves the name
            // empty.
            const QString kod = Euszolg_Data->value(row, u("Kód")).toString().trimmed();
            if (const auto found = lum::lookup::intervention(kod))
                nev = found->name;
        }
    } catch (const std::exception &) {
        // A failing lookup shows no name instead of an error.
        nev.clear();
    }
    beavnev->setText(nev);
}

void KortortenetForm::Form_Activate()
{
    namespace sc = lum::screen;
    // Each activation sets the window back to 11535 by 8270 twips before the widths are set.
    sc::resizeTwips(this, 11535, 8270);
    const int w = width();
    // The frames leave a 150-twip margin and the list 175; std::max keeps a width from going below
    // zero when the window is narrower than the margin.
    PaciensFrame->resize(std::max(0, w - sc::twipsToPixelsX(150)), PaciensFrame->height());
    IdoszakFrame->resize(std::max(0, w - sc::twipsToPixelsX(150)), IdoszakFrame->height());
    Lista->resize(std::max(0, w - sc::twipsToPixelsX(175)), Lista->height());
    m_listaCaption->resize(Lista->width(), m_listaCaption->height());
    // The line runs from its left edge to the window's right edge.
    Vonal1->resize(w - Vonal1->x(), Vonal1->height());
    sc::centre(this);
}

bool KortortenetForm::eventFilter(QObject *watched, QEvent *event)
{
    const QList<QWidget *> order = fieldOrder();
    auto *w = qobject_cast<QWidget *>(watched);
    const int at = w ? int(order.indexOf(w)) : -1;
    // Only the fields of fieldOrder are handled; any other watched object goes to the base filter.
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        companionui::fieldLook(w, true);
        // The select-all is queued to run after the focus change has been handled. When the focus
        // comes back from another program, the selection is left as it was.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && !lum::ui::isFocusBackFromAnotherProgram(w, event))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    } else if (event->type() == QEvent::FocusOut) {
        companionui::fieldLook(w, false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool down = key == Qt::Key_Down;
        const bool up = key == Qt::Key_Up;
        // In Ig, the last field, Enter searches, Up goes back to Tol and Down is swallowed, since
        // there is no next field.
        if (w == Ig) {
            if (enter)
                Command4_Click();
            else if (up)
                Tol->setFocus(Qt::BacktabFocusReason);
            if (enter || up || down)
                return true;
        } else if (enter || down) {
            // Ig is handled above, so at + 1 always names a field: Enter in Anyja, at 6, moves to
            // Tol.
            order.at(at + 1)->setFocus(Qt::TabFocusReason);
            return true;
        } else if (up) {
            // Up in TAJ, the first field, is swallowed and the focus stays.
            if (at > 0)
                order.at(at - 1)->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KortortenetForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Form_Activate runs on every activation, not only the first.
    if (lum::ui::isActivation(this, event))
        Form_Activate();
}

void KortortenetForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Only a history opened by openPatientHistory carries the mark. The opener is enabled again if
    // it still exists, and activated only if it is also visible.
    if (honnan->text() == kAmblap && m_opener) {
        m_opener->setEnabled(true);
        if (m_opener->isVisible()) {
            m_opener->activateWindow();
        }
    }
}

KortortenetForm *openPatientHistory(EntryWindow &entry, const PatientHistoryRequest &r)
{
    KortortenetForm *w = KortortenetForm::instance();
    // A second request reuses the open window and replaces its fields and its search.
    if (!w)
        w = new KortortenetForm;
    w->setOpener(entry.widget());
    // The window is shown before the fields are filled, and the search follows with the request's
    // values.
    w->show();
    w->honnan->setText(kAmblap);
    w->TAJ->setText(r.TAJ);
    w->All->setText(r.All);
    w->Nev->setText(r.Nev);
    w->Irsz->setText(r.Irsz);
    w->Telepules->setText(r.Telepules);
    w->Cim->setText(r.Cim);
    w->Anyja->setText(r.Anyja);
    // Tol and Ig are masked fields, so the interval goes in through setMaskText.
    w->Tol->setMaskText(r.Tol);
    w->Ig->setMaskText(r.Ig);
    // The search runs at once, so the window opens with the sheets of the request.
    w->Command4_Click();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace lum::sheet
