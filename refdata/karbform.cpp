#include "refdata/karbform.h"
#include "data/pagedmodel.h"
#include "shell/gridroutines.h"
#include "refdata/patients.h"

#include "platform/maskededit.h"
#include "platform/screen.h"
#include "codes/kodlistak.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace lum::refdata {

namespace {

constexpr int kWindowWidth = 11800;
constexpr int kWindowHeight = 8750;
const QString kUjFelvetele = QStringLiteral("Új felvétele");
const QString kModositas = QStringLiteral("Módosítás");
const QColor kPanelHover(255, 192, 192);
const QColor kPanelPlain(255, 255, 255);

karbform::MessageWindow &messageWindow()
{
    static karbform::MessageWindow show;
    return show;
}

QLabel *newLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit *newEdit(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setProperty("limit", maxLength > 0 ? maxLength : 32767);
    return e;
}

QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QFrame *newFrame(QWidget *parent, const QString &name, int width, int height)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(2);
    f->setAutoFillBackground(true);
    screen::setGeometryTwips(f, 0, 0, width, height);
    f->hide();
    return f;
}

// One row of a frame: its caption at the left, its box at x.
void frameRow(QFrame *frame, const QString &caption, QWidget *box, int y, int x = 2200, int width = 2400)
{
    auto *l = new QLabel(caption, frame);
    screen::setGeometryTwips(l, 120, y, x - 180, 300);
    screen::setGeometryTwips(box, x, y - 30, width, 330);
}

} // namespace

CommandPanel::CommandPanel(const QString &name, const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    setTextColour(kPanelPlain);
}

void CommandPanel::setTextColour(const QColor &colour)
{
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void CommandPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

karbform::karbform(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("karbform"));
    m_boxReturn = new shell::BoxReturn(this);
    setWindowTitle(QStringLiteral("Szervíz tevékenységek"));
    setMouseTracking(true);
    buildBrowser();
    buildCodeFrames();
    buildPatientFrame();
    buildDrugFrame();
    buildPicker();
    setupFrameKeys();
    screen::resizeTwips(this, kWindowWidth, kWindowHeight);

    // The window sees Ctrl-O, Ctrl-U and Ctrl-X before its controls; they run
    // the panels' commands also while the panels are disabled.
    ui::installKeyPreview(this, [this](QKeyEvent *e) {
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
    messageWindow() = std::move(show);
}

void karbform::buildBrowser()
{
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (const BrowsedTable &t : browsedTables())
        Combo1->addItem(t.listEntry);
    Combo1->setCurrentIndex(-1);
    screen::setGeometryTwips(Combo1, 120, 120, 4200, 330);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loadingCombo)
            Combo1_Click();
    });

    Label13 = newLabel(this, QStringLiteral("Label13"));
    screen::setGeometryTwips(Label13, 4500, 150, 7000, 300);
    Label13->hide();

    DBGrid1Caption = newLabel(this, QStringLiteral("DBGrid1Caption"));
    DBGrid1Caption->setAlignment(Qt::AlignCenter);
    DBGrid1Caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    screen::setGeometryTwips(DBGrid1Caption, 120, 540, kWindowWidth - 400, 300);

    Data1 = new data::PagedModel(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Data1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->verticalHeader()->setDefaultSectionSize(screen::twipsToPixelsY(255));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    screen::setGeometryTwips(DBGrid1, 120, 840, kWindowWidth - 400, 5300);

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
    connect(novekvorendezes, &QAction::triggered, this, [this] { sort(QStringLiteral("N")); });
    connect(csokkenomenu, &QAction::triggered, this, [this] { sort(QStringLiteral("CS")); });
    connect(szukreszmenu, &QAction::triggered, this, [this] { narrow(QStringLiteral("R")); });
    connect(szukteljesmenu, &QAction::triggered, this, [this] { narrow(QStringLiteral("T")); });
    connect(mindmenu, &QAction::triggered, this, &karbform::mindmenu_Click);

    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionPressed, this, &karbform::setSelectedColumn);
    connect(DBGrid1->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int column = DBGrid1->horizontalHeader()->logicalIndexAt(pos);
        if (column >= 0)
            setSelectedColumn(column);
        if (DBGrid1->isEnabled())
            dmenu->popup(DBGrid1->horizontalHeader()->mapToGlobal(pos));
    });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        dmenu->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_selectedColumn >= 0)
            sort(QStringLiteral("N"));
    });

    Label12 = newLabel(this, QStringLiteral("Label12"),
                       QStringLiteral("A lista fejlécére kattintva (jobb egérgomb) rendezheti és szűkítheti a listát."));
    screen::setGeometryTwips(Label12, 120, 6220, 9000, 300);
    Label11 = newLabel(this, QStringLiteral("Label11"), QStringLiteral("Navigáció:"));
    screen::setGeometryTwips(Label11, 120, 6680, 1100, 300);
    Command2 = newButton(this, QStringLiteral("Command2"), QStringLiteral("Ugrás az elsőre"));
    Command3 = newButton(this, QStringLiteral("Command3"), QStringLiteral("Ugrás az előzőre"));
    Command4 = newButton(this, QStringLiteral("Command4"), QStringLiteral("Ugrás a következőre"));
    Command1 = newButton(this, QStringLiteral("Command1"), QStringLiteral("Ugrás a végére"));
    // "Ugrás a következőre" is the longest caption: its button is the widest.
    int x = 1250;
    for (const auto &[b, width] : {std::pair{Command2, 1700}, {Command3, 1700}, {Command4, 2150}, {Command1, 1700}}) {
        screen::setGeometryTwips(b, x, 6600, width, 420);
        x += width + 50;
    }
    connect(Command2, &QPushButton::clicked, this, &karbform::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &karbform::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &karbform::Command4_Click);
    connect(Command1, &QPushButton::clicked, this, &karbform::Command1_Click);

    Label1 = newLabel(this, QStringLiteral("Label1"));
    screen::setGeometryTwips(Label1, 8700, 6680, 1600, 300);
    Label10 = newLabel(this, QStringLiteral("Label10"));
    screen::setGeometryTwips(Label10, 10400, 6680, 1000, 300);

    SSPanel1 = new CommandPanel(QStringLiteral("SSPanel1"), QStringLiteral("<F1> Segítség"), this);
    SSPanel3 = new CommandPanel(QStringLiteral("SSPanel3"), QStringLiteral("<Ctrl-O> Módosítás"), this);
    SSPanel4 = new CommandPanel(QStringLiteral("SSPanel4"), QStringLiteral("<Ctrl-U> Felvétel"), this);
    SSPanel5 = new CommandPanel(QStringLiteral("SSPanel5"), QStringLiteral("<Ctrl-D> Törlés"), this);
    SSPanel6 = new CommandPanel(QStringLiteral("SSPanel6"), QStringLiteral("<Ctrl-X> Kilépés"), this);
    m_panels = {SSPanel1, SSPanel3, SSPanel4, SSPanel5, SSPanel6};
    x = 120;
    for (CommandPanel *p : m_panels) {
        screen::setGeometryTwips(p, x, 7350, 2150, 450);
        p->installEventFilter(this);
        x += 2250;
    }
    connect(SSPanel3, &CommandPanel::clicked, this, &karbform::SSPanel3_Click);
    connect(SSPanel4, &CommandPanel::clicked, this, &karbform::SSPanel4_Click);
    connect(SSPanel5, &CommandPanel::clicked, this, &karbform::SSPanel5_Click);
    connect(SSPanel6, &CommandPanel::clicked, this, &karbform::SSPanel6_Click);

    Label9 = newLabel(this, QStringLiteral("Label9"));
    Label9->hide();
    Label2 = newLabel(this, QStringLiteral("Label2"));
    Label2->hide();
}

void karbform::buildCodeFrames()
{
    // Postcodes.
    SSFrame1 = newFrame(this, QStringLiteral("SSFrame1"), 5200, 1900);
    Label4 = newLabel(SSFrame1, QStringLiteral("Label4"));
    screen::setGeometryTwips(Label4, 2800, 90, 2300, 300);
    Text1 = newEdit(SSFrame1, QStringLiteral("Text1"), 4);
    Text2 = newEdit(SSFrame1, QStringLiteral("Text2"), 30);
    frameRow(SSFrame1, QStringLiteral("Irányítószám:"), Text1, 450, 1700, 800);
    frameRow(SSFrame1, QStringLiteral("Helységnév:"), Text2, 870, 1700, 3300);
    SSCommand1 = newButton(SSFrame1, QStringLiteral("SSCommand1"), QStringLiteral("Rögzít"));
    SSCommand2 = newButton(SSFrame1, QStringLiteral("SSCommand2"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand1, 1700, 1350, 1300, 400);
    screen::setGeometryTwips(SSCommand2, 3100, 1350, 1300, 400);

    // Units.
    SSFrame6 = newFrame(this, QStringLiteral("SSFrame6"), 5600, 4900);
    Label6 = newLabel(SSFrame6, QStringLiteral("Label6"));
    screen::setGeometryTwips(Label6, 3200, 90, 2300, 300);
    const QStringList unitCaptions = {QStringLiteral("Rendelő kód:"), QStringLiteral("Rendelő név:"),
                                      QStringLiteral("Szorzó:"),      QStringLiteral("S:"),
                                      QStringLiteral("St:"),          QStringLiteral("Orvoskód:"),
                                      QStringLiteral("NORV"),         QStringLiteral("GOND"),
                                      QStringLiteral("NGOND")};
    const int unitLimits[] = {9, 30, 10, 1, 2, 4, 4, 4, 4};
    for (int i = 0; i < 9; ++i) {
        QLineEdit *e = newEdit(SSFrame6, QStringLiteral("Text14(%1)").arg(i), unitLimits[i]);
        Text14.append(e);
        frameRow(SSFrame6, unitCaptions.at(i), e, 450 + i * 420, 1700, i == 1 ? 3600 : 1500);
    }
    ui::makeNumeric(Text14.at(2));
    SSCommand11 = newButton(SSFrame6, QStringLiteral("SSCommand11"), QStringLiteral("Rögzít"));
    SSCommand12 = newButton(SSFrame6, QStringLiteral("SSCommand12"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand11, 1700, 4320, 1300, 400);
    screen::setGeometryTwips(SSCommand12, 3100, 4320, 1300, 400);

    // Doctors.
    SSFrame2 = newFrame(this, QStringLiteral("SSFrame2"), 5600, 2900);
    Label5 = newLabel(SSFrame2, QStringLiteral("Label5"));
    screen::setGeometryTwips(Label5, 3200, 90, 2300, 300);
    const QStringList doctorCaptions = {QStringLiteral("Orvoskód:"), QStringLiteral("Orvos neve:"),
                                        QStringLiteral("Kód:"), QStringLiteral("Beosztás:"), QStringLiteral("Rang:")};
    const int doctorLimits[] = {5, 30, 5, 30, 30};
    for (int i = 0; i < 5; ++i) {
        QLineEdit *e = newEdit(SSFrame2, QStringLiteral("Text3(%1)").arg(i), doctorLimits[i]);
        Text3.append(e);
        frameRow(SSFrame2, doctorCaptions.at(i), e, 450 + i * 420, 1700, (i == 0 || i == 2) ? 1000 : 3600);
    }
    ui::makeNumeric(Text3.at(2));
    SSCommand3 = newButton(SSFrame2, QStringLiteral("SSCommand3"), QStringLiteral("Rögzít"));
    SSCommand4 = newButton(SSFrame2, QStringLiteral("SSCommand4"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand3, 1700, 2400, 1300, 400);
    screen::setGeometryTwips(SSCommand4, 3100, 2400, 1300, 400);

    // Citizenships.
    SSFrame3 = newFrame(this, QStringLiteral("SSFrame3"), 6000, 1900);
    Label8 = newLabel(SSFrame3, QStringLiteral("Label8"));
    screen::setGeometryTwips(Label8, 3600, 90, 2300, 300);
    Text8 = newEdit(SSFrame3, QStringLiteral("Text8"), 37);
    Text9 = newEdit(SSFrame3, QStringLiteral("Text9"), 3);
    frameRow(SSFrame3, QStringLiteral("Ország név:"), Text8, 450, 1500, 4300);
    frameRow(SSFrame3, QStringLiteral("Rövidítés:"), Text9, 870, 1500, 700);
    SSCommand5 = newButton(SSFrame3, QStringLiteral("SSCommand5"), QStringLiteral("Rögzít"));
    SSCommand6 = newButton(SSFrame3, QStringLiteral("SSCommand6"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand5, 1500, 1350, 1300, 400);
    screen::setGeometryTwips(SSCommand6, 2900, 1350, 1300, 400);

    // Referrers.
    SSFrame4 = newFrame(this, QStringLiteral("SSFrame4"), 9200, 1900);
    Label3 = newLabel(SSFrame4, QStringLiteral("Label3"));
    screen::setGeometryTwips(Label3, 6800, 90, 2300, 300);
    Text10 = newEdit(SSFrame4, QStringLiteral("Text10"), 9);
    Text11 = newEdit(SSFrame4, QStringLiteral("Text11"), 65);
    frameRow(SSFrame4, QStringLiteral("Beküldő kód:"), Text10, 450, 1500, 1400);
    frameRow(SSFrame4, QStringLiteral("Beküldő név:"), Text11, 870, 1500, 7500);
    SSCommand7 = newButton(SSFrame4, QStringLiteral("SSCommand7"), QStringLiteral("Rögzít"));
    SSCommand8 = newButton(SSFrame4, QStringLiteral("SSCommand8"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand7, 1500, 1350, 1300, 400);
    screen::setGeometryTwips(SSCommand8, 2900, 1350, 1300, 400);

    // Function keys.
    SSFrame5 = newFrame(this, QStringLiteral("SSFrame5"), 7600, 2300);
    Label7 = newLabel(SSFrame5, QStringLiteral("Label7"));
    screen::setGeometryTwips(Label7, 5200, 90, 2300, 300);
    Text12 = newEdit(SSFrame5, QStringLiteral("Text12"));
    Text13 = newEdit(SSFrame5, QStringLiteral("Text13"), 5);
    frameRow(SSFrame5, QStringLiteral("Billentyű (F2 - F9):"), Text12, 450, 2200, 900);
    Bill = newLabel(SSFrame5, QStringLiteral("Bill"));
    Bill->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    screen::setGeometryTwips(Bill, 3200, 420, 700, 330);
    auto *hint = newLabel(SSFrame5, QStringLiteral("Label16"),
                          QStringLiteral("Billentyű lenyomása esetén a billentyű kódja fog a mezőben megjelenni!"));
    hint->setWordWrap(true);
    screen::setGeometryTwips(hint, 4000, 380, 3500, 600);
    frameRow(SSFrame5, QStringLiteral("Beavatkozás kód:"), Text13, 1050, 2200, 900);
    Command5 = newButton(SSFrame5, QStringLiteral("Command5"), QStringLiteral("..."));
    screen::setGeometryTwips(Command5, 3200, 1020, 500, 330);
    SSCommand9 = newButton(SSFrame5, QStringLiteral("SSCommand9"), QStringLiteral("Rögzít"));
    SSCommand10 = newButton(SSFrame5, QStringLiteral("SSCommand10"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand9, 2200, 1650, 1300, 400);
    screen::setGeometryTwips(SSCommand10, 3600, 1650, 1300, 400);

    connect(SSCommand1, &QPushButton::clicked, this, &karbform::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &karbform::SSCommand2_Click);
    connect(SSCommand11, &QPushButton::clicked, this, &karbform::SSCommand11_Click);
    connect(SSCommand12, &QPushButton::clicked, this, &karbform::SSCommand12_Click);
    connect(SSCommand3, &QPushButton::clicked, this, &karbform::SSCommand3_Click);
    connect(SSCommand4, &QPushButton::clicked, this, &karbform::SSCommand4_Click);
    connect(SSCommand5, &QPushButton::clicked, this, &karbform::SSCommand5_Click);
    connect(SSCommand6, &QPushButton::clicked, this, &karbform::SSCommand6_Click);
    connect(SSCommand7, &QPushButton::clicked, this, &karbform::SSCommand7_Click);
    connect(SSCommand8, &QPushButton::clicked, this, &karbform::SSCommand8_Click);
    connect(SSCommand9, &QPushButton::clicked, this, &karbform::SSCommand9_Click);
    connect(SSCommand10, &QPushButton::clicked, this, &karbform::SSCommand10_Click);
    connect(Command5, &QPushButton::clicked, this, &karbform::Command5_Click);
    connect(Text12, &QLineEdit::textChanged, this, [this] { Bill->setText(functionKeyName(Text12->text())); });
    connect(Text13, &QLineEdit::textChanged, this, &karbform::Text13_Change);
}

void karbform::buildPatientFrame()
{
    SSFrame7 = newFrame(this, QStringLiteral("SSFrame7"), 7800, 6300);
    Label14 = newLabel(SSFrame7, QStringLiteral("Label14"));
    screen::setGeometryTwips(Label14, 5400, 90, 2300, 300);
    const int limits[] = {9, 30, 4, 30, 30, 30, 30, 3, 20};
    for (int i = 0; i < 9; ++i)
        Text15.append(newEdit(SSFrame7, QStringLiteral("Text15(%1)").arg(i), limits[i]));
    Combo3 = new QComboBox(SSFrame7);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setEditable(true);
    Combo2 = new QComboBox(SSFrame7);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    // The lists of the sheet's coded fields.
    Combo3->addItems(codes::kodlista(codes::Kodlista::AzonTipus));
    Combo2->addItems(codes::kodlista(codes::Kodlista::Nem));
    MaskEdBox1 = new ui::MaskedEdit(QStringLiteral("####.##.##."), QLatin1Char('_'), SSFrame7);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox2 = new ui::MaskedEdit(QStringLiteral("####.##.##."), QLatin1Char('_'), SSFrame7);
    MaskEdBox2->setObjectName(QStringLiteral("MaskEdBox2"));
    Allam = newLabel(SSFrame7, QStringLiteral("Allam"));

    int y = 450;
    auto row = [&](const QString &caption, QWidget *w, int width) {
        frameRow(SSFrame7, caption, w, y, 2200, width);
        y += 400;
    };
    row(QStringLiteral("TAJ:"), Text15.at(0), 1300);
    row(QStringLiteral("Azonositó tipus:"), Combo3, 5300);
    row(QStringLiteral("Nem:"), Combo2, 1500);
    row(QStringLiteral("Születési dátum:"), MaskEdBox1, 1500);
    row(QStringLiteral("Név:"), Text15.at(1), 4000);
    frameRow(SSFrame7, QStringLiteral("Lakhely:"), Text15.at(2), y, 2200, 700);
    screen::setGeometryTwips(Text15.at(3), 3000, y - 30, 3200, 330);
    y += 400;
    row(QStringLiteral("Cim:"), Text15.at(4), 4000);
    row(QStringLiteral("Anyja neve:"), Text15.at(5), 4000);
    row(QStringLiteral("Leánykori neve:"), Text15.at(6), 4000);
    frameRow(SSFrame7, QStringLiteral("Állampolgárság:"), Text15.at(7), y, 2200, 700);
    screen::setGeometryTwips(Allam, 3000, y, 4500, 300);
    y += 400;
    row(QStringLiteral("Közgyógy. ig. szám:"), Text15.at(8), 2600);
    row(QStringLiteral("Közgy. ig. lejárat:"), MaskEdBox2, 1500);
    SSCommand14 = newButton(SSFrame7, QStringLiteral("SSCommand14"), QStringLiteral("Rögzít"));
    SSCommand13 = newButton(SSFrame7, QStringLiteral("SSCommand13"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand14, 2200, y + 100, 1300, 400);
    screen::setGeometryTwips(SSCommand13, 3600, y + 100, 1300, 400);
    connect(SSCommand14, &QPushButton::clicked, this, &karbform::SSCommand14_Click);
    connect(SSCommand13, &QPushButton::clicked, this, &karbform::SSCommand13_Click);
    // The country of the citizenship code, on every change.
    connect(Text15.at(7), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (const std::optional<QString> country = countryOf(text))
            Allam->setText(*country);
    });
}

void karbform::buildDrugFrame()
{
    SajgyogyszFrame = newFrame(this, QStringLiteral("SajgyogyszFrame"), 9200, 4200);
    Label15 = newLabel(SajgyogyszFrame, QStringLiteral("Label15"));
    screen::setGeometryTwips(Label15, 6800, 90, 2300, 300);
    Forma = new QComboBox(SajgyogyszFrame);
    Forma->setObjectName(QStringLiteral("Forma"));
    Forma->setEditable(true);
    Forma->addItems({QStringLiteral("Tabl."), QStringLiteral("Caps."), QStringLiteral("Ovulum"), QStringLiteral("Ung."),
                     QStringLiteral("Sol."), QStringLiteral("Inj."), QStringLiteral("Supp.")});
    Nev = newEdit(SajgyogyszFrame, QStringLiteral("Nev"), 100);
    Sz = newEdit(SajgyogyszFrame, QStringLiteral("Sz"), 4);
    Mennyiseg = newEdit(SajgyogyszFrame, QStringLiteral("Mennyiseg"), 5);
    Alkalmazas = new QPlainTextEdit(SajgyogyszFrame);
    Alkalmazas->setObjectName(QStringLiteral("Alkalmazas"));
    Alkalmazas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TTT = newEdit(SajgyogyszFrame, QStringLiteral("TTT"), 9);
    frameRow(SajgyogyszFrame, QStringLiteral("Forma:"), Forma, 450, 1500, 1600);
    frameRow(SajgyogyszFrame, QStringLiteral("Név:"), Nev, 870, 1500, 5200);
    auto *szLabel = newLabel(SajgyogyszFrame, QStringLiteral("Label17"), QStringLiteral("Sz. :"));
    screen::setGeometryTwips(szLabel, 6800, 870, 600, 300);
    screen::setGeometryTwips(Sz, 7400, 840, 700, 330);
    frameRow(SajgyogyszFrame, QStringLiteral("Mennyiség:"), Mennyiseg, 1290, 1500, 900);
    frameRow(SajgyogyszFrame, QStringLiteral("Alkalmazás:"), Alkalmazas, 1710, 1500, 6600);
    Alkalmazas->resize(Alkalmazas->width(), screen::twipsToPixelsY(900));
    frameRow(SajgyogyszFrame, QStringLiteral("TTT:"), TTT, 2750, 1500, 1400);
    SSCommand16 = newButton(SajgyogyszFrame, QStringLiteral("SSCommand16"), QStringLiteral("Rögzít"));
    SSCommand15 = newButton(SajgyogyszFrame, QStringLiteral("SSCommand15"), QStringLiteral("Kilép"));
    screen::setGeometryTwips(SSCommand16, 1500, 3300, 1300, 400);
    screen::setGeometryTwips(SSCommand15, 2900, 3300, 1300, 400);
    connect(SSCommand16, &QPushButton::clicked, this, &karbform::SSCommand16_Click);
    connect(SSCommand15, &QPushButton::clicked, this, &karbform::SSCommand15_Click);
    // This frame keeps its colours: silver boxes with RGB 128,0,0 text.
    for (QWidget *w : std::initializer_list<QWidget *>{Forma, Nev, Sz, Mennyiseg, Alkalmazas, TTT})
        ui::setLeftColours(w);
}

void karbform::buildPicker()
{
    beavFrame = newFrame(this, QStringLiteral("beavFrame"), 10400, 4300);
    auto *title = newLabel(beavFrame, QStringLiteral("Label18"), QStringLiteral("Beavatkozás kódok"));
    screen::setGeometryTwips(title, 120, 60, 3000, 300);
    auto *search = newLabel(beavFrame, QStringLiteral("Label19"), QStringLiteral("Keresés:"));
    screen::setGeometryTwips(search, 120, 420, 900, 300);
    KerPar = newEdit(beavFrame, QStringLiteral("KerPar"));
    screen::setGeometryTwips(KerPar, 1050, 390, 3000, 330);
    Command7 = newButton(beavFrame, QStringLiteral("Command7"), QStringLiteral("Következő találat"));
    screen::setGeometryTwips(Command7, 4200, 370, 2000, 380);
    Command6 = newButton(beavFrame, QStringLiteral("Command6"), QStringLiteral("X"));
    screen::setGeometryTwips(Command6, 9900, 60, 380, 330);
    auto *hint = newLabel(beavFrame, QStringLiteral("Label20"),
                          QStringLiteral("Dupla kattintással vagy az Enter-rel válasszon egy beavatkozás kódot!"));
    screen::setGeometryTwips(hint, 120, 820, 10000, 300);
    beav = new data::PagedModel(this);
    beav->setObjectName(QStringLiteral("beav"));
    DBGrid2 = new QTableView(beavFrame);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(beav);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    screen::setGeometryTwips(DBGrid2, 120, 1180, 10150, 3000);
    ui::applyFocusStyle(KerPar);
    connect(KerPar, &QLineEdit::textChanged, this, &karbform::KerPar_Change);
    connect(Command7, &QPushButton::clicked, this, &karbform::Command7_Click);
    connect(Command6, &QPushButton::clicked, beavFrame, &QWidget::hide);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &karbform::pickIntervention);
    ui::setFieldKeys(DBGrid2, {[this] { pickIntervention(); }, {}, {}, {}});
}

void karbform::setupFrameKeys()
{
    // A chain of boxes: Enter or Down to the next, Up to the previous (nothing
    // in the first box); the caller changes the departures before installing.
    auto chain = [](const QList<QLineEdit *> &boxes) {
        QList<ui::FieldKeys> keys(boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            if (i + 1 < boxes.size()) {
                keys[i].enter = ui::focusTo(boxes.at(i + 1));
                keys[i].down = ui::focusTo(boxes.at(i + 1));
            }
            keys[i].up = i > 0 ? ui::focusTo(boxes.at(i - 1)) : ui::noMove();
        }
        return keys;
    };
    auto install = [](const QList<QLineEdit *> &boxes, const QList<ui::FieldKeys> &keys) {
        for (int i = 0; i < boxes.size(); ++i)
            ui::setFieldKeys(boxes.at(i), keys.at(i));
    };
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Text2, Text8, Text9, Text10, Text11, Text12, Text13})
        ui::applyFocusStyle(w);
    for (QLineEdit *e : Text14)
        ui::applyFocusStyle(e);
    for (QLineEdit *e : Text3)
        ui::applyFocusStyle(e);

    ui::setFieldKeys(Text1, {ui::focusTo(Text2), ui::focusTo(Text2), ui::noMove(), {}});
    ui::setFieldKeys(Text2, {[this] { SSCommand1_Click(); }, [this] { SSCommand1_Click(); }, ui::focusTo(Text1), {}});
    ui::setFieldKeys(Text8, {ui::focusTo(Text9), ui::focusTo(Text9), ui::noMove(), {}});
    ui::setFieldKeys(Text9, {[this] { SSCommand5_Click(); }, [this] { SSCommand5_Click(); }, ui::focusTo(Text8), {}});
    ui::setFieldKeys(Text10, {ui::focusTo(Text11), ui::focusTo(Text11), ui::noMove(), {}});
    ui::setFieldKeys(Text11, {[this] { SSCommand7_Click(); }, ui::noMove(), ui::focusTo(Text10), {}});
    QList<ui::FieldKeys> units = chain(Text14);
    units[8].enter = ui::noMove(); // the last unit box stores nothing and moves nowhere
    units[8].down = ui::noMove();
    install(Text14, units);
    QList<ui::FieldKeys> doctors = chain(Text3);
    doctors[4].enter = [this] { SSCommand3_Click(); };
    doctors[4].down = [this] { SSCommand3_Click(); };
    install(Text3, doctors);
    // The key field takes no typed characters: F2 to F9 write their code.
    ui::setFieldKeys(Text12, {{}, {}, {}, [this](QKeyEvent *e) { return functionKeyPressed(e); }});
    ui::setFieldKeys(Text13, {ui::noMove(), ui::noMove(), ui::focusTo(Text12), [this](QKeyEvent *e) {
                              if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
                                  Command5_Click();
                                  return true;
                              }
                              return false;
                          }});

    // Patients: TAJ, type, sex, birth date, name, postcode, place, address,
    // mother's name, maiden name, citizenship.
    for (QLineEdit *e : Text15)
        ui::applyFocusStyle(e);
    ui::applyFocusStyle(Combo3, {true, false, true});
    ui::applyFocusStyle(Combo2, {true, false, true});
    ui::applyFocusStyle(MaskEdBox1, {true, false, true});
    const QList<QWidget *> patientChain = {Text15.at(1), Text15.at(2), Text15.at(3), Text15.at(4), Text15.at(5),
                                           Text15.at(6), Text15.at(7)};
    ui::setFieldKeys(Text15.at(0), {ui::focusTo(Combo3), ui::focusTo(Combo3), ui::noMove(), {}});
    ui::setFieldKeys(Combo3, {ui::focusTo(Combo2), {}, {}, {}});
    ui::setFieldKeys(Combo2, {ui::focusTo(MaskEdBox1), {}, {}, {}});
    ui::setFieldKeys(MaskEdBox1, {ui::focusTo(Text15.at(1)), ui::focusTo(Text15.at(1)), ui::focusTo(Combo2), {}});
    for (int i = 0; i + 1 < patientChain.size(); ++i) {
        QWidget *previous = i == 0 ? static_cast<QWidget *>(MaskEdBox1) : patientChain.at(i - 1);
        ui::setFieldKeys(patientChain.at(i), {ui::focusTo(patientChain.at(i + 1)), ui::focusTo(patientChain.at(i + 1)),
                                          ui::focusTo(previous), {}});
    }
    ui::setFieldKeys(Text15.at(7), {[this] { SSCommand14_Click(); }, ui::noMove(), ui::focusTo(Text15.at(6)), {}});

    // Own drugs: no colours of their own; Enter moves on, Enter in TTT stores.
    ui::setFieldKeys(Forma, {ui::focusTo(Nev), {}, {}, {}});
    ui::setFieldKeys(Nev, {ui::focusTo(Sz), ui::focusTo(Sz), ui::focusTo(Forma), {}});
    ui::setFieldKeys(Sz, {ui::focusTo(Mennyiseg), ui::focusTo(Mennyiseg), ui::focusTo(Nev), {}});
    ui::setFieldKeys(Mennyiseg, {ui::focusTo(Alkalmazas), ui::focusTo(Alkalmazas), ui::focusTo(Sz), {}});
    ui::setFieldKeys(TTT, {[this] { SSCommand16_Click(); }, ui::noMove(), ui::focusTo(Alkalmazas), {}});
}

// ---------------------------------------------------------------------------
// Activation, loading, navigation

void karbform::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_boxReturn->fromBox())
        Form_Activate();
    QWidget::changeEvent(event);
}

void karbform::Form_Activate()
{
    screen::resizeTwips(this, screen::pixelsToTwipsX(frameGeometry().width()), kWindowHeight);
    screen::centre(this);
    // While a frame is open the browser stays on the table and row the frame
    // was opened for.
    if (m_openFrame != EditFrame::None)
        return;
    for (QLabel *l : {Label3, Label4, Label5, Label6, Label7, Label8})
        l->clear();
    bool ok = false;
    const int index = Label9->text().toInt(&ok);
    if (!ok || !browsedTable(index))
        return;
    m_loadingCombo = true;
    Combo1->setCurrentIndex(index);
    m_loadingCombo = false;
    Combo1_Click();
}

void karbform::Combo1_Click()
{
    const BrowsedTable *table = browsedTable(Combo1->currentIndex());
    if (!table)
        return;
    Karb_Enged();
    DBGrid1Caption->setText(table->caption);
    setSelectedColumn(-1);
    try {
        bool visible = false;
        const QString beside = besideGrid(table->index, &visible);
        Label13->setText(beside);
        Label13->setVisible(visible);
    } catch (const data::DbError &) {
        Label13->clear();
        Label13->setVisible(table->index == 0 || table->index == 16);
    }
    try {
        Data1->open(table->file, table->recordSource);
    } catch (const data::DbError &e) {
        // Nothing of the table before stays on the screen under the new caption.
        Data1->close();
        ui::msgBox(e.message, ui::Critical, QStringLiteral("Hiba"), this);
    }
    showRows(false);
}

void karbform::showRows(bool narrowed)
{
    const int count = Data1->rowCount();
    if (narrowed) {
        Label1->setText(QStringLiteral("Szűkitve: %1").arg(count));
        setCurrentRow(count > 0 ? 0 : -1);
        return;
    }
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

int karbform::currentRow() const
{
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() && current.row() < Data1->rowCount() ? current.row() : -1;
}

void karbform::setCurrentRow(int row)
{
    if (row < 0 || row >= Data1->rowCount()) {
        DBGrid1->setCurrentIndex(QModelIndex());
        return;
    }
    const int column = std::max(0, DBGrid1->currentIndex().column());
    const QModelIndex index = Data1->index(row, std::min(column, Data1->columnCount() - 1));
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

void karbform::setSelectedColumn(int column)
{
    m_selectedColumn = column;
}

const BrowsedTable *karbform::shownTable() const
{
    return browsedTableByCaption(DBGrid1Caption->text());
}

void karbform::Karb_Tilt()
{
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
    for (QAction *a : {novekvorendezes, csokkenomenu, szukreszmenu, szukteljesmenu, mindmenu})
        a->setEnabled(!locked);
}

void karbform::Command2_Click()
{
    if (Data1->rowCount() == 0)
        return;
    setCurrentRow(0);
    Label10->setText(QStringLiteral("1"));
}

void karbform::Command1_Click()
{
    const int count = Data1->rowCount();
    if (count == 0)
        return;
    setCurrentRow(count - 1);
    Label10->setText(QString::number(count));
}

void karbform::Command3_Click()
{
    if (Data1->rowCount() == 0)
        return;
    const int row = std::max(0, currentRow());
    if (row == 0) {
        ui::msgBox(QStringLiteral("Adatbázis eleje!"), ui::Exclamation, QString(), this);
        return;
    }
    setCurrentRow(row - 1);
    Label10->setText(QString::number(row));
}

void karbform::Command4_Click()
{
    const int count = Data1->rowCount();
    if (count == 0)
        return;
    const int row = std::max(0, currentRow());
    if (row >= count - 1) {
        ui::msgBox(QStringLiteral("Adatbázis vége!"), ui::Exclamation, QString(), this);
        return;
    }
    setCurrentRow(row + 1);
    Label10->setText(QString::number(row + 2));
}

void karbform::sort(const QString &mode)
{
    if (m_openFrame != EditFrame::None)
        return;
    try {
        shell::Oszlop_Rendez(*Data1, m_selectedColumn, mode, this);
    } catch (const data::DbError &e) {
        ui::msgBox(e.message, ui::Critical, QStringLiteral("Hiba"), this);
    }
    if (m_selectedColumn >= 0)
        setCurrentRow(Data1->rowCount() > 0 ? 0 : -1);
}

void karbform::narrow(const QString &mode)
{
    if (m_openFrame != EditFrame::None)
        return;
    try {
        if (!shell::Oszlop_Szukit(*Data1, m_selectedColumn, mode, this))
            return;
    } catch (const data::DbError &e) {
        ui::msgBox(e.message, ui::Critical, QStringLiteral("Hiba"), this);
        return;
    }
    showRows(true);
    DBGrid1->setFocus();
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
    const qint64 id = Data1->rowId(row);
    if (!table || row < 0 || id < 0) {
        ui::msgBox(QStringLiteral("Nincs kijelölve törlendő adat!"), ui::Critical, QString(), this);
        return;
    }
    if (ui::msgBox(QStringLiteral("Biztos törölni akarja?"), int(ui::YesNo) | int(ui::Question), QString(), this) != ui::Yes)
        return;
    const Outcome outcome = deleteBrowsedRow(*table, id);
    if (!showOutcome(outcome, this))
        return;
    try {
        Data1->refresh();
    } catch (const data::DbError &e) {
        ui::msgBox(e.message, ui::Critical, QString(), this);
    }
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
    if (messageWindow())
        messageWindow()(text, this);
    else
        ui::msgBox(text, ui::OkOnly, QStringLiteral("Figyelmeztetés"), this);
}

void karbform::SSPanel3_Click()
{
    Label2->setText(QStringLiteral("M"));
    const BrowsedTable *table = shownTable();
    if (!table)
        return;
    if (table->rule == EditRule::RefuseCodeList || table->rule == EditRule::RefuseSheets) {
        showMessageWindow(refusalText(table->rule));
        return;
    }
    if (table->rule != EditRule::Frame)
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
    const int left = (window.width() - frame->width()) / 2;
    const int top = functionKeyNew ? screen::twipsToPixelsY(1000) : (window.height() - frame->height()) / 2;
    frame->move(std::max(0, left), std::max(0, top));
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
    Karb_Tilt();
    const int row = modify ? std::max(0, currentRow()) : -1;
    m_openFrame = table.frame;
    m_frameTable = table.index;
    m_frameRow = modify ? Data1->rowId(row) : -1;
    placeFrame(frame, table.frame == EditFrame::Funkcio && !modify);
    frame->show();
    frame->raise();
    if (table.frame == EditFrame::Funkcio)
        beavFrame->raise();
    fillFrame(table.frame, modify, row);
}

namespace {
// A box filled from the table: the stored value whole, typing limited as designed.
void put(QLineEdit *box, const QString &text)
{
    ui::setLimitedText(box, text, box->property("limit").toInt());
}
} // namespace

void karbform::fillFrame(EditFrame frame, bool modify, int row)
{
    const QString title = modify ? kModositas : kUjFelvetele;
    auto value = [this, row](int column) { return blankSafe(Data1->value(row, column)); };
    auto named = [this, row](const QString &column) { return Data1->value(row, column); };
    switch (frame) {
    case EditFrame::Irsz:
        Label4->setText(title);
        put(Text1, modify ? value(0) : QString());
        put(Text2, modify ? value(1) : QString());
        Text1->setFocus();
        break;
    case EditFrame::Szakrend:
        Label6->setText(title);
        for (int i = 0; i < 9; ++i) {
            if (modify)
                put(Text14.at(i), i == 2 ? multiplierText(Data1->value(row, 2)) : value(i));
            else
                put(Text14.at(i), i == 2 ? QStringLiteral("0,000") : (i >= 4 ? QStringLiteral("0") : QString()));
        }
        Text14.at(0)->setFocus();
        break;
    case EditFrame::Orvosok:
        Label5->setText(title);
        for (int i = 0; i < 5; ++i)
            put(Text3.at(i), modify ? value(i) : QString());
        Text3.at(0)->setFocus();
        break;
    case EditFrame::Allampol:
        Label8->setText(title);
        put(Text8, modify ? value(0) : QString());
        put(Text9, modify ? value(1) : QString());
        Text8->setFocus();
        break;
    case EditFrame::Bekuldo:
        Label3->setText(title);
        put(Text10, modify ? value(0) : QString());
        put(Text11, modify ? value(1) : QString());
        Text10->setFocus();
        break;
    case EditFrame::Funkcio:
        Label7->setText(title);
        put(Text12, modify ? blankSafe(functionKeyCode(named(QStringLiteral("FUNKCIO")).toString())) : QString());
        put(Text13, modify ? blankSafe(named(QStringLiteral("BEAVKOD"))) : QString());
        if (!modify)
            Text12->setFocus();
        break;
    case EditFrame::Paciens: {
        Label14->setText(title);
        if (!modify) {
            Combo3->setCurrentIndex(0);
            Combo3->setEditText(Combo3->itemText(0));
            Combo2->setCurrentIndex(0);
            Combo2->setEditText(Combo2->itemText(0));
            for (QLineEdit *e : Text15)
                put(e, QString());
            Text15.at(0)->setFocus();
            Allam->clear();
            MaskEdBox1->clearMask();
            MaskEdBox2->clearMask();
            break;
        }
        auto text = [&](const QString &column) {
            const QVariant v = named(column);
            return v.isNull() ? QString() : v.toString();
        };
        put(Text15.at(0), text(QStringLiteral("TAJ")));
        Combo3->setEditText(text(QStringLiteral("Azon_tipus")));
        Combo2->setEditText(text(QStringLiteral("Nem")));
        MaskEdBox1->clearMask();
        MaskEdBox1->setMaskText(text(QStringLiteral("Szul_dat")));
        put(Text15.at(1), text(QStringLiteral("Neve")));
        put(Text15.at(2), text(QStringLiteral("Irszam")));
        put(Text15.at(3), text(QStringLiteral("City")));
        put(Text15.at(4), text(QStringLiteral("Cim")));
        put(Text15.at(5), text(QStringLiteral("Anyja_neve")));
        put(Text15.at(6), text(QStringLiteral("Leanykori_neve")));
        put(Text15.at(7), text(QStringLiteral("Allampol_rov")));
        put(Text15.at(8), text(QStringLiteral("KgySzam")));
        MaskEdBox2->clearMask();
        MaskEdBox2->setMaskText(text(QStringLiteral("KgyLe")));
        Text15.at(0)->setFocus();
        break;
    }
    case EditFrame::Gyogyszer: {
        Label15->setText(title);
        auto text = [&](const QString &column) {
            const QVariant v = named(column);
            return v.isNull() ? QString() : v.toString();
        };
        if (modify) {
            Forma->setEditText(text(QStringLiteral("Forma")));
            put(Nev, text(QStringLiteral("Nev")));
            put(Sz, text(QStringLiteral("Sz")));
            put(Mennyiseg, text(QStringLiteral("Mennyiseg")));
            Alkalmazas->setPlainText(text(QStringLiteral("Alkalmazas")));
            put(TTT, text(QStringLiteral("TTT")));
        } else {
            Forma->setCurrentIndex(0);
            Forma->setEditText(Forma->itemText(0));
            for (QLineEdit *e : {Nev, Sz, Mennyiseg, TTT})
                put(e, QString());
            Alkalmazas->clear();
        }
        break;
    }
    case EditFrame::None: break;
    }
}

RowTarget karbform::frameTarget() const
{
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
    if (m_openFrame == EditFrame::Funkcio)
        beavFrame->hide();
    m_openFrame = EditFrame::None;
    m_frameRow = -1;
    m_frameTable = -1;
    Karb_Enged();
}

void karbform::afterStore(const Outcome &outcome, qint64 duplicateRow, const std::function<void(int)> &focus)
{
    if (!outcome.ok()) {
        if (duplicateRow >= 0) {
            // The duplicate check leaves the browser on the row it found.
            const int at = Data1->rowOf(duplicateRow);
            if (at >= 0)
                setCurrentRow(at);
        }
        showOutcome(outcome, this);
        if (focus && outcome.focus >= 0)
            focus(outcome.focus);
        return;
    }
    // The stored row reaches the grid; the grid stays where it was.
    const int row = currentRow();
    try {
        Data1->refresh();
    } catch (const data::DbError &) {
    }
    setCurrentRow(row);
    closeFrame();
}

// The edit mode of the code-table frames: "M" changes the row the frame was
// opened for, anything else adds a row.
RowTarget karbform::codeFrameTarget() const
{
    RowTarget target = frameTarget();
    if (Label2->text() != QLatin1String("M"))
        target.rowId = -1;
    return target;
}

void karbform::SSCommand1_Click()
{
    const RowTarget target = codeFrameTarget();
    afterStore(storeIrsz(target, Text1->text(), Text2->text()), -1,
               [this](int f) { (f == IrszText1 ? Text1 : Text2)->setFocus(); });
}

void karbform::SSCommand2_Click() { closeFrame(); }

void karbform::SSCommand11_Click()
{
    const RowTarget target = codeFrameTarget();
    QStringList boxes;
    for (QLineEdit *e : Text14)
        boxes << e->text();
    afterStore(storeSzakrend(target, boxes), -1, [this](int f) { Text14.at(f)->setFocus(); });
}

void karbform::SSCommand12_Click() { closeFrame(); }

void karbform::SSCommand3_Click()
{
    const RowTarget target = codeFrameTarget();
    QStringList boxes;
    for (QLineEdit *e : Text3)
        boxes << e->text();
    qint64 existing = -1;
    const Outcome outcome = storeOrvosok(target, boxes, &existing);
    afterStore(outcome, existing, [this](int f) { Text3.at(f)->setFocus(); });
}

void karbform::SSCommand4_Click() { closeFrame(); }

void karbform::SSCommand5_Click()
{
    const RowTarget target = codeFrameTarget();
    afterStore(storeAllampol(target, Text8->text(), Text9->text()), -1,
               [this](int f) { (f == AllampolText8 ? Text8 : Text9)->setFocus(); });
}

void karbform::SSCommand6_Click() { closeFrame(); }

void karbform::SSCommand7_Click()
{
    const RowTarget target = codeFrameTarget();
    afterStore(storeBekuldo(target, Text10->text(), Text11->text()), -1, {});
}

void karbform::SSCommand8_Click() { closeFrame(); }

void karbform::SSCommand9_Click()
{
    const RowTarget target = codeFrameTarget();
    qint64 existing = -1;
    const Outcome outcome = storeFunkcio(target, Bill->text(), Text12->text(), Text13->text(), &existing);
    afterStore(outcome, existing, [this](int f) { (f == FunkcioText12 ? Text12 : Text13)->setFocus(); });
}

void karbform::SSCommand10_Click() { closeFrame(); }

void karbform::SSCommand14_Click()
{
    RowTarget target = frameTarget();
    // "Módosítás" changes the row the frame was opened for; "Új felvétele" adds one.
    if (Label14->text().startsWith(QStringLiteral("Ú")))
        target.rowId = -1;
    PatientFields f;
    f.taj = Text15.at(0)->text();
    f.azonTipus = Combo3->currentText();
    f.nem = Combo2->currentText();
    f.szulDat = MaskEdBox1->maskText();
    f.neve = Text15.at(1)->text();
    f.irszam = Text15.at(2)->text();
    f.city = Text15.at(3)->text();
    f.cim = Text15.at(4)->text();
    f.anyjaNeve = Text15.at(5)->text();
    f.leanykoriNeve = Text15.at(6)->text();
    f.allampolRov = Text15.at(7)->text();
    f.kgySzam = Text15.at(8)->text();
    f.kgyLe = MaskEdBox2->maskText();
    afterStore(storePatient(target, f), -1, {});
}

void karbform::SSCommand13_Click() { closeFrame(); }

void karbform::SSCommand16_Click()
{
    RowTarget target = frameTarget();
    if (Label15->text().startsWith(QStringLiteral("Ú")))
        target.rowId = -1;
    DrugFields f{Forma->currentText(), Nev->text(), Sz->text(), Mennyiseg->text(), Alkalmazas->toPlainText(), TTT->text()};
    const Outcome outcome = storeDrug(target, f);
    Sz->setText(f.sz);
    Mennyiseg->setText(f.mennyiseg);
    afterStore(outcome, -1, [this](int field) {
        switch (field) {
        case DrugForma: Forma->setFocus(); break;
        case DrugNev: Nev->setFocus(); break;
        case DrugAlkalmazas: Alkalmazas->setFocus(); break;
        default: break;
        }
    });
}

void karbform::SSCommand15_Click() { closeFrame(); }

// ---------------------------------------------------------------------------
// Function keys and the intervention picker

bool karbform::functionKeyPressed(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    if (key >= Qt::Key_F2 && key <= Qt::Key_F9 && e->modifiers() == Qt::NoModifier) {
        Text12->setText(QString::number(113 + (key - Qt::Key_F2)));
        return true;
    }
    Text12->clear();
    Bill->clear();
    ui::msgBox(QStringLiteral("Nem engedélyezett billentyű!"), ui::Exclamation, QString(), this);
    Text12->setFocus();
    return true;
}

void karbform::ensurePicker()
{
    if (beav->table().isEmpty()) {
        try {
            beav->open(data::DbFile::Beav, QStringLiteral("BEAV"));
            const QStringList headings = {QStringLiteral("Kód"), QStringLiteral("Megnevezés"), QStringLiteral("Pontszám"),
                                          QStringLiteral("SPACE19"), QStringLiteral("SPACE20"), QStringLiteral("Típus")};
            for (int i = 0; i < headings.size() && i < beav->columnCount(); ++i)
                beav->setHeading(i, headings.at(i));
            const int space19 = beav->columnIndex(QStringLiteral("SPACE19"));
            if (space19 >= 0)
                DBGrid2->setColumnHidden(space19, true);
        } catch (const data::DbError &e) {
            ui::msgBox(e.message, ui::Critical, QStringLiteral("Hiba"), this);
        }
    }
}

void karbform::pickerMoveTo(qint64 rowId)
{
    const int row = beav->rowOf(rowId);
    if (row < 0)
        return;
    const QModelIndex index = beav->index(row, 0);
    DBGrid2->setCurrentIndex(index);
    DBGrid2->scrollTo(index);
}

void karbform::Command5_Click()
{
    if (beavFrame->isVisible()) {
        beavFrame->hide();
        return;
    }
    ensurePicker();
    beavFrame->show();
    beavFrame->raise();
}

void karbform::Text13_Change()
{
    if (Text13->text().trimmed().isEmpty())
        return;
    ensurePicker();
    try {
        pickerMoveTo(firstInterventionWithPrefix(Text13->text()));
    } catch (const data::DbError &) {
    }
}

void karbform::KerPar_Change()
{
    if (KerPar->text().trimmed().isEmpty())
        return;
    ensurePicker();
    try {
        pickerMoveTo(nextInterventionMatch(KerPar->text(), -1));
    } catch (const data::DbError &) {
    }
}

void karbform::Command7_Click()
{
    if (KerPar->text().trimmed().isEmpty())
        return;
    ensurePicker();
    try {
        const QModelIndex current = DBGrid2->currentIndex();
        const qint64 after = current.isValid() ? beav->rowId(current.row()) : -1;
        pickerMoveTo(nextInterventionMatch(KerPar->text(), after));
    } catch (const data::DbError &) {
    }
}

void karbform::pickIntervention()
{
    const QModelIndex current = DBGrid2->currentIndex();
    if (!current.isValid())
        return;
    Text13->setText(beav->value(current.row(), QStringLiteral("BEAV_KOD")).toString());
    beavFrame->hide();
}

// ---------------------------------------------------------------------------
// Pointer feedback of the panels

void karbform::paintPanels(CommandPanel *hovered)
{
    for (CommandPanel *p : m_panels)
        p->setTextColour(p == hovered ? kPanelHover : kPanelPlain);
}

void karbform::mouseMoveEvent(QMouseEvent *event)
{
    paintPanels(nullptr);
    QWidget::mouseMoveEvent(event);
}

bool karbform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        if (auto *panel = qobject_cast<CommandPanel *>(watched))
            paintPanels(panel);
    return QWidget::eventFilter(watched, event);
}

} // namespace lum::refdata
