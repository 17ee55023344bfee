/*
 * Runs the service window, which browses one reference table at a time in a grid and opens an edit
 * frame for New or Modify. Choosing a table in Combo1, or the index held in Label9 at activation,
 * runs Combo1_Click. That opens the table into the PagedModel Data1 and resets the counters:
 * Label1 holds the row count and Label10 the 1-based position. Navigation, the popup menu's sort
 * and narrow, and Modify first make sure the list has been read. While a frame is open
 * (m_openFrame is not None), Karb_Tilt locks the grid, panels, table list, navigation and menu.
 * m_frameTable and m_frameRow then hold where the frame stores, until afterStore refreshes the
 * list and closeFrame unlocks. The five command panels are labels that repaint their text colour
 * on hover through the event filter.
 */
#include "refdata/karbform.h"
#include "data/pagedmodel.h"
#include "data/sqlerror.h"
#include "shell/gridroutines.h"

#include "platform/activation.h"
#include "platform/screen.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

// The browser: the table list, the grid with its labels and popup menu, the
// navigation, delete and exit, New and Modify with the opening and closing of
// the edit frames, and the panels' pointer feedback.
namespace lum::refdata {

namespace {

// The window's size in twips. Form_Activate keeps the current width but resets the height to this
// one.
constexpr int kWindowWidth = 11800;
constexpr int kWindowHeight = 8750;
const QColor kPanelHover(255, 192, 192);
const QColor kPanelPlain(255, 255, 255);

// A function-local static: one MessageWindow is shared by every karbform and stays empty until
// setMessageWindow sets it. showMessageWindow falls back to a plain box while it is empty.
karbform::MessageWindow &messageWindow()
{
    static karbform::MessageWindow show;
    return show;
}

} // namespace

// A label that acts as a button: a raised grey panel with centred text in the plain colour,
// tracking the mouse so that hovering can repaint it.
CommandPanel::CommandPanel(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    setTextColour(kPanelPlain);
}

// Only the WindowText colour changes; the grey background set in the constructor stays.
void CommandPanel::setTextColour(const QColor &colour)
{
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void CommandPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Emits only for a left-button release inside the panel, so pressing, dragging out and
    // releasing does nothing. A disabled panel emits nothing, which is why the Ctrl keys call the
    // slots directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

karbform::karbform(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("karbform"));
    setWindowTitle(QStringLiteral("Szervíz tevékenységek"));
    setMouseTracking(true);
    buildBrowser();
    buildCodeFrames();
    buildPatientFrame();
    buildDrugFrame();
    buildPicker();
    setupCodeFrameKeys();
    setupPatientKeys();
    setupDrugKeys();
    screen::resizeTwips(this, kWindowWidth, kWindowHeight);

    // The window sees Ctrl-O, Ctrl-U and Ctrl-X before its controls; they run
    // the panels' commands also while the panels are disabled.
    ui::installKeyPreview(this, [this](QKeyEvent *e) {
        // Ctrl together with Alt is let through, so AltGr, which arrives as Ctrl+Alt on some
        // keyboards, does not trigger the commands. Returning true keeps the key from the focused
        // control.
        if (!(e->modifiers() & Qt::ControlModifier) || (e->modifiers() & Qt::AltModifier))
            return false;
        switch (e->key()) {
        case Qt::Key_O: SSPanel3_Click(); return true;
        case Qt::Key_U: SSPanel4_Click(); return true;
        case Qt::Key_X: SSPanel6_Click(); return true;
        default: return false;
        }
    });
}

karbform::~karbform() = default;

void karbform::setMessageWindow(MessageWindow show)
{
    // This replaces the shared hook for every karbform, not just this one.
    messageWindow() = std::move(show);
}

QString karbform::frameTitle(bool modify)
{
    return modify ? QStringLiteral("Módosítás") : QStringLiteral("Új felvétele");
}

void karbform::frameRow(const ui::FormBuilder &frame, const QString &caption, QWidget *box, int y, int x, int width)
{
    // The caption runs from 120 twips to 60 twips before the box. The box starts 30 above the
    // caption, as in intad's rows.
    frame.label(QString(), caption, {120, y, x - 180, 300});
    frame.place(box, box->objectName(), {x, y - 30, width, 330});
}

void karbform::buildBrowser()
{
    const ui::FormBuilder b(this);
    Combo1 = b.combo(QStringLiteral("Combo1"), {120, 120, 4200, 330});
    // The list follows browsedTables(), and a combo index is later passed to browsedTable as a
    // table index, so the two orders must match.
    for (const BrowsedTable &t : browsedTables())
        Combo1->addItem(t.listEntry);
    // This runs before the connect below. Neither the index 0 taken by the first addItem nor this
    // reset to no choice runs Combo1_Click.
    Combo1->setCurrentIndex(-1);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        // Form_Activate sets the index itself and then calls Combo1_Click once, so the load is not
        // run twice.
        if (!m_loadingCombo)
            Combo1_Click();
    });

    Label13 = b.label(QStringLiteral("Label13"), QString(), {4500, 150, 7000, 300});
    Label13->hide();

    DBGrid1Caption = b.label(QStringLiteral("DBGrid1Caption"), QString(), {120, 540, kWindowWidth - 400, 300},
                             Qt::AlignCenter);
    DBGrid1Caption->setFrameStyle(QFrame::Panel | QFrame::Raised);

    Data1 = new data::PagedModel(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    DBGrid1 = b.make<QTableView>(QStringLiteral("DBGrid1"), {120, 840, kWindowWidth - 400, 5300});
    DBGrid1->setModel(Data1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->verticalHeader()->setDefaultSectionSize(screen::twipsToPixelsY(255));
    // The grid scrolls by whole rows and is as high as a whole number of rows
    // (see the event filter): after a jump to the end no row stands half
    // hidden at the top.
    DBGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The designed height is kept. The event filter trims from it, not from the current height, so
    // repeated resizes do not shrink the grid step by step.
    m_gridHeight = DBGrid1->height();
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    // Other rows on the screen: the columns grow to their values, once the
    // scrolling of this moment is done.
    auto *widen = new QTimer(this);
    widen->setSingleShot(true);
    widen->setInterval(0);
    connect(widen, &QTimer::timeout, this, [this] { fitColumns(DBGrid1, true); });
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, widen, qOverload<>(&QTimer::start));
    // A model reset (a new table, a refresh, an order) also lets the columns grow.
    connect(Data1, &QAbstractItemModel::modelReset, widen, qOverload<>(&QTimer::start));

    dmenu = new QMenu(this);
    dmenu->setObjectName(QStringLiteral("dmenu"));
    auto action = [this](const QString &name, const QString &caption) {
        QAction *a = dmenu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    novekvorendezes = action(QStringLiteral("novekvorendezes"), QStringLiteral("Rendez növekvőbe"));
    csokkenomenu = action(QStringLiteral("csokkenomenu"), QStringLiteral("Rendez csökkenőbe"));
    dmenu->addSeparator();
    szukreszmenu = action(QStringLiteral("szukreszmenu"), QStringLiteral("Szűkít (rész)"));
    szukteljesmenu = action(QStringLiteral("szukteljesmenu"), QStringLiteral("Szűkít (teljes)"));
    dmenu->addSeparator();
    mindmenu = action(QStringLiteral("mindmenu"), QStringLiteral("Mindent mutat"));
    // The sort modes "N" and "CS" and the narrowing modes "R" and "T" go to shell::Oszlop_Rendez
    // and shell::Oszlop_Szukit, matching the items' captions.
    connect(novekvorendezes, &QAction::triggered, this, [this] { sort(QStringLiteral("N")); });
    connect(csokkenomenu, &QAction::triggered, this, [this] { sort(QStringLiteral("CS")); });
    connect(szukreszmenu, &QAction::triggered, this, [this] { narrow(QStringLiteral("R")); });
    connect(szukteljesmenu, &QAction::triggered, this, [this] { narrow(QStringLiteral("T")); });
    // "Mindent mutat" opens the chosen table again, which drops any order and narrowing.
    connect(mindmenu, &QAction::triggered, this, &karbform::mindmenu_Click);

    // Pressing a header only chooses the column for the menu and the double-click; it does not
    // sort by itself.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionPressed, this, &karbform::setSelectedColumn);
    connect(DBGrid1->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int column = DBGrid1->horizontalHeader()->logicalIndexAt(pos);
        if (column >= 0)
            setSelectedColumn(column);
        // The column is chosen even when the grid is disabled, but the menu opens only when no
        // frame has locked the grid.
        if (DBGrid1->isEnabled())
            dmenu->popup(DBGrid1->horizontalHeader()->mapToGlobal(pos));
    });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        dmenu->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->horizontalScrollBar()->installEventFilter(this);
    // A double-click sorts ascending by the chosen column. After a new table the column is -1, so
    // nothing happens until a header is pressed or the menu key chooses one.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_selectedColumn >= 0)
            sort(QStringLiteral("N"));
    });

    Label12 = b.label(QStringLiteral("Label12"),
                      QStringLiteral("A lista fejlécére kattintva (jobb egérgomb) rendezheti és szűkítheti a listát."),
                      {120, 6220, 9000, 300});
    Label11 = b.label(QStringLiteral("Label11"), QStringLiteral("Navigáció:"), {120, 6680, 1100, 300});
    // "Ugrás a következőre" is the longest caption: its button is the widest.
    Command2 = b.button(QStringLiteral("Command2"), QStringLiteral("Ugrás az elsőre"), {1250, 6600, 1700, 420});
    Command3 = b.button(QStringLiteral("Command3"), QStringLiteral("Ugrás az előzőre"), {3000, 6600, 1700, 420});
    Command4 = b.button(QStringLiteral("Command4"), QStringLiteral("Ugrás a következőre"), {4750, 6600, 2150, 420});
    Command1 = b.button(QStringLiteral("Command1"), QStringLiteral("Ugrás a végére"), {6950, 6600, 1700, 420});
    connect(Command2, &QPushButton::clicked, this, &karbform::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &karbform::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &karbform::Command4_Click);
    connect(Command1, &QPushButton::clicked, this, &karbform::Command1_Click);

    Label1 = b.label(QStringLiteral("Label1"), QString(), {8700, 6680, 1600, 300});
    Label10 = b.label(QStringLiteral("Label10"), QString(), {10400, 6680, 1000, 300});

    // Panels are 2150 twips wide, 2250 apart, all on one row.
    auto panel = [&b](const QString &name, const QString &caption, int left) {
        auto *p = b.make<CommandPanel>(name, {left, 7350, 2150, 450});
        p->setText(caption);
        return p;
    };
    SSPanel1 = panel(QStringLiteral("SSPanel1"), QStringLiteral("<F1> Segítség"), 120);
    SSPanel3 = panel(QStringLiteral("SSPanel3"), QStringLiteral("<Ctrl-O> Módosítás"), 2370);
    SSPanel4 = panel(QStringLiteral("SSPanel4"), QStringLiteral("<Ctrl-U> Felvétel"), 4620);
    SSPanel5 = panel(QStringLiteral("SSPanel5"), QStringLiteral("<Ctrl-D> Törlés"), 6870);
    SSPanel6 = panel(QStringLiteral("SSPanel6"), QStringLiteral("<Ctrl-X> Kilépés"), 9120);
    m_panels = {SSPanel1, SSPanel3, SSPanel4, SSPanel5, SSPanel6};
    // The filter sees the panels' Enter and mouse moves and paints the hovered one.
    for (CommandPanel *p : m_panels)
        p->installEventFilter(this);
    connect(SSPanel3, &CommandPanel::clicked, this, &karbform::SSPanel3_Click);
    connect(SSPanel4, &CommandPanel::clicked, this, &karbform::SSPanel4_Click);
    connect(SSPanel5, &CommandPanel::clicked, this, &karbform::SSPanel5_Click);
    connect(SSPanel6, &CommandPanel::clicked, this, &karbform::SSPanel6_Click);

    // Hidden carriers. Label9 holds, as text, the table index Form_Activate opens. Label2 is set
    // to "M" or "F" by Modify and New.
    Label9 = b.label(QStringLiteral("Label9"), QString(), {});
    Label9->hide();
    Label2 = b.label(QStringLiteral("Label2"), QString(), {});
    Label2->hide();
}

// ---------------------------------------------------------------------------
// Activation, loading, navigation

void karbform::changeEvent(QEvent *event)
{
    if (ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void karbform::Form_Activate()
{
    // The width the user gave the window is kept, converted back to twips; only the height is
    // reset.
    screen::resizeTwips(this, screen::pixelsToTwipsX(frameGeometry().width()), kWindowHeight);
    screen::centre(this);
    // While a frame is open the browser stays on the table and row the frame
    // was opened for.
    if (m_openFrame != EditFrame::None)
        return;
    for (QLabel *l : {Label3, Label4, Label5, Label6, Label7, Label8})
        l->clear();
    bool ok = false;
    // A text that is not a number, or an index browsedTable does not know, leaves the browser as
    // it is.
    const int index = Label9->text().toInt(&ok);
    if (!ok || !browsedTable(index))
        return;
    // Combo1_Click is called directly below, so the table reloads even when the index did not
    // change and no signal came.
    m_loadingCombo = true;
    Combo1->setCurrentIndex(index);
    m_loadingCombo = false;
    Combo1_Click();
    // The browser opens on the grid's current cell, which shows the focus:
    // the arrows move at once and the Menu key opens the popup menu.
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void karbform::Combo1_Click()
{
    const BrowsedTable *table = browsedTable(Combo1->currentIndex());
    if (!table)
        return;
    // A table can only be chosen with no frame open, so everything is unlocked here.
    Karb_Enged();
    DBGrid1Caption->setText(table->caption);
    // The chosen column is reset, because a new table's columns differ.
    setSelectedColumn(-1);
    try {
        bool visible = false;
        const QString beside = besideGrid(table->index, &visible);
        Label13->setText(beside);
        Label13->setVisible(visible);
    } catch (const data::DbError &) {
        // When besideGrid cannot read, the label is emptied, and its visibility then follows the
        // table index alone.
        Label13->clear();
        Label13->setVisible(table->index == 0 || table->index == 16);
    }
    try {
        Data1->open(table->file, table->recordSource);
    } catch (const data::DbError &e) {
        // Nothing of the table before stays on the screen under the new caption.
        Data1->close();
        ui::msgBox(data::userReason(e), ui::Critical, QStringLiteral("Hiba"), this);
    }
    // The whole list is counted and its first row made current. After a failed open, the counters
    // are cleared instead.
    showRows(false);
    fitColumns(DBGrid1);
}

bool karbform::tableRead()
{
    // True only when the list was already read. Otherwise it reads again and returns false, so
    // sort, narrow and Modify drop their action this time and the user sees the fresh list first.
    if (Data1->isRead())
        return true;
    // No table name means the last open failed, so the whole chosen table is opened again.
    if (Data1->table().isEmpty()) {
        Combo1_Click(); // the chosen table opened anew, told when it still cannot be read
        return false;
    }
    try {
        Data1->refresh(); // the list as the user last asked for it
    } catch (const data::DbError &e) {
        ui::msgBox(data::userReason(e), ui::Critical, QStringLiteral("Hiba"), this);
    }
    // A narrowed list keeps its "Szűkitve" counter after the re-read, and the position starts
    // again at the first row.
    showRows(Data1->isFiltered());
    fitColumns(DBGrid1);
    return false;
}

bool karbform::readForStep()
{
    // A step goes on when the list was already read, or when the re-read just made succeeded.
    // Example: after a failed refresh, a click on Next reloads and then moves from the first row.
    return tableRead() || Data1->isRead();
}

void karbform::showRows(bool narrowed)
{
    // An unread list has no current cell, and showPosition clears both counters.
    if (!Data1->isRead()) {
        setCurrentRow(-1);
        showPosition();
        return;
    }
    const int count = Data1->rowCount();
    if (narrowed) {
        // The list is another one now: the counter follows it to its first row,
        // not a position of the whole table beyond the list's end.
        Label1->setText(QStringLiteral("Szűkitve: %1").arg(count));
        setCurrentRow(count > 0 ? 0 : -1);
        showPosition();
        return;
    }
    // Example: 25 rows gives "25" and "1"; an empty table gives "0" and "0" with no current cell.
    if (count > 0) {
        Label1->setText(QString::number(count));
        setCurrentRow(0);
        Label10->setText(QStringLiteral("1"));
    } else {
        Label1->setText(QStringLiteral("0"));
        Label10->setText(QStringLiteral("0"));
        setCurrentRow(-1);
    }
}

// Every column as wide as its heading and the values on the screen need,
// where the grid has room: no column is cut to a few characters while the
// grid stands half empty, and none grows wider than half the grid. As other
// rows come on the screen (scrolling, a jump, an order, a narrowing) a
// column grows to their values.
void karbform::fitColumns(QTableView *grid, bool widenOnly)
{
    // The cap is half the viewport, but never under 1500 twips. At 96 dpi, 1500 twips is 100
    // pixels, so a 150-pixel viewport still allows 100.
    const int widest = std::max(screen::twipsToPixelsX(1500), grid->viewport()->width() / 2);
    shell::fitColumnsToScreen(grid, widest, widenOnly);
}

int karbform::currentRow() const
{
    const QModelIndex current = DBGrid1->currentIndex();
    // An index past the model's rows, left over after the list shrank, counts as no current row.
    return current.isValid() && current.row() < Data1->rowCount() ? current.row() : -1;
}

void karbform::setCurrentRow(int row)
{
    if (row < 0 || row >= Data1->rowCount()) {
        DBGrid1->setCurrentIndex(QModelIndex());
        return;
    }
    // A new list (a sort, a narrowing) has no current cell: it starts in the column it was ordered by.
    const QModelIndex current = DBGrid1->currentIndex();
    // Example: with no current cell and column 3 chosen, the new row is entered at column 3; with
    // -1 it is entered at column 0. min keeps the column inside the table.
    const int column = std::max(0, current.isValid() ? current.column() : m_selectedColumn);
    const QModelIndex index = Data1->index(row, std::min(column, Data1->columnCount() - 1));
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

void karbform::showPosition()
{
    if (!Data1->isRead()) {
        // A list that could not be read has no count and no position, never 0.
        Label1->clear();
        Label10->clear();
        return;
    }
    // The position is 1-based, so no current row shows "0".
    Label10->setText(QString::number(currentRow() + 1));
}

void karbform::setSelectedColumn(int column)
{
    m_selectedColumn = column;
}

const BrowsedTable *karbform::shownTable() const
{
    // The table is looked up by the grid's caption, which Combo1_Click sets before opening the
    // table. It therefore names the chosen table even when the open failed.
    return browsedTableByCaption(DBGrid1Caption->text());
}

void karbform::Karb_Tilt()
{
    // Disabled panels emit no clicks, but the Ctrl keys still reach their slots through the key
    // preview.
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid1, SSPanel1, SSPanel3, SSPanel4, SSPanel5, SSPanel6})
        w->setEnabled(false);
    setNavigationLocked(true);
}

void karbform::Karb_Enged()
{
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid1, SSPanel1, SSPanel3, SSPanel4, SSPanel5, SSPanel6})
        w->setEnabled(true);
    setNavigationLocked(false);
}

void karbform::setNavigationLocked(bool locked)
{
    // A frame stores into the table and row it was opened for: while it is
    // open the table list, the navigation and the popup menu are locked too.
    for (QWidget *w : std::initializer_list<QWidget *>{Combo1, Command1, Command2, Command3, Command4})
        w->setEnabled(!locked);
    // Sort, narrow and "Mindent mutat" also check m_openFrame themselves, so the Menu key cannot
    // run them either.
    for (QAction *a : {novekvorendezes, csokkenomenu, szukreszmenu, szukteljesmenu, mindmenu})
        a->setEnabled(!locked);
}

void karbform::Command2_Click()
{
    if (!readForStep())
        return;
    if (Data1->rowCount() == 0)
        return;
    setCurrentRow(0);
    // Label10 is set directly here, without showPosition; the last-row, previous and next steps
    // below do the same.
    Label10->setText(QStringLiteral("1"));
}

void karbform::Command1_Click()
{
    if (!readForStep())
        return;
    const int count = Data1->rowCount();
    if (count == 0)
        return;
    setCurrentRow(count - 1);
    Label10->setText(QString::number(count));
}

void karbform::Command3_Click()
{
    if (!readForStep())
        return;
    if (Data1->rowCount() == 0)
        return;
    // No current cell counts as row 0, so Previous then warns that the start is reached.
    const int row = std::max(0, currentRow());
    if (row == 0) {
        ui::msgBox(QStringLiteral("Adatbázis eleje!"), ui::Exclamation, QString(), this);
        return;
    }
    setCurrentRow(row - 1);
    // row is 0-based, so the new 0-based row row-1 shows as row. Example: from row 4 (shown "5")
    // the grid goes to row 3, shown "4".
    Label10->setText(QString::number(row));
}

void karbform::Command4_Click()
{
    if (!readForStep())
        return;
    const int count = Data1->rowCount();
    if (count == 0)
        return;
    const int row = std::max(0, currentRow());
    // Example: with 10 rows and row 9 current, the warning comes and nothing moves.
    if (row >= count - 1) {
        ui::msgBox(QStringLiteral("Adatbázis vége!"), ui::Exclamation, QString(), this);
        return;
    }
    setCurrentRow(row + 1);
    // The new row row+1 is 0-based and shows 1-based as row+2.
    Label10->setText(QString::number(row + 2));
}

void karbform::sort(const QString &mode)
{
    if (m_openFrame != EditFrame::None || !tableRead())
        return;
    try {
        shell::Oszlop_Rendez(*Data1, m_selectedColumn, mode, this);
    } catch (const data::DbError &e) {
        // After a failed order the counter shows where the model now stands.
        showPosition();
        ui::msgBox(data::userReason(e), ui::Critical, QStringLiteral("Hiba"), this);
    }
    // With a column chosen the list starts again at its first row. Without one, the current cell
    // is left as it is.
    if (m_selectedColumn >= 0) {
        setCurrentRow(Data1->rowCount() > 0 ? 0 : -1);
        showPosition();
    }
}

void karbform::narrow(const QString &mode)
{
    if (m_openFrame != EditFrame::None || !tableRead())
        return;
    try {
        // A false return leaves the list and the counters untouched.
        if (!shell::Oszlop_Szukit(*Data1, m_selectedColumn, mode, this))
            return;
    } catch (const data::DbError &e) {
        showPosition();
        ui::msgBox(data::userReason(e), ui::Critical, QStringLiteral("Hiba"), this);
        return;
    }
    // Shows the "Szűkitve" count and moves to the first row of the narrowed list.
    showRows(true);
    DBGrid1->setFocus();
}

void karbform::openMenuAtCurrentColumn()
{
    if (!DBGrid1->isEnabled())
        return;
    // With no current cell the column is -1: the menu then opens at the header's left edge and the
    // chosen column is kept.
    const int column = DBGrid1->currentIndex().column();
    QHeaderView *header = DBGrid1->horizontalHeader();
    QPoint at(0, header->height());
    if (column >= 0) {
        setSelectedColumn(column);
        // A column scrolled partly out of view has a negative position, which is clamped to the
        // viewport's edge.
        at.setX(std::max(0, header->sectionViewportPosition(column)));
    }
    dmenu->popup(header->mapToGlobal(at));
}

void karbform::mindmenu_Click()
{
    if (m_openFrame != EditFrame::None)
        return;
    Combo1_Click();
}

// ---------------------------------------------------------------------------
// Delete and exit

void karbform::SSPanel5_Click()
{
    const BrowsedTable *table = shownTable();
    const int row = currentRow();
    // The row id is fetched even for row -1; any negative id counts as no usable row, together
    // with a missing table or no current cell.
    const qint64 id = Data1->rowId(row);
    if (!table || row < 0 || id < 0) {
        ui::msgBox(QStringLiteral("Nincs kijelölve törlendő adat!"), ui::Critical, QString(), this);
        return;
    }
    // Only an explicit Yes deletes.
    if (ui::msgBox(QStringLiteral("Biztos törölni akarja?"), int(ui::YesNo) | int(ui::Question), QString(), this) != ui::Yes)
        return;
    const Outcome outcome = deleteBrowsedRow(*table, id);
    // When the delete fails, showOutcome has already told it and the list is left as it was.
    if (!showOutcome(outcome, this))
        return;
    try {
        Data1->refresh();
    } catch (const data::DbError &e) {
        showPosition();
        ui::msgBox(data::userReason(e), ui::Critical, QString(), this);
    }
    // The grid goes to the row above the deleted one, or to the first. Example: deleting row 5
    // leaves row 4 current, and deleting row 0 leaves row 0.
    setCurrentRow(row >= 1 ? row - 1 : 0);
}

void karbform::SSPanel6_Click()
{
    close();
}

// ---------------------------------------------------------------------------
// New and Modify

void karbform::showMessageWindow(const QString &text)
{
    // An empty std::function tests false, so a plain warning box is used until a hook is set.
    if (messageWindow())
        messageWindow()(text, this);
    else
        ui::msgBox(text, ui::OkOnly, QStringLiteral("Figyelmeztetés"), this);
}

void karbform::SSPanel3_Click()
{
    // The command is recorded before any check, so even a refused Modify leaves "M".
    Label2->setText(QStringLiteral("M"));
    const BrowsedTable *table = shownTable();
    if (!table)
        return;
    // These two rules are answered with their refusal text. Any rule other than Frame then does
    // nothing.
    if (table->rule == EditRule::RefuseCodeList || table->rule == EditRule::RefuseSheets) {
        showMessageWindow(refusalText(table->rule));
        return;
    }
    // Modify needs a read list; New does not.
    if (table->rule != EditRule::Frame || !tableRead())
        return;
    if (Data1->rowCount() == 0) {
        ui::msgBox(QStringLiteral("Nincs módosítható adat!"), ui::Exclamation, QString(), this);
        return;
    }
    openFrameFor(*table, true);
}

void karbform::SSPanel4_Click()
{
    Label2->setText(QStringLiteral("F"));
    const BrowsedTable *table = shownTable();
    if (!table)
        return;
    if (table->rule == EditRule::RefuseCodeList || table->rule == EditRule::RefuseSheets) {
        showMessageWindow(refusalText(table->rule));
        return;
    }
    if (table->rule != EditRule::Frame)
        return;
    openFrameFor(*table, false);
}

QFrame *karbform::frameWidget(EditFrame frame) const
{
    switch (frame) {
    case EditFrame::Irsz: return SSFrame1;
    case EditFrame::Szakrend: return SSFrame6;
    case EditFrame::Orvosok: return SSFrame2;
    case EditFrame::Allampol: return SSFrame3;
    case EditFrame::Bekuldo: return SSFrame4;
    case EditFrame::Funkcio: return SSFrame5;
    case EditFrame::Paciens: return SSFrame7;
    case EditFrame::Gyogyszer: return SajgyogyszFrame;
    case EditFrame::None: return nullptr;
    }
    return nullptr;
}

void karbform::placeFrame(QFrame *frame, bool functionKeyNew)
{
    const QSize window = frameGeometry().size();
    // Example: an 800-pixel window and a 500-pixel frame give left 150. A frame wider than the
    // window is clamped to 0.
    const int left = (window.width() - frame->width()) / 2;
    const int top = functionKeyNew ? screen::twipsToPixelsY(1000) : (window.height() - frame->height()) / 2;
    frame->move(std::max(0, left), std::max(0, top));
    // Only New in the Funkcio frame sits 1000 twips from the top, with beavFrame placed directly
    // beneath it.
    if (functionKeyNew)
        beavFrame->move((width() - beavFrame->width()) / 2, frame->y() + frame->height());
}

void karbform::openFrameFor(const BrowsedTable &table, bool modify)
{
    QFrame *frame = frameWidget(table.frame);
    if (!frame)
        return;
    // One frame at a time: another one that stands open closes.
    if (m_openFrame != EditFrame::None && m_openFrame != table.frame)
        if (QFrame *other = frameWidget(m_openFrame))
            other->hide();
    // Everything is locked before the frame state is set and the frame is filled.
    Karb_Tilt();
    // Modify with no current cell works on row 0. New has no row (-1).
    const int row = modify ? std::max(0, currentRow()) : -1;
    m_openFrame = table.frame;
    m_frameTable = table.index;
    // The row id is kept, not the position, so the store targets the same record even if the list
    // is reordered meanwhile.
    m_frameRow = modify ? Data1->rowId(row) : -1;
    placeFrame(frame, table.frame == EditFrame::Funkcio && !modify);
    frame->show();
    frame->raise();
    // beavFrame is raised above the Funkcio frame for both New and Modify, though only New places
    // it.
    if (table.frame == EditFrame::Funkcio)
        beavFrame->raise();
    fillFrame(table.frame, modify, row);
}

void karbform::fillFrame(EditFrame frame, bool modify, int row)
{
    switch (frame) {
    case EditFrame::Paciens: fillPatientFrame(modify, row); break;
    case EditFrame::Gyogyszer: fillDrugFrame(modify, row); break;
    case EditFrame::None: break;
    // Every other frame is one of the six code frames, which share fillCodeFrame.
    default: fillCodeFrame(frame, modify, row); break;
    }
}

RowTarget karbform::frameTarget() const
{
    // The target comes from m_frameTable, not the shown table. An unknown index leaves file and
    // table at their defaults. New stores with row id -1.
    const BrowsedTable *table = browsedTable(m_frameTable);
    RowTarget target;
    if (table) {
        target.file = table->file;
        target.table = table->recordSource;
    }
    target.rowId = m_frameRow;
    return target;
}

void karbform::closeFrame()
{
    if (QFrame *frame = frameWidget(m_openFrame))
        frame->hide();
    // beavFrame goes with the Funkcio frame, and every frame field is reset before everything is
    // unlocked.
    if (m_openFrame == EditFrame::Funkcio)
        beavFrame->hide();
    m_openFrame = EditFrame::None;
    m_frameRow = -1;
    m_frameTable = -1;
    Karb_Enged();
}

void karbform::afterStore(const Outcome &outcome, qint64 duplicateRow, const std::function<QWidget *(int)> &fieldOf)
{
    if (!outcome.ok()) {
        if (duplicateRow >= 0) {
            // The duplicate check leaves the browser on the row it found.
            const int at = Data1->rowOf(duplicateRow);
            if (at >= 0)
                setCurrentRow(at);
        }
        // The box the message is about, or without one the control the store was started from.
        QWidget *field = fieldOf && outcome.focus >= 0 ? fieldOf(outcome.focus) : QApplication::focusWidget();
        // The refusal is shown at a field only when that control belongs to this window; otherwise
        // it goes to a box.
        if (field && field->window() == window())
            ui::refuseAt(field, outcome.message, outcome.style, outcome.title);
        else
            showOutcome(outcome, this);
        // On a failure the frame stays open and the browser stays locked.
        return;
    }
    // The stored row reaches the grid; the grid stays where it was.
    const int row = currentRow();
    try {
        Data1->refresh();
    } catch (const data::DbError &) {
        // stored; the list is read again at the next step
    }
    setCurrentRow(row);
    // A failed refresh leaves the list unread, so the counters are cleared.
    if (!Data1->isRead())
        showPosition();
    // The frame closes last, which unlocks the browser.
    closeFrame();
}

// ---------------------------------------------------------------------------
// Pointer feedback of the panels

void karbform::paintPanels(CommandPanel *hovered)
{
    // At most one panel, the hovered one, gets the hover colour; all the others return to plain.
    for (CommandPanel *p : m_panels)
        p->setTextColour(p == hovered ? kPanelHover : kPanelPlain);
}

void karbform::mouseMoveEvent(QMouseEvent *event)
{
    // Moving over the window itself, outside the panels, resets every panel. This needs the
    // window's mouse tracking set in the constructor.
    paintPanels(nullptr);
    QWidget::mouseMoveEvent(event);
}

bool karbform::eventFilter(QObject *watched, QEvent *event)
{
    // The panels track the mouse, so both entering and moving inside one repaint.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        if (auto *panel = qobject_cast<CommandPanel *>(watched))
            paintPanels(panel);
    // The rows' area holds whole rows; it changes with the horizontal scroll bar.
    if ((watched == DBGrid1->viewport() && event->type() == QEvent::Resize)
        || (watched == DBGrid1->horizontalScrollBar()
            && (event->type() == QEvent::Show || event->type() == QEvent::Hide))) {
        const int rowHeight = std::max(1, DBGrid1->verticalHeader()->defaultSectionSize());
        const int chrome = DBGrid1->height() - DBGrid1->viewport()->height();
        // Example: a designed height of 353 pixels, with a 25-pixel frame and header and rows of
        // 17, leaves 328, which is 19 whole rows. The grid becomes 25 + 323 = 348 high. At least
        // one row is always kept.
        const int height = chrome + std::max(1, (m_gridHeight - chrome) / rowHeight) * rowHeight;
        // Resizing only on a change stops the loop: the viewport resize this causes computes the
        // same height and does nothing.
        if (height != DBGrid1->height())
            DBGrid1->resize(DBGrid1->width(), height);
    }
    // The Menu key reaches the grid (or its viewport) as a context menu of the keyboard.
    if ((watched == DBGrid1 || watched == DBGrid1->viewport()) && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The keyboard's context menu opens at the current column's header, not at the mouse.
        // Returning true keeps the grid's own context-menu handler from also opening the menu.
        openMenuAtCurrentColumn();
        return true;
    }
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The Menu key and Shift-F10 are also caught as key presses on the grid, before the grid
        // itself handles them.
        if ((key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
            || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            openMenuAtCurrentColumn();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lum::refdata
