/*
 * A frameless picker window lists one code table (interventions, diagnoses or citizenship codes)
 * in a read-only grid, lets the user search it by code prefix or by part of the name, and hands
 * the chosen row back to the entry window. openCodePicker reuses the one live picker held in
 * g_picker or makes a new one, then setUp opens the table for the mode and shows the matching
 * grid. openTable builds the paged model once per grid, along with a folded search index that is
 * kept in a cache while the table is unchanged. Typing runs Kereses, and Command1 continues the
 * search from the row after the current one. Enter or a double click goes through Valasztas to the
 * entry window's pick callbacks; Escape goes through Megsem to its cancel callbacks.
 */
#include "sheet/lumad_kieg1.h"

#include "data/collation.h"
#include "data/sqlerror.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "sheet/companions.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

namespace lum::sheet {

using lum::data::DbFile;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kKodra = u("Kódra");
const QString kMegnevezesre = u("Megnevezésre");
// Starting text of the mode panel: kodTablaOfMode has no table for 34, so mode() reads it as 0
// until setUp writes a real mode.
const QString kNoMode = QStringLiteral("34");

// The one live picker: set by the constructor, cleared by the destructor and by closeEvent, and
// reused by openCodePicker.
lumad_kieg1 *g_picker = nullptr;

// The index of a table is read once and kept while the table stays as it was:
// the same file, no row changed through our connection (total_changes), none
// by another connection (data_version), the same row count and last rowid.
struct CacheEntry {
    // File number and table name joined by a slash, so two tables with the same name in different
    // files get separate entries.
    QString key;
    QVariantList stamp;
    std::shared_ptr<const KodIndex> index;
};

// The database name followed by four query results; a query that returns no row adds a null value.
// Any element that differs from the stored stamp makes the cached index stale.
QVariantList stampOf(const QSqlDatabase &db, const QString &table)
{
    QVariantList stamp{db.databaseName()};
    const auto one = [&](const QString &sql) {
        QSqlQuery q = lum::data::exec(db, sql);
        stamp << (q.next() ? q.value(0) : QVariant());
    };
    one(QStringLiteral("SELECT total_changes()"));
    one(QStringLiteral("PRAGMA data_version"));
    one(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    one(QStringLiteral("SELECT MAX(rowid) FROM \"%1\"").arg(table));
    return stamp;
}

// Every call runs the four stamp queries, even on a hit. Only a key whose stamp matches returns
// the stored index; otherwise the index is reloaded.
std::shared_ptr<const KodIndex> cachedIndex(const QSqlDatabase &db, const KodTabla &table)
{
    static QList<CacheEntry> cache;
    const QString key = QString::number(int(table.file)) + QLatin1Char('/') + table.table;
    const QVariantList stamp = stampOf(db, table.table);
    for (const CacheEntry &e : std::as_const(cache))
        if (e.key == key && e.stamp == stamp)
            return e.index;
    auto index = std::make_shared<KodIndex>();
    index->load(db, table);
    // Drops the stale entry for the key, so the cache holds at most one index per table.
    cache.removeIf([&](const CacheEntry &e) { return e.key == key; });
    cache.append({key, stamp, index});
    return index;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables and index
// ---------------------------------------------------------------------------

const KodTabla *kodTablaOfMode(int mode)
{
    // Mode 1 is interventions, 2 to 6 are diagnoses, and 7 is citizenship. In each table, columns
    // lists the columns the grid shows and headers gives their headings position by position.
    static const KodTabla beav{DbFile::Beav,
                               QStringLiteral("BEAV"),
                               QStringLiteral("BEAV_KOD"),
                               QStringLiteral("BEAV_NEV"),
                               {QStringLiteral("BEAV_KOD"), QStringLiteral("BEAV_NEV"), QStringLiteral("NEMET_PONT"),
                                QStringLiteral("SPACE19")},
                               {u("Kód"), u("Megnevezés"), u("Pontszám"), QStringLiteral("SPACE19")}};
    static const KodTabla diagnos{DbFile::Diagnos,
                                  QStringLiteral("DIAGNOS"),
                                  QStringLiteral("D_KOD"),
                                  QStringLiteral("D_NEV"),
                                  {QStringLiteral("D_KOD"), QStringLiteral("D_NEV"), QStringLiteral("D_NEM"),
                                   QStringLiteral("D_ALSO"), QStringLiteral("D_FELSO"), QStringLiteral("FLAG"),
                                   QStringLiteral("D_JEL")},
                                  {u("Kód"), u("Megnevezés"), QStringLiteral("D_NEM"), QStringLiteral("D_ALSO"),
                                   QStringLiteral("D_FELSO"), QStringLiteral("FLAG"), QStringLiteral("D_JEL")}};
    static const KodTabla allampol{DbFile::Lummod,
                                   QStringLiteral("ALLAMPOL"),
                                   QStringLiteral("ROV"),
                                   QStringLiteral("ORSZAG"),
                                   {QStringLiteral("ORSZAG"), QStringLiteral("ROV"), QStringLiteral("EUKOD")},
                                   {u("Ország neve"), u("Röv."), u("EU kód")}};
    if (mode == 1)
        return &beav;
    if (mode >= 2 && mode <= 6)
        return &diagnos;
    if (mode == 7)
        return &allampol;
    return nullptr;
}

// Rows come in rowid order so that rowOf can search them by halves. Codes and names are folded
// with huFold so that find compares folded text on both sides. A NULL stays a null string, which
// find skips. A failing query throws before the lists are cleared.
void KodIndex::load(const QSqlDatabase &database, const KodTabla &table)
{
    QSqlQuery q(database);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT rowid, \"%1\", \"%2\" FROM \"%3\" ORDER BY rowid")
                            .arg(table.codeColumn, table.nameColumn, table.table);
    if (!q.exec(sql))
        throw lum::data::sqlError(q.lastError(), sql);
    m_rowids.clear();
    m_codes.clear();
    m_names.clear();
    while (q.next()) {
        m_rowids.append(q.value(0).toLongLong());
        m_codes.append(q.value(1).isNull() ? QString() : lum::data::huFold(q.value(1).toString()));
        m_names.append(q.value(2).isNull() ? QString() : lum::data::huFold(q.value(2).toString()));
    }
}

int KodIndex::rowOf(qint64 rowid) const
{
    const auto it = std::lower_bound(m_rowids.cbegin(), m_rowids.cend(), rowid);
    // lower_bound relies on the ascending rowids from load; a rowid that is absent gives -1.
    return it != m_rowids.cend() && *it == rowid ? int(it - m_rowids.cbegin()) : -1;
}

// A linear scan from row from, where a negative from starts at 0. Code search matches a prefix, so
// every row matches an empty text and row 0 is found. Name search matches a substring, so an empty
// text finds the first row whose name is not NULL. The result is -1 when nothing matches.
int KodIndex::find(KeresesFajta kind, const QString &t, int from) const
{
    const QString folded = lum::data::huFold(t);
    for (int row = std::max(0, from); row < size(); ++row) {
        if (kind == KeresesFajta::Kod) {
            // The first n characters of the code equal T: every code matches
            // an empty T.
            if (folded.isEmpty() || (!m_codes.at(row).isNull() && m_codes.at(row).startsWith(folded)))
                return row;
        } else if (!m_names.at(row).isNull() && m_names.at(row).contains(folded)) {
            return row;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

lumad_kieg1::lumad_kieg1(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("lumad_kieg1"));
    lumadui::useFormFont(this);
    // Closing deletes the picker, and the destructor then clears g_picker.
    setAttribute(Qt::WA_DeleteOnClose);
    g_picker = this;
    namespace sc = lum::screen;

    lum::ui::FormBuilder b(this);
    SSFrame5 = b.make<QFrame>(QStringLiteral("SSFrame5"), {0, 0, 11115, 7245});
    SSFrame5->setFrameShape(QFrame::Box);
    const lum::ui::FormBuilder f = b.in(SSFrame5);

    QWidget *strip = companionui::titleStrip(SSFrame5, QStringLiteral("SSPanel56"), QString(),
                                             QStringLiteral("Command3"), 11115, &Command3);
    SSPanel56 = qobject_cast<QLabel *>(strip);

    const auto panel = [&f](const char *name, int left, int width) {
        auto *p = f.make<QLabel>(QString::fromLatin1(name), {left, 390, width, 315});
        companionui::panelLook(p);
        return p;
    };
    SSPanel94 = panel("SSPanel94", 30, 1155);
    SSPanel95 = panel("SSPanel95", 1260, 4665);
    f.label(QString(), u("Keres:"), {6000, 420, 660, 285});
    Text48 = f.edit(QStringLiteral("Text48"), {6660, 390, 1800, 315});
    KerPar2 = f.combo(QStringLiteral("KerPar2"), {8520, 390, 1335, 315});
    KerPar2->addItems({kKodra, kMegnevezesre});
    // "Megnevezésre" must show whole: the list grows to the left as far as its
    // longest entry needs, and the search text gives up that room.
    if (const int more = KerPar2->sizeHint().width() - KerPar2->width(); more > 0) {
        // The combo widens to the left by the missing pixels and the search field narrows by the
        // same amount, so neither overlaps the other.
        KerPar2->setGeometry(KerPar2->geometry().adjusted(-more, 0, 0, 0));
        Text48->setGeometry(Text48->geometry().adjusted(0, 0, -more, 0));
    }
    // A plain push button: it takes the focus on a click, as it always did.
    Command1 = f.make<QPushButton>(QStringLiteral("Command1"), {9915, 390, 1140, 315});
    Command1->setText(u("Következő"));
    Command1->setToolTip(u("Ugrás a következő találatra"));

    // Two hidden panels carry state as text: the mode in SSPanel34, and the target diagnosis field
    // (1 to 5) in SSPanel102.
    SSPanel34 = new QLabel(kNoMode, SSFrame5);
    SSPanel34->setObjectName(QStringLiteral("SSPanel34"));
    SSPanel34->hide();
    SSPanel102 = new QLabel(SSFrame5);
    SSPanel102->setObjectName(QStringLiteral("SSPanel102"));
    SSPanel102->hide();

    // Every grid is read-only with single-row selection, and the picker's eventFilter sees its
    // keys. A double click picks only from the grid of the current mode, because hidden grids keep
    // their connections.
    const auto makeGrid = [this, &f](const char *name) {
        auto *g = f.make<QTableView>(QString::fromLatin1(name), {60, 750, 11025, 6015});
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->verticalHeader()->setDefaultSectionSize(lum::screen::twipsToPixelsY(255));
        g->installEventFilter(this);
        connect(g, &QTableView::doubleClicked, this, [this, g] {
            if (g == this->grid())
                Valasztas();
        });
        g->hide();
        return g;
    };
    // Each grid's table is opened when the picker is first set up for it.
    DBGrid3 = makeGrid("DBGrid3");
    DBGrid2 = makeGrid("DBGrid2");
    AllamGrid = makeGrid("AllamGrid");
    DBGrid2->show(); // the design state

    connect(Text48, &QLineEdit::textChanged, this, [this] { Kereses(); });
    connect(KerPar2, &QComboBox::activated, this, [this] { KerPar2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { close(); });

    // Load: the frame's size, centred, "Kódra" chosen, the row panels empty.
    sc::resizeTwips(this, 11115, 7245);
    sc::centre(this);
    KerPar2->setCurrentIndex(0);
    // Five characters is the code-search limit that KerPar2_Click also sets for "Kódra"; name
    // search allows 100.
    Text48->setMaxLength(5);
}

lumad_kieg1::~lumad_kieg1()
{
    // Clears the global only if it still points here, so a newer picker is left alone.
    if (g_picker == this)
        g_picker = nullptr;
}

lumad_kieg1 *lumad_kieg1::instance()
{
    return g_picker;
}

QString lumad_kieg1::KeresoMod() const
{
    return SSPanel34->text();
}

QString lumad_kieg1::BnoCel() const
{
    return SSPanel102->text();
}

int lumad_kieg1::mode() const
{
    // Example: "7" gives 7, while "34" or a non-number gives 0, for which gridOfMode, model and
    // searchIndex all return null.
    bool ok = false;
    const int m = SSPanel34->text().toInt(&ok);
    return ok && kodTablaOfMode(m) ? m : 0;
}

QTableView *lumad_kieg1::gridOfMode(int m) const
{
    if (m == 1)
        return DBGrid3;
    if (m >= 2 && m <= 6)
        return DBGrid2;
    if (m == 7)
        return AllamGrid;
    return nullptr;
}

QTableView *lumad_kieg1::grid() const
{
    return gridOfMode(mode());
}

lum::data::PagedModel *lumad_kieg1::model(int m)
{
    // Modes 2 to 6 share DBGrid2, so they share one model and one index. Both stay null until
    // openTable has run for that grid.
    return m_models.value(gridOfMode(m));
}

const KodIndex *lumad_kieg1::searchIndex(int m) const
{
    return m_indexes.value(gridOfMode(m)).get();
}

int lumad_kieg1::currentRow() const
{
    QTableView *g = grid();
    return g && g->currentIndex().isValid() ? g->currentIndex().row() : -1;
}

// Runs once per grid. cachedIndex or a failing model open throws before anything is stored; the
// model is deleted on the way out, so a later call tries again. Widths are in twips.
void lumad_kieg1::openTable(int m)
{
    QTableView *g = gridOfMode(m);
    const KodTabla *t = kodTablaOfMode(m);
    if (!g || !t || m_models.contains(g))
        return;
    const QSqlDatabase db = lum::data::db(t->file);
    auto index = cachedIndex(db, *t);
    auto *model = new lum::data::PagedModel(g);
    try {
        model->open(db, t->table, t->columns);
    } catch (...) {
        delete model;
        throw;
    }
    for (int c = 0; c < t->headers.size(); ++c)
        model->setHeading(c, t->headers.at(c));
    m_indexes.insert(g, std::move(index));
    g->setModel(model);
    m_models.insert(g, model);
    // Wide enough for the names; the other columns keep their width.
    const QList<int> widths =
        m == 7 ? QList<int>{4200, 900, 900} : (m == 1 ? QList<int>{900, 6600, 1200} : QList<int>{900, 6000});
    for (int c = 0; c < widths.size() && c < model->columnCount(); ++c)
        g->setColumnWidth(c, lum::screen::twipsToPixelsX(widths.at(c)));
    // Connected after setModel, once the grid has the selection model of the new model.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, g] {
        if (g == this->grid())
            showCurrent();
    });
}

// Code search whenever the combo text begins with "Kód", otherwise name search.
KeresesFajta lumad_kieg1::fajta() const
{
    return KerPar2->currentText().startsWith(u("Kód")) ? KeresesFajta::Kod : KeresesFajta::Nev;
}

void lumad_kieg1::setUp(EntryWindow *entry, int m)
{
    // A table that cannot be read throws before anything changes: the picker
    // stays as it was, and a new one is not shown.
    openTable(m);
    if (m_entryWidget != entry->widget()) {
        // Only the current entry window's destruction may close the picker, so the link to an
        // earlier one is cut.
        if (m_entryWidget)
            disconnect(m_entryWidget, nullptr, this, nullptr);
        // The picker goes with the entry window.
        connect(entry->widget(), &QObject::destroyed, this, [this] {
            m_entry = nullptr;
            close();
        });
    }
    m_entry = entry;
    m_entryWidget = entry->widget();
    // Opened over the entry window, it stays above it and closes with it.
    lum::shell::openFor(this, m_entryWidget);

    SSFrame5->show();
    {
        // Blocked so that clearing the search does not run Kereses against the previous mode's
        // index.
        QSignalBlocker block(Text48);
        Text48->clear();
    }
    KerPar2->setCurrentIndex(0);
    Text48->setMaxLength(5);
    QString title;
    if (m >= 2 && m <= 6) {
        title = u(" Diagnózisok");
        // The diagnosis target is the mode minus one: mode 4 fills diagnosis field 3.
        SSPanel102->setText(QString::number(m - 1));
    } else if (m == 1) {
        title = u(" Beavatkozások");
    } else if (m == 7) {
        title = u(" Állampolgárságkódok");
        SSPanel102->setText(QStringLiteral("1"));
    }
    SSPanel56->setText(title);
    SSPanel34->setText(QString::number(m));
    for (QTableView *g : {DBGrid3, DBGrid2, AllamGrid})
        g->setVisible(g == gridOfMode(m));
    if (QTableView *g = grid()) {
        // The intervention grid starts at 900 twips from the top, the others at 750.
        lum::screen::setGeometryTwips(g, 60, m == 1 ? 900 : 750, 11025, 6015);
        // The search is empty again, so the list starts again from its first
        // row (also in a picker kept from an earlier F1).
        if (g->model() && g->model()->rowCount() > 0) {
            g->setCurrentIndex(g->model()->index(0, 0));
            g->scrollToTop();
        }
        show();
        raise(); // F1 again while the picker lies behind the sheet window
        activateWindow();
        g->setFocus(Qt::OtherFocusReason);
    } else {
        show();
        raise();
    }
    // With no current row, showCurrent clears both panels.
    showCurrent();
}

// A row of -1 (no match) returns before anything moves. The column stays the one already current,
// or 0 when none is.
void lumad_kieg1::moveTo(int row)
{
    QTableView *g = grid();
    if (!g || !g->model() || row < 0)
        return; // nothing found: the current row stays
    const QModelIndex idx = g->model()->index(row, std::max(0, g->currentIndex().column()));
    g->setCurrentIndex(idx);
    g->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

void lumad_kieg1::showCurrent()
{
    // The panels show the row arrived at.
    lum::data::PagedModel *m = model(mode());
    const int row = currentRow();
    const KodTabla *t = kodTablaOfMode(mode());
    if (!m || !t || row < 0) {
        SSPanel94->clear();
        SSPanel95->clear();
        return;
    }
    SSPanel94->setText(m->value(row, t->codeColumn).toString());
    SSPanel95->setText(m->value(row, t->nameColumn).toString());
}

void lumad_kieg1::Kereses()
{
    const KodIndex *index = searchIndex(mode());
    if (!index)
        return;
    // Always searches from row 0 with the trimmed text.
    moveTo(index->find(fajta(), Text48->text().trimmed()));
}

void lumad_kieg1::KerPar2_Click()
{
    // The combo text decides the limit: 5 when it begins with 'K', 100 otherwise.
    const int max = KerPar2->currentText().startsWith(QLatin1Char('K')) ? 5 : 100;
    {
        // Blocked so that a change of the text from the new limit does not start a search of its
        // own; Kereses then runs once.
        QSignalBlocker block(Text48);
        Text48->setMaxLength(max);
    }
    Kereses();
}

void lumad_kieg1::Command1_Click()
{
    const KodIndex *index = searchIndex(mode());
    if (!index)
        return;
    const QString t = Text48->text().trimmed();
    // Continues after the current row: with row 10 current, the search starts at row 11.
    const int next = index->find(fajta(), t, currentRow() + 1);
    if (next >= 0) {
        moveTo(next);
        return;
    }
    // With no later match, a Yes goes back to the first match by searching again from row 0.
    if (lum::ui::msgBox(u("Nincs több találat, kéri az első találatot?"), int(lum::ui::YesNo) | lum::ui::Question,
                        u("Kérdés"), this)
        == lum::ui::Yes)
        Kereses();
}

// The values and the entry window are taken before close(), which schedules the picker's deletion;
// the entry callback runs after the close. An entry window is used only while m_entryWidget is
// still set.
void lumad_kieg1::Valasztas()
{
    const int m = mode();
    lum::data::PagedModel *model = this->model(m);
    const int row = currentRow();
    EntryWindow *entry = m_entryWidget ? m_entry : nullptr;
    if (!model || row < 0) {
        // An empty table has no row to hand back: the picker only closes.
        close();
        return;
    }
    const auto value = [&](const char *column) {
        return model && row >= 0 ? model->value(row, QString::fromLatin1(column)).toString() : QString();
    };
    if (m == 7) {
        AllamGrid->hide();
        const QString rov = value("ROV"), orszag = value("ORSZAG");
        close();
        if (entry)
            entry->pickCitizenship(rov, orszag);
    } else if (m >= 2 && m <= 6) {
        const int cel = BnoCel().toInt();
        const QString kod = value("D_KOD"), nev = value("D_NEV");
        close();
        // Only a target from 1 to 5 is handed back, so a missing or non-numeric SSPanel102 text,
        // which reads as 0, hands nothing back.
        if (entry && cel >= 1 && cel <= 5)
            entry->pickDiagnosis(cel, kod, nev);
    } else if (m == 1) {
        DBGrid3->hide();
        const QString kod = value("BEAV_KOD"), nev = value("BEAV_NEV");
        close();
        if (entry)
            entry->pickIntervention(kod, nev);
    }
}

// Mode and target are read before close(), and then the cancel callback for that mode runs. A
// diagnosis cancel needs a target from 1 to 5.
void lumad_kieg1::Megsem()
{
    const int m = mode();
    EntryWindow *entry = m_entryWidget ? m_entry : nullptr;
    const int cel = BnoCel().toInt();
    close();
    if (!entry)
        return;
    if (m == 7)
        entry->cancelCitizenshipPick();
    else if (m >= 2 && m <= 6 && cel >= 1 && cel <= 5)
        entry->cancelDiagnosisPick(cel);
    else if (m == 1)
        entry->cancelInterventionPick();
}

bool lumad_kieg1::eventFilter(QObject *watched, QEvent *event)
{
    // Only the grid of the current mode is handled here; keys for other widgets pass on.
    if (event->type() == QEvent::KeyPress && watched == grid()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Valasztas();
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            Megsem();
            return true;
        }
        // Typing in the intervention grid leaves the picker without a pick.
        if (watched == DBGrid3 && !ke->text().isEmpty() && ke->text().at(0).isPrint()
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            close();
            return true;
        }
        // Swallowing printable keys stops the table's own keyboard search from moving the row.
        if (!ke->text().isEmpty() && ke->text().at(0).isPrint()
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true; // no keyboard search in the other grids
    }
    return QWidget::eventFilter(watched, event);
}

void lumad_kieg1::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Cleared at close, so the next openCodePicker makes a fresh picker instead of reusing one
    // that is about to be deleted.
    if (g_picker == this)
        g_picker = nullptr;
    // The entry window becomes active again; its activation places the focus.
    if (m_entryWidget && m_entryWidget->isVisible()) {
        m_entryWidget->activateWindow();
    }
}

// An existing picker is set up again; a newly made one is deleted if setUp throws, and the
// exception goes on to the caller.
lumad_kieg1 *openCodePicker(EntryWindow &entry, int mode)
{
    lumad_kieg1 *picker = lumad_kieg1::instance();
    const bool made = !picker;
    if (made)
        picker = new lumad_kieg1;
    try {
        picker->setUp(&entry, mode);
    } catch (...) {
        if (made)
            delete picker;
        throw;
    }
    return picker;
}

} // namespace lum::sheet
