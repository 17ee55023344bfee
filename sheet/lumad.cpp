#include "sheet/lumad.h"

#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "platform/setupini.h"
#include "sheet/interventions.h"
#include "codes/kodlistak.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <tuple>

namespace lum::sheet {

using lumadui::MaskField;
using lumadui::NoteField;
using lumadui::Panel;
using lumadui::TextField;

namespace {

lumad *g_instance = nullptr;
lumad::StoreHandler &storeHandler()
{
    static lumad::StoreHandler handler;
    return handler;
}
lumad::NewSheetHandler &newSheetHandler()
{
    static lumad::NewSheetHandler handler;
    return handler;
}

// The setting copies of the last activation (program-wide, read by the
// documents and the external services).
struct SettingCopies {
    QString zudakLogin, zudakJelszo, elszNyilMeret, akvoUtvonal;
    int akvoSzinkBe = 0;
};
SettingCopies &settingCopies()
{
    static SettingCopies copies;
    return copies;
}

// The class name of the last other window of the program that was active:
// coming back from one of our own message boxes is no activation of the window.
QString &lastOtherWindowClass()
{
    static QString name;
    return name;
}

const QColor kSilver(192, 192, 192);
const QColor kLeaveText(128, 0, 0);
const QColor kFocusText(192, 0, 0);

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Builds the controls at their twips places. Kept apart from the rules.
class LumadBuilder {
public:
    explicit LumadBuilder(lumad *w) : m_w(w) {}

    QWidget *m_parent = nullptr;

    template <class T>
    T *put(T *widget, const QString &name, int l, int t, int wd, int h)
    {
        if (!name.isEmpty()) {
            widget->setObjectName(name);
            m_w->m_widgets.insert(name, widget);
        }
        lum::screen::setGeometryTwips(widget, l, t, wd, h);
        return widget;
    }
    TextField *edit(const QString &name, int l, int t, int wd, int maxLen, const QString &initial = QString())
    {
        auto *e = put(new TextField(m_parent), name, l, t, wd, 255);
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        e->setText(initial);
        return e;
    }
    MaskField *mask(const QString &name, const QString &maskText, int l, int t, int wd)
    {
        auto *m = put(new MaskField(QString(), QLatin1Char(' '), m_parent), name, l, t, wd, 255);
        m->setMask(maskText);
        m->setCursorPosition(0);
        return m;
    }
    QLabel *label(const QString &text, int l, int t, int wd, const QString &name = QString())
    {
        auto *lb = put(new QLabel(text, m_parent), name, l, t, wd, 255);
        return lb;
    }
    Panel *panel(const QString &name, const QString &caption, int l, int t, int wd, int h = 255)
    {
        auto *p = put(new Panel(m_parent), name, l, t, wd, h);
        p->setText(caption);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        return p;
    }
    QPushButton *button(const QString &name, const QString &caption, int l, int t, int wd, int h = 300)
    {
        auto *b = put(new lumadui::Button(caption, m_parent), name, l, t, wd, h);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    }
    QGroupBox *frame(const QString &name, const QString &caption, int l, int t, int wd, int h)
    {
        // Frames lie on the window itself.
        auto *f = put(new QGroupBox(caption, m_w), name, l, t, wd, h);
        return f;
    }

private:
    lumad *m_w;
};

lumad::lumad(QWidget *parent) : QWidget(parent, Qt::Window)
{
    g_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("lumad"));
    setWindowTitle(u("Ambuláns adatlap"));
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
    setAutoFillBackground(true);
    lumadui::useFormFont(this);

    static bool tracking = false;
    if (!tracking) {
        tracking = true;
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
            if (now && now->window() && !qobject_cast<lumad *>(now->window()))
                lastOtherWindowClass() = QString::fromLatin1(now->window()->metaObject()->className());
        });
    }

    build();
    loadForm();
    connectRules();
    lum::screen::resizeTwips(this, 11535, 8700);
    if (companionLinks().windowCreated)
        companionLinks().windowCreated(*this);
}

lumad::~lumad()
{
    if (g_instance == this)
        g_instance = nullptr;
}

lumad *lumad::instance()
{
    return g_instance;
}

void lumad::setMainWindow(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
}

void lumad::build()
{
    LumadBuilder b(this);
    b.m_parent = this;

    // --- header and institution ---
    auto *p55 = b.panel(QStringLiteral("SSPanel55"), QString(), 90, 60, 1500, 375);
    p55->setAlignment(Qt::AlignCenter);
    auto *title = b.panel(QStringLiteral("SSPanel1"), u("Ambuláns adatlap"), 3030, 30, 5400, 450);
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    title->setFont(tf);
    auto *p54 = b.panel(QStringLiteral("SSPanel54"), QString(), 8820, 60, 2500, 375);
    p54->setAlignment(Qt::AlignCenter);
    b.panel(QStringLiteral("SSPanel2"), QString(), 180, 570, 6400, 255);
    b.panel(QStringLiteral("intcim"), QString(), 180, 840, 6400, 255);

    // --- correction block ---
    auto *frame1 = b.frame(QStringLiteral("Frame1"), QString(), 210, 1110, 6300, 870);
    b.m_parent = frame1;
    b.label(u("Javítás                :"), 60, 240, 1200);
    b.edit(QStringLiteral("Text1"), 1300, 240, 500, 0, QStringLiteral("0"));
    b.label(u("Er. szakrend.    :"), 3000, 240, 1200);
    b.edit(QStringLiteral("Text2"), 4250, 240, 1100, 0);
    b.label(u("Er. dátum          :"), 60, 540, 1200);
    b.mask(QStringLiteral("MaskEdBox1"), QStringLiteral("####.##.##."), 1300, 540, 1200);
    b.button(QStringLiteral("Command11"), QString(), 2520, 540, 300, 255)->setToolTip(u("Dátum kiválasztása"));
    b.label(u("Er. napló            :"), 3000, 540, 1200);
    b.edit(QStringLiteral("Text3"), 4250, 540, 1100, 8, QStringLiteral("0"));

    // --- patient block ---
    auto *frame2 = b.frame(QStringLiteral("Frame2"), QString(), 240, 2040, 6300, 2500);
    b.m_parent = frame2;
    const int rows2[] = {240, 510, 780, 1050, 1320, 1590, 1860, 2130};
    b.label(u("A beteg neve*:"), 60, rows2[0], 1700);
    b.edit(QStringLiteral("Text4"), 1800, rows2[0], 4300, 30);
    b.label(u("Lakcíme:"), 60, rows2[1], 1700);
    b.edit(QStringLiteral("Text5"), 1800, rows2[1], 600, 4);
    b.edit(QStringLiteral("Text6"), 2460, rows2[1], 3640, 30);
    b.edit(QStringLiteral("Text7"), 1800, rows2[2], 4300, 44);
    b.label(u("Állampol.:"), 60, rows2[3], 1700);
    b.edit(QStringLiteral("Text8"), 1800, rows2[3], 600, 3, QStringLiteral("HUN"));
    b.label(u("Anyja neve*:"), 60, rows2[4], 1700);
    b.edit(QStringLiteral("Text9"), 1800, rows2[4], 4300, 30);
    b.label(u("Leánykori neve:"), 60, rows2[5], 1700);
    b.edit(QStringLiteral("Text10"), 1800, rows2[5], 4300, 30);
    b.label(u("Közgyógy.ig. száma/lejárata:"), 60, rows2[6], 2200);
    b.edit(QStringLiteral("KGYSzam"), 2280, rows2[6], 2020, 30);
    b.mask(QStringLiteral("KGYLe"), QStringLiteral("####.##.##."), 4360, rows2[6], 1300);
    b.button(QStringLiteral("Command3"), QString(), 5700, rows2[6], 300, 255)->setToolTip(u("Dátum kiválasztása"));
    b.label(u("Ellátás ideje:"), 60, rows2[7], 1700);
    b.mask(QStringLiteral("MaskEdBox2"), QStringLiteral("####.##.##."), 1800, rows2[7], 1300);
    b.button(QStringLiteral("Command9"), QString(), 3140, rows2[7], 300, 255)->setToolTip(u("Dátum kiválasztása"));
    b.mask(QStringLiteral("MaskEdBox3"), QStringLiteral("##:##"), 3500, rows2[7], 700);

    // --- sheet block ---
    auto *frame3 = b.frame(QStringLiteral("Frame3"), QString(), 6750, 570, 4620, 5100);
    b.m_parent = frame3;
    const auto row3 = [](int i) { return 240 + 270 * i; };
    b.label(u("Szakrendelés/Ell.orvos:"), 60, row3(0), 1900);
    b.edit(QStringLiteral("Text11"), 2000, row3(0), 1100, 9);
    b.edit(QStringLiteral("Text13"), 3140, row3(0), 800, 5);
    b.label(u("Beut. m.h./orv./ind.:"), 60, row3(1), 1900);
    b.edit(QStringLiteral("Text12"), 2000, row3(1), 1100, 9);
    b.edit(QStringLiteral("Text70"), 3140, row3(1), 700, 5);
    b.edit(QStringLiteral("Text73"), 3880, row3(1), 700, 9);
    b.label(u("Beutaló kelte:"), 60, row3(2), 1900);
    b.mask(QStringLiteral("BeutaloKelte"), QStringLiteral("####.##.##."), 2000, row3(2), 1300);
    b.label(u("Naplósorszám:"), 60, row3(3), 1900);
    b.edit(QStringLiteral("Text14"), 2000, row3(3), 1100, 8);
    b.label(u("TAJ/Típus:"), 60, row3(4), 1900);
    b.edit(QStringLiteral("Text15"), 2000, row3(4), 1100, 9);
    for (const auto &[name, left] : {std::pair{"jogviszony", 3120}, std::pair{"VizDijKot", 3390}}) {
        auto *p = b.panel(QString::fromLatin1(name), QString(), left, row3(4), 250);
        p->setAlignment(Qt::AlignCenter);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, QColor(212, 208, 200));
        p->setPalette(pal);
    }
    b.button(QStringLiteral("Command1"), QStringLiteral("?"), 3660, row3(4), 300, 255)
        ->setToolTip(u("TAJ szám online ellenőrzése"));
    b.edit(QStringLiteral("Text16"), 4000, row3(4), 400, 1);
    b.label(u("Nem/Születési idő*:"), 60, row3(5), 1900);
    b.edit(QStringLiteral("Text17"), 2000, row3(5), 300, 1);
    b.mask(QStringLiteral("MaskEdBox4"), QStringLiteral("####.##.##."), 2340, row3(5), 1300);
    b.button(QStringLiteral("Command10"), QString(), 3680, row3(5), 300, 255)->setToolTip(u("Dátum kiválasztása"));
    b.label(u("Térítési kategória:"), 60, row3(6), 1900, QStringLiteral("SSPanel20"));
    b.edit(QStringLiteral("Text19"), 2000, row3(6), 400, 2, QStringLiteral("01"));
    b.label(QStringLiteral("/"), 2420, row3(6), 100, QStringLiteral("Label10"))->hide();
    b.edit(QStringLiteral("Text71"), 2540, row3(6), 800, 6)->hide();
    b.label(u("Baleset:"), 60, row3(7), 1900);
    b.edit(QStringLiteral("Text20"), 2000, row3(7), 400, 2, QStringLiteral("00"));
    b.label(u("Ellátás típusa:"), 60, row3(8), 1900);
    b.edit(QStringLiteral("Text21"), 2000, row3(8), 400, 1, QStringLiteral("1"));
    b.label(u("Továbbküldés:"), 60, row3(9), 1900);
    b.edit(QStringLiteral("Text22"), 2000, row3(9), 400, 1, QStringLiteral("0"));
    b.label(u("EU adatlap:"), 60, row3(10), 1900);
    b.edit(QStringLiteral("Text52"), 2000, row3(10), 400, 1, QStringLiteral("0"));
    b.label(u("Elszámolási nyilatkozat:"), 60, row3(11), 1900);
    b.edit(QStringLiteral("Text48"), 2000, row3(11), 400, 2, QStringLiteral("10"));
    // The visit-fee fields and the exemption title only carry their values.
    b.label(u("Vizitdíj / fizetésének módja:"), 60, row3(12), 1900)->hide();
    b.edit(QStringLiteral("Text74"), 2000, row3(12), 400, 2)->hide();
    b.edit(QStringLiteral("VizDijOsszeg"), 2420, row3(12), 500, 4, QStringLiteral("0"))->hide();
    b.label(QStringLiteral(" Ft /"), 2940, row3(12), 350)->hide();
    b.edit(QStringLiteral("Text75"), 3300, row3(12), 400, 2)->hide();
    b.label(u("Térítés vagy mentesség jogcíme:"), 60, row3(12), 1900)->hide();
    b.edit(QStringLiteral("Text72"), 3800, row3(12), 400, 2, QStringLiteral("0"))->hide();
    b.label(u("BNO:"), 60, row3(12), 800);
    const char *bnoPanels[] = {"SSPanel36", "SSPanel39", "SSPanel57", "SSPanel58", "SSPanel59"};
    for (int i = 0; i < 5; ++i) {
        b.label(QStringLiteral("%1:").arg(i + 1), 1700, row3(12 + i), 250);
        b.edit(QStringLiteral("Text%1").arg(31 + i), 2000, row3(12 + i), 700, 5);
        b.panel(QString::fromLatin1(bnoPanels[i]), QString(), 2740, row3(12 + i), 1850);
    }
    for (const char *centred : {"Text19", "Text20", "Text21", "Text22", "Text52", "Text48"})
        edit(QString::fromLatin1(centred))->setAlignment(Qt::AlignCenter);

    // --- interventions ---
    auto *frame4 = b.frame(QStringLiteral("Frame4"), u("Egészségügyi beavatkozások:"), 180, 4590, 6450, 3050);
    b.m_parent = frame4;
    b.label(u("Kód:"), 60, 270, 400);
    b.edit(QStringLiteral("Text36"), 420, 270, 650, 5);
    b.panel(QStringLiteral("SSPanel96"), QString(), 1110, 270, 2100);
    b.label(u("Mennyiség:"), 3260, 270, 950);
    b.edit(QStringLiteral("Text37"), 4220, 270, 350, 2, QStringLiteral("1"));
    b.label(u("Jelleg:"), 4620, 270, 500);
    auto *jelleg = b.edit(QStringLiteral("BeavJelleg"), 5130, 270, 300, 1, QStringLiteral("A"));
    jelleg->setAlignment(Qt::AlignCenter);
    b.button(QStringLiteral("SSCommand5"), QStringLiteral("Felvesz"), 5500, 230, 850, 330);
    m_grid = b.put(new QTableWidget(0, 4, frame4), QStringLiteral("DBGrid1"), 60, 640, 5900, 1950);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("AZONOSITO"), u("Kód"), u("Mennyiség"), QStringLiteral("Jelleg")});
    m_grid->setToolTip(u("Végzett egészségügyi beavatkozások"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_grid->verticalHeader()->setDefaultSectionSize(lum::screen::twipsToPixelsY(240));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *del = b.button(QStringLiteral("SSCommand6"), QStringLiteral("X"), 6000, 640, 380, 380);
    del->setToolTip(u("Törlés az euszolg-ból"));
    del->setFocusPolicy(Qt::NoFocus);
    b.panel(QStringLiteral("beavnev"), QString(), 60, 2650, 5900, 300);

    // --- user fields ---
    b.m_parent = this;
    for (int i = 0; i < 5; ++i) {
        b.label(QString(), 6750, 6135 + 296 * i, 950, QStringLiteral("Label%1").arg(4 + i));
        b.edit(QStringLiteral("Text%1").arg(65 + i), 7710, 6135 + 296 * i, 1400, 0);
    }

    // --- side buttons ---
    b.button(QStringLiteral("SSCommand3"), u("EU adatlap..."), 9210, 6000, 900, 400)->hide();
    b.button(QStringLiteral("tappenz_command"), u("Táppénzes adatok..."), 10140, 6000, 1250, 400)->hide();
    b.button(QStringLiteral("ElszNyilButton"), u("Elsz. biz."), 9210, 6440, 900, 400);
    b.button(QStringLiteral("VizDijNyomtat"), u("Vizitdíj számla"), 10140, 6440, 1250, 400)->hide();
    b.button(QStringLiteral("OsszElszNyilButton"), u("Össz.elsz."), 9210, 6880, 900, 400);
    b.button(QStringLiteral("SSCommand1"), u("Recept (fejelés)..."), 10140, 6880, 1250, 400);

    // --- key panels ---
    const std::pair<const char *, const char *> keyPanels[] = {
        {"SSPanel40", "<F1> Segítség"},     {"SSPanel43", "<Ctrl-F>Funkc. bill."}, {"SSPanel41", "<Ctrl-E> Egyéb"},
        {"SSPanel42", "<Ctrl-N> Jegyzet"},  {"SSPanel38", "<Ctrl-K> Kórtört."},    {"SSPanel44", "<Ctrl-W> Tárol"},
        {"SSPanel45", "<Ctrl-X> Kilép"},
    };
    for (int i = 0; i < 7; ++i) {
        auto *kp = b.panel(QString::fromLatin1(keyPanels[i].first), u(keyPanels[i].second), 90 + 1600 * i, 7740, 1560,
                           375);
        kp->setFrameShadow(QFrame::Raised);
        QFont kf = kp->font();
        kf.setPointSizeF(7);
        kp->setFont(kf);
        kp->setAlignment(Qt::AlignCenter);
        kp->setAutoFillBackground(true);
        QPalette kpPal = kp->palette();
        kpPal.setColor(QPalette::Window, QColor(0, 0, 128));
        kpPal.setColor(QPalette::WindowText, Qt::white);
        kp->setPalette(kpPal);
        m_keyPanels << kp;
    }

    // --- hidden holders ---
    b.label(QString(), -2000, -2000, 1000, QStringLiteral("tranzkod"))->hide();
    b.edit(QStringLiteral("Text77"), -2000, -2000, 1000, 0)->hide();
    b.label(QString(), 0, 0, 300, QStringLiteral("Label2"))->hide();
    m_altEng = b.put(new QCheckBox(u("Általános engedélyező"), this), QStringLiteral("Alt_eng"), -2000, -2000, 2000, 255);
    m_altEng->hide();

    // --- pop-up frames (placed on activation) ---
    auto *frame2x = b.frame(QStringLiteral("SSFrame2"), u("[ Egyéb adatok ]"), 180, 630, 6300, 3300);
    b.m_parent = frame2x;
    const std::pair<const char *, const char *> egyeb[] = {
        {"Text18", "Laborvizsgálat kérés:"},
        {"Text23", "Képalkotó vizsgálat kérés:"},
        {"Text24", "CT, MR, PET vizsgálat kérés:"},
        {"Text25", "Keresőképesség elbírálása:"},
        {"Text26", "Fiziotherápiás vizsgálat kérés:"},
        {"Text27", "Útiköltség-térítés igény:"},
        {"Text28", "Felírt vények száma:"},
        {"Text29", "Felírt gyógy. segédeszköz-vények száma:"},
        {"Text30", "Felírt gyógyfürdő-vények száma:"},
    };
    for (int i = 0; i < 9; ++i) {
        const QString name = QString::fromLatin1(egyeb[i].first);
        b.label(u(egyeb[i].second), 120, 330 + 300 * i, 3300);
        const int len = name == QStringLiteral("Text29") ? 0 : (name == QStringLiteral("Text28") || name == QStringLiteral("Text30") ? 2 : 1);
        b.edit(name, 3500, 330 + 300 * i, 600, len, QStringLiteral("0"))->setAlignment(Qt::AlignCenter);
    }
    b.button(QStringLiteral("Command8"), QStringLiteral("X"), 5850, 120, 330, 255);
    frame2x->hide();

    b.m_parent = this;
    auto *frame3x = b.frame(QStringLiteral("SSFrame3"), QString(), 180, 630, 11100, 7000);
    b.m_parent = frame3x;
    auto *header = b.panel(QStringLiteral("SSPanel35"), QString(), 90, 60, 10500, 330);
    header->setAlignment(Qt::AlignCenter);
    b.m_parent = header;
    b.label(QString(), 0, 0, 300, QStringLiteral("Label3"))->hide();
    b.m_parent = frame3x;
    b.button(QStringLiteral("Command2"), QStringLiteral("X"), 10650, 80, 330, 290);
    m_list7 = b.put(new QListView(frame3x), QStringLiteral("List7"), 90, 450, 10875, 6465);
    m_list7->setUniformItemSizes(true); // a list of any length opens without laying out its rows
    frame3x->hide();

    b.m_parent = this;
    auto *frame6 = b.frame(QStringLiteral("SSFrame6"), u("  Keresőképtelen állományba vétel"), 185, 550, 11100, 5000);
    b.m_parent = frame6;
    const auto tpRow = [](int i) { return 360 + 300 * i; };
    b.panel(QStringLiteral("SSPanel61"), QString(), 8800, 60, 1750, 255);
    // The case's identifier and unit along the top, the patient on the left;
    // a parent's name and TAJ (the case of a child) beside the patient's.
    b.label(u("Azonosító:"), 120, tpRow(0), 1000);
    b.panel(QStringLiteral("SSPanel63"), QString(), 1150, tpRow(0), 1500);
    b.label(u("Szakrendelő:"), 2850, tpRow(0), 1000);
    b.panel(QStringLiteral("SSPanel65"), QString(), 3900, tpRow(0), 1450);
    const std::tuple<const char *, const char *, int> tpPanels[] = {
        {"SSPanel87", "Neve:", 2000},           {"SSPanel88", "Születési ideje:", 3450},
        {"SSPanel89", "Lakcíme:", 3450},        {"SSPanel93", "TAJ száma:", 2000},
        {"SSPanel90", "Fődiagnózis(BNO):", 3450}, {"SSPanel91", "Beteg életkora:", 3450},
        {"SSPanel92", "Beteg neme:", 3450},
    };
    for (int i = 0; i < 7; ++i) {
        const auto &[name, caption, width] = tpPanels[i];
        b.label(u(caption), 120, tpRow(2 + i), 1700);
        b.panel(QString::fromLatin1(name), QString(), 1900, tpRow(2 + i), width);
    }
    b.edit(QStringLiteral("Text46"), 3950, tpRow(2), 1400, 0)->hide();
    b.edit(QStringLiteral("Text47"), 3950, tpRow(5), 1100, 9)->hide();
    b.label(u("Gyermek TAJ száma:"), 120, tpRow(10), 1700);
    b.edit(QStringLiteral("Text42"), 1900, tpRow(10), 1100, 9)->hide();

    b.label(u("Táppénzes naplósorszám:"), 5600, tpRow(0), 2000);
    b.edit(QStringLiteral("Text38"), 7650, tpRow(0), 1100, 0);
    QFont groupFont = font();
    groupFont.setBold(true);
    b.label(u("Keresőképtelen állományba vétel"), 5600, tpRow(1) + 60, 4000)->setFont(groupFont);
    b.label(u("Felv. mód: Tp. jell:"), 5600, tpRow(2) + 60, 2000);
    b.edit(QStringLiteral("Text40"), 7650, tpRow(2) + 60, 350, 1);
    b.edit(QStringLiteral("Text41"), 8050, tpRow(2) + 60, 350, 1);
    b.label(u("Kezdet:"), 5600, tpRow(3) + 60, 2000);
    b.mask(QStringLiteral("MaskEdBox5"), QStringLiteral("####.##.##."), 7650, tpRow(3) + 60, 1300);
    b.label(u("Orvos pecsétsz.:"), 5600, tpRow(4) + 60, 2000);
    b.edit(QStringLiteral("Text43"), 7650, tpRow(4) + 60, 1100, 0);
    b.label(u("Előző naplósz.:"), 5600, tpRow(5) + 60, 2000);
    b.edit(QStringLiteral("Text44"), 7650, tpRow(5) + 60, 1100, 0);
    b.label(u("Keresőképtelen állományból kiír"), 5600, tpRow(6) + 120, 4000)->setFont(groupFont);
    b.label(u("K.k. áll. vége:"), 5600, tpRow(7) + 120, 2000);
    b.mask(QStringLiteral("MaskEdBox6"), QStringLiteral("####.##.##."), 7650, tpRow(7) + 120, 1300);
    b.label(u("Megszüntetés módja:"), 5600, tpRow(8) + 120, 2000);
    b.edit(QStringLiteral("Text39"), 7650, tpRow(8) + 120, 350, 1);
    b.label(u("Orvos pecsétszáma:"), 5600, tpRow(9) + 120, 2000);
    b.edit(QStringLiteral("Text45"), 7650, tpRow(9) + 120, 1100, 0);
    b.label(u("Javítás:"), 5600, tpRow(10) + 120, 900, QStringLiteral("SSPanel62_1"))->hide();
    b.edit(QStringLiteral("Text50"), 6550, tpRow(10) + 120, 350, 1, QStringLiteral("0"))->hide();
    b.label(u("Törlés:"), 7100, tpRow(10) + 120, 800, QStringLiteral("SSPanel62_2"))->hide();
    b.edit(QStringLiteral("Text51"), 7950, tpRow(10) + 120, 350, 1, QStringLiteral("0"))->hide();
    m_check1 = b.put(new QCheckBox(u("Lezárás most"), frame6), QStringLiteral("Check1"), 120, tpRow(12), 2000, 255);
    b.button(QStringLiteral("Command6"), u("Tárol"), 7650, tpRow(12) - 40, 1100, 360);
    b.button(QStringLiteral("SSCommand2"), u("Mégse"), 8850, tpRow(12) - 40, 1100, 360);
    b.button(QStringLiteral("Command4"), QStringLiteral("X"), 10650, 60, 330, 255);
    frame6->hide();

    b.m_parent = this;
    auto *frame7 = b.frame(QStringLiteral("SSFrame7"), QString(), 180, 630, 6300, 3000);
    b.m_parent = frame7;
    b.panel(QStringLiteral("SSPanel_note"), u(" Megjegyzés"), 90, 60, 5700, 300);
    auto *note = b.put(new NoteField(frame7), QStringLiteral("Text49"), 120, 420, 6060, 2450);
    note->setTabChangesFocus(true);
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note = note;
    b.button(QStringLiteral("Command5"), QStringLiteral("X"), 5850, 60, 330, 300);
    frame7->hide();

    b.m_parent = this;
    m_monthView = b.put(new QCalendarWidget(this), QStringLiteral("MonthView1"), 1830, 4170, 3600, 2700);
    m_monthView->setFirstDayOfWeek(Qt::Monday);
    m_monthView->hide();

    // The pop-up frames and the calendar lie over the fields.
    for (const char *top : {"SSFrame2", "SSFrame3", "SSFrame6", "SSFrame7", "MonthView1"}) {
        QWidget *popup = m_widgets.value(QString::fromLatin1(top));
        popup->setAutoFillBackground(true);
        popup->raise();
    }

    // Text fields: silver with dark-red text from the start.
    for (QWidget *w : std::as_const(m_widgets)) {
        if (qobject_cast<QLineEdit *>(w))
            setLook(w, false);
    }
    QPalette notePal = m_note->palette();
    notePal.setColor(QPalette::Base, Qt::white);
    m_note->setPalette(notePal);
}

void lumad::loadForm()
{
    // Form_Load: the user fields and the notice option from EGYEBPAR.
    lumaddata::OtherParams params;
    try {
        params = lumaddata::otherParams();
    } catch (const std::exception &) {
        params = {};
    }
    m_ambErt = params.hasRow ? params.ambErt : QString();
    for (int i = 0; i < 5; ++i) {
        QLabel *label = panel(QStringLiteral("Label%1").arg(4 + i));
        QLineEdit *field = edit(QStringLiteral("Text%1").arg(65 + i));
        const auto &f = params.fields[std::size_t(i)];
        if (params.hasRow && f.shown) {
            label->setText(f.name);
            if (f.length > 0)
                field->setMaxLength(f.length);
        } else {
            label->hide();
            field->hide();
        }
    }
    m_loaded = true;
}

QLineEdit *lumad::edit(const QString &name) const
{
    return qobject_cast<QLineEdit *>(m_widgets.value(name));
}

lum::ui::MaskedEdit *lumad::mask(const QString &name) const
{
    return qobject_cast<lum::ui::MaskedEdit *>(m_widgets.value(name));
}

QLabel *lumad::panel(const QString &name) const
{
    return qobject_cast<QLabel *>(m_widgets.value(name));
}

QString lumad::text(const QString &name) const
{
    return lum::ui::fieldText(m_widgets.value(name));
}

void lumad::setText(const QString &name, const QString &value)
{
    QWidget *w = m_widgets.value(name);
    if (auto *m = qobject_cast<lum::ui::MaskedEdit *>(w)) {
        if (lum::dates::isEmptyDate(value) || value.trimmed().isEmpty() || value.trimmed() == QStringLiteral(":"))
            m->clearMask();
        else
            m->setMaskText(value);
        // A written text leaves the caret at the start, as the original's
        // masked fields did: the fields that keep their selection on focus
        // (MaskEdBox5, MaskEdBox6) take typing from their first place.
        m->setCursorPosition(0);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(value);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(value);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        if (p->toPlainText() != value)
            p->setPlainText(value);
    }
}

bool lumad::shown(const QString &name) const
{
    QWidget *w = m_widgets.value(name);
    return w && !w->isHidden();
}

bool lumad::Alt_eng() const
{
    return m_altEng->isChecked();
}

void lumad::setAlt_eng(bool on)
{
    m_altEng->setChecked(on);
}

QString lumad::ZudakLogin() { return settingCopies().zudakLogin; }
QString lumad::ZudakJelszo() { return settingCopies().zudakJelszo; }
QString lumad::ElszNyilMeret() { return settingCopies().elszNyilMeret; }
int lumad::AkvoSzinkBe() { return settingCopies().akvoSzinkBe; }
QString lumad::AkvoUtvonal() { return settingCopies().akvoUtvonal; }

void lumad::Form_Activate()
{
    // 1. Settings, each cut to the 39 characters of the original's buffer and
    //    ended at its first NUL (the value went through the scratch field Text77).
    const auto setting = [this](const char *section, const char *key) {
        QString v;
        try {
            v = lum::settings::readValue(QString::fromLatin1(section), QString::fromLatin1(key));
        } catch (...) {
            v.clear();
        }
        v = v.left(39);
        const int nul = int(v.indexOf(QChar(0)));
        if (nul >= 0)
            v = v.left(nul);
        edit(QStringLiteral("Text77"))->setText(v);
        return edit(QStringLiteral("Text77"))->text();
    };
    SettingCopies &copies = settingCopies();
    copies.zudakLogin = setting("ZUDAK", "Login");
    try {
        copies.zudakJelszo = lum::settings::readSecretValue(QStringLiteral("ZUDAK"), QStringLiteral("Password"));
    } catch (...) {
        copies.zudakJelszo.clear();
    }
    m_alapBeavJelleg = setting("ADATLAP_DEF", "BEAV_TIP");
    setText(QStringLiteral("BeavJelleg"), m_alapBeavJelleg);
    {
        bool ok = false;
        const int v = setting("ADATLAP_DEF", "FT_EL").trimmed().toInt(&ok);
        if (ok)
            m_ftEl = v;
    }
    copies.elszNyilMeret = setting("ELSZNYILNYOM", "MERET");
    {
        const QString v = setting("AKVO", "SZINK");
        if (v.trimmed().isEmpty()) {
            copies.akvoSzinkBe = 0;
        } else {
            bool ok = false;
            const int n = v.trimmed().toInt(&ok);
            if (ok)
                copies.akvoSzinkBe = n;
        }
    }
    copies.akvoUtvonal = setting("AKVO", "ELERES");

    // 2. Today's date in the sick-pay frame header.
    setText(QStringLiteral("SSPanel61"), lum::dates::toText(lum::clock::today()) + QLatin1Char(' '));

    // 3. The pop-up frames.
    lum::screen::setGeometryTwips(m_widgets.value(QStringLiteral("SSFrame2")), 180, 630, 6300, 3300);
    lum::screen::setGeometryTwips(m_widgets.value(QStringLiteral("SSFrame3")), 180, 630, 11100, 7000);
    lum::screen::setGeometryTwips(m_widgets.value(QStringLiteral("SSFrame6")), 185, 550, 11100, 5000);
    lum::screen::setGeometryTwips(m_widgets.value(QStringLiteral("SSFrame7")), 180, 630, 6300, 3000);

    // 4. The focus by FokuszVissza.
    QString target = QStringLiteral("Text11");
    if (m_fokuszVissza >= 1 && m_fokuszVissza <= 5)
        target = QStringLiteral("Text%1").arg(30 + m_fokuszVissza);
    else if (m_fokuszVissza == 6)
        target = QStringLiteral("Text8");
    else if (m_fokuszVissza == 7)
        target = QStringLiteral("Text36");
    giveFocus(target);
}

void lumad::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Returning from one of the program's message boxes is not an
        // activation: the rule that showed the box sets the focus itself. A
        // window shown for the first time is activated whatever was active
        // before (the next sheet opens right after the save's question).
        const QString from = lastOtherWindowClass();
        lastOtherWindowClass().clear();
        const bool first = !m_activatedOnce;
        m_activatedOnce = true;
        if (!first && (from == QStringLiteral("QMessageBox") || from == QStringLiteral("QInputDialog")))
            return;
        Form_Activate();
    }
}

void lumad::closeEvent(QCloseEvent *event)
{
    m_fokuszVissza = 0;
    m_closing = true;
    if (g_instance == this)
        g_instance = nullptr;
    // A new sheet left without being stored takes its intervention lines with
    // it, so that they cannot attach to the next sheet of the same identifier.
    if (!m_stored && text(QStringLiteral("SSPanel55")).trimmed() != kJavitas) {
        try {
            Beavatkozasok_Elvet(text(QStringLiteral("SSPanel54")));
        } catch (const std::exception &) {
        }
    }
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    emit closed();
    QWidget::closeEvent(event);
}

void lumad::mouseMoveEvent(QMouseEvent *event)
{
    setKeyPanelColours(nullptr);
    QWidget::mouseMoveEvent(event);
}

void lumad::setKeyPanelColours(QLabel *hovered)
{
    for (QLabel *p : std::as_const(m_keyPanels)) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::WindowText, p == hovered ? QColor(255, 192, 192) : QColor(Qt::white));
        p->setPalette(pal);
    }
}

void lumad::setLook(QWidget *field, bool focused)
{
    if (field == m_note) {
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, focused ? QColor(255, 255, 192) : QColor(Qt::white));
        field->setPalette(pal);
        return;
    }
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, focused ? QColor(Qt::white) : kSilver);
    // The deletion marker of the sick-pay case keeps its text colour on focus
    // (dark red after a change, see the frame's field rules).
    if (focused && field->objectName() == QStringLiteral("Text51")) {
        field->setPalette(pal);
        return;
    }
    QColor textColour = focused ? kFocusText : kLeaveText;
    // The third diagnosis keeps the darker red also while it has the focus.
    if (focused && field->objectName() == QStringLiteral("Text33"))
        textColour = kLeaveText;
    pal.setColor(QPalette::Text, textColour);
    field->setPalette(pal);
}

QString lumad::focusedField() const
{
    QWidget *f = focusWidget();
    if (!f || f->window() != this)
        return QString();
    const QString name = f->objectName();
    return m_widgets.value(name) == f && (qobject_cast<QLineEdit *>(f) || f == m_note) ? name : QString();
}

void lumad::focusIn(QWidget *field, Qt::FocusReason reason)
{
    // The window coming back to the front is no field event.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        setLook(field, true);
        return;
    }
    setLook(field, true);
    const QString name = field->objectName();
    static const QStringList noSelect = {QStringLiteral("Text36"), QStringLiteral("Text37"),
                                         QStringLiteral("BeavJelleg"), QStringLiteral("MaskEdBox5"),
                                         QStringLiteral("MaskEdBox6"), QStringLiteral("Text49"),
                                         QStringLiteral("Text51")};
    if (auto *e = qobject_cast<QLineEdit *>(field)) {
        if (!noSelect.contains(name))
            e->selectAll();
    }
    if (name == QStringLiteral("Text11"))
        m_listaNyitva = 0;
}

void lumad::focusOut(QWidget *field, Qt::FocusReason reason)
{
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    setLook(field, false);
    if (m_closing)
        return; // fields lose the focus because the window closes
    if (!m_refocusing.isEmpty())
        return; // the focus goes back to a field whose value was refused
    const QString name = field->objectName();
    QPointer<lumad> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, name] {
            if (self && !self->m_closing)
                self->runLeaveRule(name);
        },
        Qt::QueuedConnection);
}

void lumad::giveFocus(const QString &name)
{
    moveFocus(name, false);
}

void lumad::refocus(const QString &name)
{
    moveFocus(name, true);
}

void lumad::moveFocus(const QString &name, bool refusal)
{
    QWidget *target = m_widgets.value(name);
    if (!target || !target->isEnabled())
        return;
    // The window's own focus child: while a message box is up the
    // application's focus widget is in the box.
    QWidget *current = focusWidget();
    // Back to a refused field: the field that took the focus meanwhile gives
    // it up without running its own leave rule.
    if (refusal)
        m_refocusing = name;
    if (current && current != target && current->window() == this && (qobject_cast<QLineEdit *>(current) || current == m_note))
        setLook(current, false);
    target->setFocus(Qt::OtherFocusReason);
    setLook(target, true);
    static const QStringList noSelect = {QStringLiteral("Text36"), QStringLiteral("Text37"),
                                         QStringLiteral("BeavJelleg"), QStringLiteral("MaskEdBox5"),
                                         QStringLiteral("MaskEdBox6"), QStringLiteral("Text51")};
    if (auto *e = qobject_cast<QLineEdit *>(target); e && !noSelect.contains(name))
        e->selectAll();
    if (name == QStringLiteral("Text11"))
        m_listaNyitva = 0;
    m_refocusing.clear();
}

void lumad::refuse(const QString &field, const QString &message, const QString &title, int icon)
{
    lum::ui::msgBox(message, lum::ui::OkOnly | icon, title, this);
    refocus(field);
}

void lumad::moveTo(const QString &field)
{
    if (field.isEmpty() || !shown(field))
        return;
    QWidget *w = m_widgets.value(field);
    if (!w->isEnabled() || !w->isVisibleTo(this))
        return;
    w->setFocus(Qt::OtherFocusReason);
}

void lumad::setStoreHandler(StoreHandler handler)
{
    storeHandler() = std::move(handler);
}

void lumad::setNewSheetHandler(NewSheetHandler handler)
{
    newSheetHandler() = std::move(handler);
}

void lumad::startNewSheet()
{
    if (newSheetHandler())
        newSheetHandler()();
}

lumad::StoreHandler &currentStoreHandler()
{
    return storeHandler();
}

} // namespace lum::sheet
