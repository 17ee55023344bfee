#include "search/modindulform.h"

#include "data/lookups.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "search/loadsheet.h"
#include "search/lookupthread.h"
#include "shell/childwindows.h"
#include "shell/gridroutines.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <sqlite3.h>

namespace lum::search {
namespace {

const QString kFigyelmeztetes = QStringLiteral("Figyelmeztetés");
// What a search or a step that could not read the sheets tells, before the
// reason; the list stays where it stood.
const QString kKeresesNemSikerult = QStringLiteral("A keresés nem sikerült!");

QTableView *racs(const lum::ui::FormBuilder &b, const QString &name, lum::ui::Twips at)
{
    auto *t = b.make<QTableView>(name, at);
    // read-only: no row is added, edited or deleted in the lists
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setDefaultSectionSize(18);
    return t;
}

} // namespace

modindulForm::modindulForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("modindulForm"));
    setWindowTitle(QStringLiteral("Beteg azonosítása"));
    lum::screen::resizeTwips(this, 11800, 8200);
    lum::ui::FormBuilder b(this);

    Frame1 = b.frame(QStringLiteral("Frame1"), QStringLiteral("Keresési módok:"), {120, 60, 7000, 1300});
    const lum::ui::FormBuilder f = b.in(Frame1);
    Option1 = f.option(QStringLiteral("Option1"), QStringLiteral("TAJ szerint"), {120, 300, 1500, 285});
    Option2 = f.option(QStringLiteral("Option2"), QStringLiteral("Név szerint"), {1650, 300, 1500, 285});
    Option3 = f.option(QStringLiteral("Option3"), QStringLiteral("Naplószám szerint"), {3100, 300, 2000, 285});
    Option4 = f.option(QStringLiteral("Option4"), QStringLiteral("Dátum szerint"), {5150, 300, 1750, 285});
    SSPanel2 = f.panel(QStringLiteral("SSPanel2"), QStringLiteral("TAJ:"), {120, 750, 1500, 330});
    Text1 = f.edit(QStringLiteral("Text1"), {1650, 750, 2600, 330});
    Command4 = f.button(QStringLiteral("Command4"), QStringLiteral("I<"), {4350, 750, 420, 330});
    Command2 = f.button(QStringLiteral("Command2"), QStringLiteral("<<"), {4800, 750, 420, 330});
    Command1 = f.button(QStringLiteral("Command1"), QStringLiteral(">>"), {5250, 750, 420, 330});
    Command3 = f.button(QStringLiteral("Command3"), QStringLiteral(">I"), {5700, 750, 420, 330});
    Command4->setToolTip(QStringLiteral("Keresés az első találatra"));
    Command2->setToolTip(QStringLiteral("Keresés az előző találatra"));
    Command1->setToolTip(QStringLiteral("Keresés a következő találatra"));
    Command3->setToolTip(QStringLiteral("Keresés az utolsó találatra"));

    EvszamBox = b.frame(QStringLiteral("EvszamBox"), QString(), {7200, 60, 1300, 1300});
    const lum::ui::FormBuilder e = b.in(EvszamBox);
    Label2 = e.label(QStringLiteral("Label2"), QStringLiteral("Évszám:"), {120, 300, 1000, 285});
    Evszam = e.combo(QStringLiteral("Evszam"), {120, 750, 1060, 330});
    EvszamBox->hide();

    SSCommand3 = b.button(QStringLiteral("SSCommand3"), QStringLiteral("Beteg kiválasztása"), {8600, 200, 1900, 450});
    SSCommand2 = b.button(QStringLiteral("SSCommand2"), QStringLiteral("Mégse"), {8600, 800, 1900, 450});
    SSCommand1 = b.button(QStringLiteral("SSCommand1"), QStringLiteral("Szűkítés"), {10550, 200, 1100, 450});
    SSCommand1->hide();
    SSPanel4 = b.panel(QStringLiteral("SSPanel4"), QStringLiteral("0"), {10550, 800, 1100, 450});

    SSPanel3 = b.panel(QStringLiteral("SSPanel3"), QStringLiteral("Részleges betegadatok:"), {120, 1450, 11500, 300});
    SSPanel1 = b.panel(QStringLiteral("SSPanel1"), QStringLiteral("<Enter vagy dupla klikk> Adatlap kiválasztása"),
                       {120, 1750, 11500, 300});
    DBGrid1 = racs(b, QStringLiteral("DBGrid1"), {120, 2050, 11500, 3700});
    Label1 = b.label(QStringLiteral("Label1"),
                     QStringLiteral("A lista fejlécére kattintva (jobb egérgomb) rendezheti és szűkítheti a listát."),
                     {120, 5780, 11500, 285});
    // The patient list's caption strip, shown and hidden with the list.
    PaciensGridCaption = b.panel(QStringLiteral("PaciensGridCaption"), QStringLiteral("Válasszon az alábbi listából!"),
                                 {120, 6100, 11500, 300});
    PaciensGrid = racs(b, QStringLiteral("PaciensGrid"), {120, 6400, 11500, 1600});
    PaciensGridCaption->hide();
    PaciensGrid->hide();
    Indulas = b.check(QStringLiteral("Indulas"), QString(), {0, 0, 200, 200});
    Indulas->hide();

    dmenu = new QMenu(this);
    dmenu->setObjectName(QStringLiteral("dmenu"));
    novekvomenu = dmenu->addAction(QStringLiteral("Rendez növekvőbe"));
    csokkenomenu = dmenu->addAction(QStringLiteral("Rendez csökkenőbe"));
    dmenu->addSeparator()->setObjectName(QStringLiteral("nincs1"));
    reszszukitmenu = dmenu->addAction(QStringLiteral("Szűkít (részegyezőség)"));
    szukteljesmenu = dmenu->addAction(QStringLiteral("Szűkít (teljes egyezés)"));
    dmenu->addSeparator()->setObjectName(QStringLiteral("nincs2"));
    mindmenu = dmenu->addAction(QStringLiteral("Mindent mutat"));
    novekvomenu->setObjectName(QStringLiteral("novekvomenu"));
    csokkenomenu->setObjectName(QStringLiteral("csokkenomenu"));
    reszszukitmenu->setObjectName(QStringLiteral("reszszukitmenu"));
    szukteljesmenu->setObjectName(QStringLiteral("szukteljesmenu"));
    mindmenu->setObjectName(QStringLiteral("mindmenu"));

    Evszam->addItems(evszamok(lum::clock::today().year()));
    Evszam->setCurrentIndex(0);
    Option1->setChecked(true);

    connect(Option1, &QRadioButton::clicked, this, [this] { Option_Click(KeresesiMod::Taj); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option_Click(KeresesiMod::Nev); });
    connect(Option3, &QRadioButton::clicked, this, [this] { Option_Click(KeresesiMod::Naplo); });
    connect(Option4, &QRadioButton::clicked, this, [this] { Option_Click(KeresesiMod::Datum); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Evszam, &QComboBox::activated, this, [this] { Evszam_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { Szukites(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { close(); });
    connect(SSCommand3, &QPushButton::clicked, this, [this] { Kivalaszt(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { Kivalaszt(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex cell = DBGrid1->indexAt(at);
        if (cell.isValid())
            DBGrid1->setCurrentIndex(cell);
        if (QAction *item = dmenu->exec(DBGrid1->viewport()->mapToGlobal(at)))
            Menu(item);
    });
    m_keresesek = new LookUpThread(this);
    // A look-up over a list that is read anew (narrowed, sorted, shown
    // whole) would answer with a row of the old list.
    connect(&Beteg_Data, &QAbstractItemModel::modelAboutToBeReset, this, [this] { elvet(); });
    Text1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // A row the user points at or moves to in either list is his choice: a
    // look-up asked for before it would move the list away from it.
    for (QTableView *grid : {DBGrid1, PaciensGrid})
        grid->viewport()->installEventFilter(this);
    // Esc closes the window from any of its controls, as Mégse does (the
    // search field of the log-number mode keeps it from the window).
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { close(); });
}

modindulForm::~modindulForm() = default;

void modindulForm::changeEvent(QEvent *event)
{
    if (lum::ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void modindulForm::Form_Activate()
{
    if (Indulas->isChecked())
        return;
    ValasztottAzon.clear();
    lum::screen::centre(this);
    try {
        kezdoLista();
    } catch (const lum::data::DbError &error) {
        // No count stands for the sheets not read (the panel's "0" neither);
        // the next search or step reads them.
        darab();
        lum::ui::msgBox(lum::data::userReason(error), lum::ui::Critical, QStringLiteral("Hiba"), this);
    }
    Indulas->setChecked(true);
    Text1->clear();
    Text1->setFocus(Qt::OtherFocusReason);
}

void modindulForm::kezdoLista()
{
    Beteg_Data.open(lum::data::DbFile::Lumdata, QStringLiteral("BETEG"), lapOszlopok());
    const QStringList fejlecek = lapFejlecek();
    for (int i = 0; i < fejlecek.size(); ++i)
        Beteg_Data.setHeading(i, fejlecek.at(i));
    // in order of the admission date and time; equal ones in stored order
    Beteg_Data.setOrder(Beteg_Data.columnIndex(QStringLiteral("F_DATUM")), false,
                        Beteg_Data.columnIndex(QStringLiteral("F_IDO")));
    if (!DBGrid1->model()) {
        DBGrid1->setModel(&Beteg_Data);
        connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { elvet(); });
    }
    if (Beteg_Data.rowCount() > 0) {
        darab();
        aktualis(0);
    }
}

bool modindulForm::listaBeolvasva(bool varhat)
{
    if (DBGrid1->model() && Beteg_Data.isRead())
        return true;
    // A key typed into the search field is not held up by the lock that kept
    // the list from being read: the list is read when the file is free.
    std::optional<lum::data::NoLockWaits> nemVar;
    if (!varhat)
        nemVar.emplace();
    try {
        if (!DBGrid1->model()) {
            kezdoLista(); // the list the window opens with
        } else {
            Beteg_Data.refresh(); // the list as the user last asked for it
            if (Beteg_Data.rowCount() > 0) {
                darab();
                aktualis(0);
            }
        }
        return true;
    } catch (const lum::data::DbError &error) {
        darab();
        if (varhat)
            nemSikerult(error);
        return false;
    }
}

void modindulForm::Option_Click(KeresesiMod mod)
{
    m_mod = mod;
    Option1->setChecked(mod == KeresesiMod::Taj);
    Option2->setChecked(mod == KeresesiMod::Nev);
    Option3->setChecked(mod == KeresesiMod::Naplo);
    Option4->setChecked(mod == KeresesiMod::Datum);
    static const char *const cimkek[] = {"TAJ:", "Név:", "Naplószám:", "Felvételi dátum:"};
    SSPanel2->setText(QString::fromUtf8(cimkek[int(mod)]));
    if (mod == KeresesiMod::Nev)
        paciensLista();
    PaciensGrid->setVisible(mod == KeresesiMod::Nev);
    PaciensGridCaption->setVisible(mod == KeresesiMod::Nev);
    EvszamBox->setVisible(mod == KeresesiMod::Naplo);
    Text1->clear();
    Text1->setFocus(Qt::OtherFocusReason);
}

int modindulForm::aktualisSor() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void modindulForm::aktualis(int row)
{
    if (row < 0 || row >= Beteg_Data.rowCount())
        return;
    const int col = std::max(0, DBGrid1->currentIndex().column());
    const QModelIndex i = Beteg_Data.index(row, col);
    DBGrid1->setCurrentIndex(i);
    DBGrid1->scrollTo(i);
}

void modindulForm::darab(const QString &elotag)
{
    SSPanel4->setText(Beteg_Data.isRead() ? elotag + QString::number(Beteg_Data.rowCount()) : QString());
}

bool modindulForm::paciensLista()
{
    // The patient list is read when the name mode first needs it.
    if (PaciensGrid->model())
        return true;
    try {
        Paciens.open(lum::data::DbFile::Lumdata, QStringLiteral("Paciensek"), paciensOszlopok());
        const QStringList pf = paciensFejlecek();
        for (int i = 0; i < pf.size(); ++i)
            Paciens.setHeading(i, pf.at(i));
        PaciensGrid->setModel(&Paciens);
        connect(PaciensGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { elvet(); });
        return true;
    } catch (const lum::data::DbError &error) {
        lum::ui::msgBox(lum::data::userReason(error), lum::ui::Critical, QStringLiteral("Hiba"), this);
        return false;
    }
}

bool modindulForm::keresesFolyamatban() const
{
    return m_keresesek->pending();
}

void modindulForm::keres(Irany irany, bool ujPaciens, bool varhat, std::function<void(const Valasz &)> utana)
{
    const QString typed = Text1->text();
    if (typed.trimmed().isEmpty()) {
        m_keresesek->drop(); // an answer for an earlier text is no longer wanted
        return;
    }
    // What the user typed is on the screen before anything is looked up.
    Text1->repaint();
    // A list that could not be read is read now (a keystroke does not wait
    // for a held file; a step does, and tells it).
    if (!listaBeolvasva(varhat))
        return;
    const bool nev = m_mod == KeresesiMod::Nev;
    std::optional<Feltetel> f;
    std::optional<Feltetel> paciensFeltetel;
    Lista paciensek;
    if (nev) {
        if (!paciensLista())
            return; // told: the patients could not be read
        if (ujPaciens) {
            paciensFeltetel = nevFeltetel(typed);
            paciensek = lista(Paciens);
        } else {
            // the patient current in the patient list (the user may have clicked another)
            const QModelIndex i = PaciensGrid->currentIndex();
            if (!i.isValid())
                return;
            f = tajFeltetel(Paciens.value(i.row(), QStringLiteral("Taj")).toString());
        }
    } else {
        f = feltetel(m_mod, typed, Evszam->currentText());
    }
    if (!f && !paciensFeltetel)
        return;
    sqlite3 *handle = lum::data::handleOf(Beteg_Data.database());
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file)
        return;
    const Lista lapok = lista(Beteg_Data);
    const Kiindulas honnan = kiindulas(Beteg_Data, aktualisSor());
    const int generacio = Beteg_Data.listGeneration();
    const int paciensGeneracio = Paciens.listGeneration();
    m_keresesek->start<Valasz>(
        QString::fromUtf8(file),
        [=](sqlite3 *db, const std::atomic<bool> &stop) {
            Valasz v;
            std::optional<Feltetel> lapFeltetel = f;
            if (paciensFeltetel) {
                v.paciens = talalat(db, paciensek, *paciensFeltetel, Irany::Elso, {}, &stop);
                if (!v.paciens.found())
                    return v;
                // the sheets of that patient's TAJ
                sqlite3_stmt *q = nullptr;
                QString taj;
                int rc = sqlite3_prepare_v2(db, "SELECT Taj FROM Paciensek WHERE rowid = ?", -1, &q, nullptr);
                if (rc == SQLITE_OK) {
                    sqlite3_bind_int64(q, 1, v.paciens.rowid);
                    rc = sqlite3_step(q);
                    if (rc == SQLITE_ROW && sqlite3_column_type(q, 0) != SQLITE_NULL)
                        taj = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
                }
                sqlite3_finalize(q);
                // a TAJ that could not be read is no patient without sheets
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    throw lum::data::sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
                lapFeltetel = tajFeltetel(taj);
            }
            v.lap = talalat(db, lapok, *lapFeltetel, irany, honnan, &stop);
            return v;
        },
        [=, this](const Valasz &v) {
            const auto alkalmaz = [&] {
                if (v.paciens.found() && Paciens.listGeneration() == paciensGeneracio) {
                    const int row = v.paciens.row >= 0 ? v.paciens.row : Paciens.rowOf(v.paciens.rowid);
                    if (row >= 0) {
                        PaciensGrid->setCurrentIndex(Paciens.index(row, 0));
                        PaciensGrid->scrollTo(Paciens.index(row, 0));
                    }
                }
                if (Beteg_Data.listGeneration() != generacio)
                    return; // the list was read anew meanwhile
                Valasz kesz = v;
                if (kesz.lap.found() && kesz.lap.row < 0)
                    kesz.lap.row = Beteg_Data.rowOf(kesz.lap.rowid);
                if (kesz.lap.row >= 0) {
                    Beteg_Data.noteRowAt(kesz.lap.row, kesz.lap.rowid);
                    aktualis(kesz.lap.row);
                }
                if (utana)
                    utana(kesz);
            };
            alkalmaz();
            kovetkezoLepes();
        },
        // a look-up that could not read the file is told and leaves the list
        // where it stands; the steps pressed behind it move on from there
        [this](const lum::data::DbError &error) {
            nemSikerult(error);
            kovetkezoLepes();
        });
}

void modindulForm::nemSikerult(const lum::data::DbError &error)
{
    lum::ui::msgBox(kKeresesNemSikerult + QStringLiteral("\r\n") + lum::data::userReason(error), lum::ui::Critical,
                    QStringLiteral("Hiba"), this);
}

void modindulForm::kovetkezoLepes()
{
    // a step that starts no look-up (nothing to look for) lets the next go
    while (!m_lepesek.empty() && !m_keresesek->pending()) {
        const Irany irany = m_lepesek.front();
        m_lepesek.pop_front();
        lep(irany);
    }
}

void modindulForm::elvet()
{
    // Only a look-up under way is given up: the lists move for nothing else
    // meanwhile, and its own answer moves them once it is no longer pending.
    if (!m_keresesek->pending())
        return;
    m_keresesek->drop();
    m_lepesek.clear();
}

void modindulForm::Text1_Change()
{
    m_lepesek.clear(); // a new text searches from the top
    try {
        keres(Irany::Elso, true, false);
    } catch (const lum::data::DbError &error) {
        nemSikerult(error); // the list stays where it is
    }
}

void modindulForm::Evszam_Click()
{
    if (EvszamBox->isVisible() && !Text1->text().trimmed().isEmpty() && !Evszam->currentText().isEmpty())
        Text1_Change();
}

void modindulForm::lep(Irany irany)
{
    if (Text1->text().trimmed().isEmpty())
        return;
    if (m_keresesek->pending()) {
        m_lepesek.push_back(irany);
        return;
    }
    const bool nev = m_mod == KeresesiMod::Nev;
    const bool ujPaciens = nev && (irany == Irany::Elso || irany == Irany::Utolso);
    try {
        keres(irany, ujPaciens, true, [this, nev, irany](const Valasz &v) {
            if (v.lap.row >= 0 || !nev)
                return;
            // Nothing more matches the name: the focus goes back to the name,
            // unless the search starts again from the top.
            if (irany == Irany::Kovetkezo) {
                if (lum::ui::msgBox(
                        QStringLiteral("Nincs a feltételnek több megfelelő, folytathatom a keresést elölről?"),
                        int(lum::ui::YesNo) | lum::ui::Question, QString(), this)
                    == lum::ui::Yes)
                    keres(Irany::Elso, false, true);
                else
                    lum::ui::returnFocusTo(Text1);
            } else if (irany == Irany::Elozo) {
                lum::ui::refuseAt(Text1, QStringLiteral("Nincs a feltételnek több megfelelő!"), lum::ui::Exclamation);
            }
        });
    } catch (const lum::data::DbError &error) {
        nemSikerult(error);
    }
}

void modindulForm::Command4_Click()
{
    lep(Irany::Elso);
}
void modindulForm::Command2_Click()
{
    lep(Irany::Elozo);
}
void modindulForm::Command1_Click()
{
    lep(Irany::Kovetkezo);
}
void modindulForm::Command3_Click()
{
    lep(Irany::Utolso);
}

void modindulForm::Szukites()
{
    const QString typed = Text1->text();
    // The sheets are read first when the window could not read them.
    if (!DBGrid1->model() && !listaBeolvasva(true))
        return;
    try {
        if (typed.trimmed().isEmpty()) {
            if (lum::ui::msgBox(QStringLiteral("Kíván keresendő feltételt beírni?"),
                                int(lum::ui::YesNo) | lum::ui::Critical, kFigyelmeztetes, this)
                == lum::ui::Yes) {
                lum::ui::returnFocusTo(Text1);
                return;
            }
            Beteg_Data.reset(); // all sheets, stored order
            if (Beteg_Data.rowCount() > 0) {
                darab();
                aktualis(Beteg_Data.rowCount() - 1);
            }
            return;
        }
        if (m_mod == KeresesiMod::Taj)
            Beteg_Data.setFilter(QStringLiteral("Szem_szam = ?"), {typed});
        else if (m_mod == KeresesiMod::Nev)
            // A patient without a TAJ (none, or nothing but white space) has
            // no sheet of his own TAJ, by the look-ups' own rule: an empty TAJ
            // would list the sheets of everyone else stored without one.
            Beteg_Data.setFilter(QStringLiteral("Szem_szam IN (SELECT TAJ FROM Paciensek WHERE Neve = ? AND %1)")
                                     .arg(lum::lookup::namesPatientSql(QStringLiteral("TAJ"))),
                                 {typed});
        else
            return;
        if (Beteg_Data.rowCount() > 0) {
            darab();
            aktualis(Beteg_Data.rowCount() - 1);
        }
    } catch (const lum::data::DbError &error) {
        darab(); // the list that was not read has no count
        lum::ui::refuseAt(Text1, lum::data::userReason(error), lum::ui::Critical, QStringLiteral("Hiba"));
    }
}

void modindulForm::Menu(QAction *item)
{
    if (!listaBeolvasva(true))
        return; // a list not read is read first; its columns come with it
    const int oszlop = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : -1;
    try {
        if (item == novekvomenu || item == csokkenomenu) {
            lum::shell::Oszlop_Rendez(Beteg_Data, oszlop,
                                      item == novekvomenu ? QStringLiteral("N") : QStringLiteral("CS"), this);
            return;
        }
        if (item == reszszukitmenu || item == szukteljesmenu) {
            if (!lum::shell::Oszlop_Szukit(Beteg_Data, oszlop,
                                           item == reszszukitmenu ? QStringLiteral("R") : QStringLiteral("T"), this))
                return;
            DBGrid1->setFocus(Qt::OtherFocusReason);
            if (Beteg_Data.rowCount() > 0) {
                darab(QStringLiteral("Szűkítve: "));
                aktualis(0);
            }
            return;
        }
        if (item == mindmenu) {
            Beteg_Data.reset();
            if (Beteg_Data.rowCount() > 0) {
                darab();
                aktualis(0);
            }
        }
    } catch (const lum::data::DbError &error) {
        darab();
        lum::ui::msgBox(lum::data::userReason(error), lum::ui::Critical, QStringLiteral("Hiba"), this);
    }
}

void modindulForm::Kivalaszt()
{
    elvet(); // the sheet taken is the one on the screen now
    const int row = aktualisSor();
    ValasztottAzon = row >= 0 ? Beteg_Data.value(row, QStringLiteral("AZONOSITO")).toString() : QString();
    Adatlap_Betolt(ValasztottAzon, this);
}

bool modindulForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1) {
        if (event->type() == QEvent::ShortcutOverride && m_mod == KeresesiMod::Naplo
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept(); // the key reaches the field, whose filter discards it
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (m_mod == KeresesiMod::Naplo) {
                const QString t = key->text();
                const bool engedett =
                    key->key() == Qt::Key_Backspace
                    || (t.size() == 1 && ((t.at(0).isDigit() && t.at(0).unicode() < 128) || t == QStringLiteral(",")));
                return !engedett
                       && (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Left
                           && key->key() != Qt::Key_Right);
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Szukites();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            Text1->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255,255,255); color: rgb(192,0,0); }"));
            if (!lum::ui::isFocusBackFromAnotherProgram(Text1, event))
                lum::shell::Szoveg_Kijelol(Text1);
        } else if (event->type() == QEvent::FocusOut) {
            Text1->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(192,192,192); color: rgb(128,0,0); }"));
        }
    } else if ((watched == DBGrid1->viewport() || watched == PaciensGrid->viewport())
               && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        elvet(); // also a click on the row that is current already
    } else if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Kivalaszt();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void registerWindows()
{
    lum::shell::registerWindow(QStringLiteral("modindulForm"), [] { return new modindulForm; });
}

} // namespace lum::search
