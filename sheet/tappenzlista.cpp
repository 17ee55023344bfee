/*
 * Builds the read-only case list window: a grid over a paged model fed by one SELECT on TAPPENZ, a
 * search box and two buttons, of which only "Tovább" is connected. A failure to open the statement
 * is kept in m_unreadable and shown on the first activation instead of in the constructor. When an
 * entry window is given, the form is tied to it with openFor, and "Tovább" calls that entry
 * window's sickPayContinue while the entry window's widget still exists.
 */
#include "sheet/tappenzlista.h"

#include "data/database.h"
#include "data/pagedmodel.h"
#include "data/sqlerror.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/screen.h"
#include "sheet/companions.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace lum::sheet {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

QString tappenzListaSql()
{
    // Each pair holds the column name and its caption; both are double-quoted in the statement, so
    // captions with spaces, dots and accented letters are valid aliases.
    static const char *const cols[][2] = {
        {"TAZON", "TAZON"},
        {"TTAJSZAM", "Tajszám"},
        {"TNEM", "TNEM"},
        {"TSZULDAT", "Szül. dátum"},
        {"TBETNEV", "Név"},
        {"TIRSZAM", "Ir. szám"},
        {"TCITY", "Település"},
        {"TUTCA", "Utca"},
        {"TSZAKREND", "Szakrendelő"},
        {"TDIAG", "Diagn."},
        {"TNAPLOSZAM", "Naplószám"},
        {"ELOZONAPLO", "ELOZONAPLO"},
        {"GYERTAJ", "Gyerm. Taj"},
        {"FELVMOD", "Felv. mód"},
        {"TAPJELL", "Tápp. jell."},
        {"MEGSZMOD", "Megsz. mód"},
        {"ELETKOR", "Életkor"},
        {"KKALLKEZD", "Ker.képt.áll. kezdete"},
        {"KKALLVEG", "Ker. képt. áll. vége"},
        {"KEZDORVKOD", "Áll.-ba vételi orvos"},
        {"ZAROORVKOD", "Áll.-ból kiíró orvos"},
        {"THET", "Induló hét száma"},
        {"JAV", "Jav."},
        {"THETVEG", "Lezáró hét száma"},
        {"TRL", "Törlés"},
        {"ATV", "ATV"},
    };
    QStringList select;
    for (const auto &c : cols)
        select << QStringLiteral("\"%1\" AS \"%2\"").arg(QString::fromLatin1(c[0]), u(c[1]));
    // Rows come ordered by rowid rather than by any case column.
    return QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM TAPPENZ ORDER BY rowid");
}

TappenzListaForm::TappenzListaForm(EntryWindow *entry, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TappenzListaForm"));
    lumadui::useFormFont(this);
    setWindowTitle(u("Táppénzes esetek"));
    // Closing deletes the form, so each opening builds a fresh grid and runs the statement again.
    setAttribute(Qt::WA_DeleteOnClose);
    if (entry) {
        m_entry = entry;
        // The entry's widget is held through a QPointer so that Tovabb_Click can tell whether it
        // has been destroyed; m_entry itself is a plain pointer.
        m_entryWidget = entry->widget();
        // Opened over the entry window, it stays above it and closes with it.
        lum::shell::openFor(this, m_entryWidget);
    }

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(u("<Enter vagy dupla klikk> Kiválasztás"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The row height is 255 twips, converted to pixels for the screen.
    m_grid->verticalHeader()->setDefaultSectionSize(lum::screen::twipsToPixelsY(255));
    lum::ui::tabLeavesList(m_grid); // laid out, not placed by the form builder
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    auto *kereses = new QGroupBox(u("Keresés"), this);
    kereses->setObjectName(QStringLiteral("Frame1"));
    auto *kl = new QHBoxLayout(kereses);
    auto *keres = new QPushButton(u("Keres"), kereses);
    keres->setObjectName(QStringLiteral("Keres"));
    kl->addWidget(keres);
    bottom->addWidget(kereses);
    bottom->addStretch(1);
    auto *tovabb = new QPushButton(u("Tovább"), this);
    tovabb->setObjectName(QStringLiteral("Tovabb"));
    auto *kilep = new QPushButton(u("Kilép"), this);
    kilep->setObjectName(QStringLiteral("Kilep"));
    bottom->addWidget(tovabb);
    bottom->addWidget(kilep);
    layout->addLayout(bottom);
    connect(tovabb, &QPushButton::clicked, this, [this] { Tovabb_Click(); });
    // "Keres" and "Kilép" do nothing; Enter and a double click do nothing either.

    m_source = new lum::data::PagedModel(this);
    try {
        // If the statement fails, the grid still gets the model and shows no rows.
        m_source->openStatement(lum::data::DbFile::Lumdata, tappenzListaSql());
    } catch (const std::exception &e) {
        // Told when the window is first active: an empty grid would say there
        // is no case.
        m_unreadable = kListUnreadable + QStringLiteral("\r\n") + lum::data::userReason(e);
    }
    m_grid->setModel(m_source);
    lum::screen::resizeTwips(this, 11535, 6000);
}

void TappenzListaForm::changeEvent(QEvent *event)
{
    if (lum::ui::isActivation(this, event) && !m_unreadable.isEmpty())
        lum::ui::msgBox(std::exchange(m_unreadable, QString()), lum::ui::Critical, QStringLiteral("Hiba"), this);
    QWidget::changeEvent(event);
}

TappenzListaForm::~TappenzListaForm() = default;

void TappenzListaForm::Tovabb_Click()
{
    // Nothing happens when no entry window was given or its widget is gone.
    if (m_entryWidget && m_entry)
        m_entry->sickPayContinue();
}

} // namespace lum::sheet
