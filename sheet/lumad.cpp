/*
 * Builds and runs the ambulatory sheet's entry window. The constructor lays out every field,
 * button and pop-up frame in twips, fills the user fields from the EGYEBPAR row, connects the
 * field rules and registers the window as the current instance. Each activation reads the settings
 * again into program-wide copies, puts the pop-up frames back in place and returns the focus to
 * the field that m_fokuszVissza names. Leaving a field queues its leave rule. A refused value
 * sends the focus back while m_refocusing is set, so the field that took the focus runs no rule of
 * its own. The store and new-sheet callbacks live in function-local statics that are set from
 * outside.
 */
#include "sheet/lumad.h"

#include "codes/kodlistak.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "platform/setupini.h"
#include "sheet/interventions.h"
#include "sheet/lumad_data.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"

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

// The most recently constructed sheet window, which instance() returns. The destructor and
// closeEvent clear it only while it still points at their own window, so an older window that
// closes late cannot undo a newer window's registration.
lumad *g_instance = nullptr;
// Function-local statics are created on first use and are not tied to any window. A handler set
// before a sheet opens is therefore kept for every later sheet, and setStoreHandler and
// currentStoreHandler reach the same object.
lumad::StoreHandler &storeHandler()
{
    static lumad::StoreHandler handler;
    return handler;
}
// Empty until setNewSheetHandler is called; startNewSheet does nothing while it is empty.
lumad::NewSheetHandler &newSheetHandler()
{
    static lumad::NewSheetHandler handler;
    return handler;
}

// The setting copies of the last activation (program-wide, read by the
// documents and the external services).
struct SettingCopies {
    // Form_Activate writes these and the static accessors read them, so they always hold the
    // values of the most recent activation of any sheet window. Before the first activation the
    // texts are empty and akvoSzinkBe is 0.
    QString zudakLogin, zudakJelszo, elszNyilMeret, akvoUtvonal;
    int akvoSzinkBe = 0;
};
SettingCopies &settingCopies()
{
    static SettingCopies copies;
    return copies;
}

// kSilver is the background of a text field without the focus. kLeaveText and kFocusText are the
// text colours without and with the focus; setLook chooses between them.
const QColor kSilver(192, 192, 192);
const QColor kLeaveText(128, 0, 0);
const QColor kFocusText(192, 0, 0);
// The online check's panels before an answer.
const QColor kCheckNeutral(212, 208, 200);

// The number of diagnosis code and name pairs: diagnosisField, diagnosisName and the activation
// focus accept the numbers 1 to 5.
constexpr int kDiagnosisFields = 5;
// The settings buffer of the activation: a value is cut to this length.
constexpr int kSettingBufferLength = 39;
constexpr int kUserFields = 5;
// The doctors' stamp numbers of the sick-pay case.
constexpr int kStampNumberLength = 5;
// The calendar's size in twips; build places it at 1830, 4170.
constexpr int kCalendarWidth = 3600;
constexpr int kCalendarHeight = 2700;

// Turns the source's UTF-8 literals, which hold accented captions, into QString. The ASCII object
// names use fromLatin1 instead.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The steps depend on their order. build creates every member widget, and loadForm then writes
// into the user labels and fields. The field rules are connected only after that, so building and
// loading the form run no rules. The size is set last, to the twip extent the frames were laid out
// for.
lumad::lumad(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // The window is registered before build, so instance() already returns it while its widgets
    // are being created.
    g_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("lumad"));
    setWindowTitle(u("Ambuláns adatlap"));
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    // The shared palette is set on the window itself; the last step of the constructor hands it on
    // to the next sheet's window.
    ui::setSharedPalette(this, pal);
    setAutoFillBackground(true);
    lumadui::useFormFont(this);

    build();
    loadForm();
    connectRules();
    lum::screen::resizeTwips(this, 11535, 8700);
    // An optional hook for a companion module; it is called only when it is set, after the window
    // is fully built.
    if (companionLinks().windowCreated)
        companionLinks().windowCreated(*this);
    // The next sheet's window paints with the palettes of this one.
    ui::shareWidgetPalettes(this);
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

// Lays out every widget in twips through FormBuilder and stores it in its member pointer. A
// builder obtained with b.in(frame) places its widgets relative to that frame. The panel, edit and
// dateButton helpers give the repeated widgets a common look: sunken panels, fields with a typing
// limit and an initial text, and calendar buttons beside the date fields.
void lumad::build()
{
    using lum::ui::FormBuilder;
    using lum::ui::kLineHeightTwips;
    constexpr int kFieldHeight = 255; // text fields and panels of the window
    constexpr int kDateButton = 300;  // the calendar buttons beside date fields
    FormBuilder b(this);
    const auto panel = [](const FormBuilder &in, const QString &name, const QString &caption, lum::ui::Twips at) {
        auto *p = in.make<Panel>(name, at);
        p->setText(caption);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        return p;
    };
    const auto edit = [](const FormBuilder &in, const QString &name, lum::ui::Twips at, int limit,
                         const QString &initial = QString(), Qt::Alignment align = Qt::AlignLeft) {
        auto *e = in.edit<TextField>(name, at, limit, align);
        e->setText(initial);
        return e;
    };
    const auto dateButton = [this](const FormBuilder &in, const QString &name, int left, int top) {
        auto *button = in.button<Button>(name, QString(), {left, top, kDateButton, kFieldHeight});
        // The calendar mark is as tall as the 255-twip field in pixels, less 6, so it fits inside
        // the button's frame.
        button->setIcon(lumadui::calendarMark(lum::screen::twipsToPixelsY(kFieldHeight) - 6));
        button->setToolTip(u("Dátum kiválasztása"));
        return button;
    };

    // --- header and institution ---
    SSPanel55 = panel(b, QStringLiteral("SSPanel55"), QString(), {90, 60, 1500, 375});
    SSPanel55->setAlignment(Qt::AlignCenter);
    SSPanel1 = panel(b, QStringLiteral("SSPanel1"), u("Ambuláns adatlap"), {3030, 30, 5400, 450});
    SSPanel1->setAlignment(Qt::AlignCenter);
    QFont tf = SSPanel1->font();
    tf.setBold(true);
    // The title uses a bold font one and a half times the form font, for example 12 points from a
    // base of 8.
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    SSPanel1->setFont(tf);
    SSPanel54 = panel(b, QStringLiteral("SSPanel54"), QString(), {8820, 60, 2500, 375});
    SSPanel54->setAlignment(Qt::AlignCenter);
    SSPanel2 = panel(b, QStringLiteral("SSPanel2"), QString(), {180, 570, 6400, kFieldHeight});
    intcim = panel(b, QStringLiteral("intcim"), QString(), {180, 840, 6400, kFieldHeight});

    // --- correction block ---
    Frame1 = b.frame(QStringLiteral("Frame1"), QString(), {210, 1110, 6300, 870});
    {
        const FormBuilder f = b.in(Frame1);
        f.label(QString(), u("Javítás                :"), {60, 240, 1200, kFieldHeight});
        Text1 = edit(f, QStringLiteral("Text1"), {1300, 240, 500, kFieldHeight}, 0, QStringLiteral("0"));
        f.label(QString(), u("Er. szakrend.    :"), {3000, 240, 1200, kFieldHeight});
        Text2 = edit(f, QStringLiteral("Text2"), {4250, 240, 1100, kFieldHeight}, 0);
        f.label(QString(), u("Er. dátum          :"), {60, 540, 1200, kFieldHeight});
        MaskEdBox1 = f.masked<MaskField>(QStringLiteral("MaskEdBox1"), QStringLiteral("####.##.##."),
                                         {1300, 540, 1200, kFieldHeight});
        Command11 = dateButton(f, QStringLiteral("Command11"), 2520, 540);
        f.label(QString(), u("Er. napló            :"), {3000, 540, 1200, kFieldHeight});
        Text3 = edit(f, QStringLiteral("Text3"), {4250, 540, 1100, kFieldHeight}, 8, QStringLiteral("0"));
    }

    // --- patient block ---
    Frame2 = b.frame(QStringLiteral("Frame2"), QString(), {240, 2040, 6300, 2500});
    {
        const FormBuilder f = b.in(Frame2);
        // The rows are 270 twips apart, starting at 240: the care time in row 7 sits at 240 + 1890
        // = 2130, within the 2500-twip frame.
        const auto row = [](int i) { return 240 + 270 * i; };
        const auto caption = [&](int i, const char *text, int width = 1700) {
            f.label(QString(), u(text), {60, row(i), width, kFieldHeight});
        };
        caption(0, "A beteg neve*:");
        Text4 = edit(f, QStringLiteral("Text4"), {1800, row(0), 4300, kFieldHeight}, 30);
        caption(1, "Lakcíme:");
        Text5 = edit(f, QStringLiteral("Text5"), {1800, row(1), 600, kFieldHeight}, 4);
        Text6 = edit(f, QStringLiteral("Text6"), {2460, row(1), 3640, kFieldHeight}, 30);
        Text7 = edit(f, QStringLiteral("Text7"), {1800, row(2), 4300, kFieldHeight}, 44);
        caption(3, "Állampol.:");
        Text8 = edit(f, QStringLiteral("Text8"), {1800, row(3), 600, kFieldHeight}, 3, QStringLiteral("HUN"));
        caption(4, "Anyja neve*:");
        Text9 = edit(f, QStringLiteral("Text9"), {1800, row(4), 4300, kFieldHeight}, 30);
        caption(5, "Leánykori neve:");
        Text10 = edit(f, QStringLiteral("Text10"), {1800, row(5), 4300, kFieldHeight}, 30);
        caption(6, "Közgyógy.ig. száma/lejárata:", 2200);
        KGYSzam = edit(f, QStringLiteral("KGYSzam"), {2280, row(6), 2020, kFieldHeight}, 30);
        KGYLe = f.masked<MaskField>(QStringLiteral("KGYLe"), QStringLiteral("####.##.##."),
                                    {4360, row(6), 1300, kFieldHeight});
        Command3 = dateButton(f, QStringLiteral("Command3"), 5700, row(6));
        caption(7, "Ellátás ideje:");
        MaskEdBox2 = f.masked<MaskField>(QStringLiteral("MaskEdBox2"), QStringLiteral("####.##.##."),
                                         {1800, row(7), 1300, kFieldHeight});
        Command9 = dateButton(f, QStringLiteral("Command9"), 3140, row(7));
        MaskEdBox3 = f.masked<MaskField>(QStringLiteral("MaskEdBox3"), QStringLiteral("##:##"),
                                         {3500, row(7), 700, kFieldHeight});
    }

    // --- sheet block ---
    Frame3 = b.frame(QStringLiteral("Frame3"), QString(), {6750, 570, 4620, 5100});
    {
        const FormBuilder f = b.in(Frame3);
        const auto row = [](int i) { return 240 + 270 * i; };
        const auto caption = [&](int i, const char *text, int width = 1900) {
            return f.label(QString(), u(text), {60, row(i), width, kFieldHeight});
        };
        const auto centred = [&](const char *name, int i, int limit, const char *initial) {
            return edit(f, QString::fromLatin1(name), {2000, row(i), 400, kFieldHeight}, limit,
                        QString::fromLatin1(initial), Qt::AlignCenter);
        };
        caption(0, "Szakrendelés/Ell.orvos:");
        Text11 = edit(f, QStringLiteral("Text11"), {2000, row(0), 1100, kFieldHeight}, 9);
        Text13 = edit(f, QStringLiteral("Text13"), {3140, row(0), 800, kFieldHeight}, 5);
        caption(1, "Beut. m.h./orv./ind.:");
        Text12 = edit(f, QStringLiteral("Text12"), {2000, row(1), 1100, kFieldHeight}, 9);
        Text70 = edit(f, QStringLiteral("Text70"), {3140, row(1), 700, kFieldHeight}, 5);
        Text73 = edit(f, QStringLiteral("Text73"), {3880, row(1), 700, kFieldHeight}, 9);
        caption(2, "Beutaló kelte:");
        BeutaloKelte = f.masked<MaskField>(QStringLiteral("BeutaloKelte"), QStringLiteral("####.##.##."),
                                           {2000, row(2), 1300, kFieldHeight});
        caption(3, "Naplósorszám:");
        Text14 = edit(f, QStringLiteral("Text14"), {2000, row(3), 1100, kFieldHeight}, 8);
        caption(4, "TAJ/Típus:");
        Text15 = edit(f, QStringLiteral("Text15"), {2000, row(4), 1100, kFieldHeight}, 9);
        // These two small squares, together with Command1 beside them, make up the TAJ online
        // check.
        jogviszony = panel(f, QStringLiteral("jogviszony"), QString(), {3120, row(4), 250, kFieldHeight});
        VizDijKot = panel(f, QStringLiteral("VizDijKot"), QString(), {3390, row(4), 250, kFieldHeight});
        // Both check panels fill their background, so the neutral colour shows as a grey square
        // until the panels are recoloured.
        for (Panel *p : {jogviszony, VizDijKot}) {
            p->setAlignment(Qt::AlignCenter);
            p->setAutoFillBackground(true);
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window, kCheckNeutral);
            ui::setSharedPalette(p, pal);
        }
        Command1 = f.button<Button>(QStringLiteral("Command1"), QStringLiteral("?"), {3660, row(4), 300, kFieldHeight});
        Command1->setToolTip(u("TAJ szám online ellenőrzése"));
        Text16 = edit(f, QStringLiteral("Text16"), {4000, row(4), 400, kFieldHeight}, 1);
        caption(5, "Nem/Születési idő*:");
        Text17 = edit(f, QStringLiteral("Text17"), {2000, row(5), 300, kFieldHeight}, 1);
        MaskEdBox4 = f.masked<MaskField>(QStringLiteral("MaskEdBox4"), QStringLiteral("####.##.##."),
                                         {2340, row(5), 1300, kFieldHeight});
        Command10 = dateButton(f, QStringLiteral("Command10"), 3680, row(5));
        SSPanel20 = f.label(QStringLiteral("SSPanel20"), u("Térítési kategória:"), {60, row(6), 1900, kFieldHeight});
        Text19 = centred("Text19", 6, 2, "01");
        Label10 = f.label(QStringLiteral("Label10"), QStringLiteral("/"), {2420, row(6), 100, kFieldHeight});
        Label10->hide();
        Text71 = edit(f, QStringLiteral("Text71"), {2540, row(6), 800, kFieldHeight}, 6);
        Text71->hide();
        caption(7, "Baleset:");
        Text20 = centred("Text20", 7, 2, "00");
        caption(8, "Ellátás típusa:");
        Text21 = centred("Text21", 8, 1, "1");
        caption(9, "Továbbküldés:");
        Text22 = centred("Text22", 9, 1, "0");
        caption(10, "EU adatlap:");
        Text52 = centred("Text52", 10, 1, "0");
        caption(11, "Elszámolási nyilatkozat:");
        Text48 = centred("Text48", 11, 2, "10");
        // The visit-fee fields and the exemption title only carry their values.
        caption(12, "Vizitdíj / fizetésének módja:")->hide();
        Text74 = edit(f, QStringLiteral("Text74"), {2000, row(12), 400, kFieldHeight}, 2);
        VizDijOsszeg =
            edit(f, QStringLiteral("VizDijOsszeg"), {2420, row(12), 500, kFieldHeight}, 4, QStringLiteral("0"));
        f.label(QString(), QStringLiteral(" Ft /"), {2940, row(12), 350, kFieldHeight})->hide();
        Text75 = edit(f, QStringLiteral("Text75"), {3300, row(12), 400, kFieldHeight}, 2);
        caption(12, "Térítés vagy mentesség jogcíme:")->hide();
        Text72 = edit(f, QStringLiteral("Text72"), {3800, row(12), 400, kFieldHeight}, 2, QStringLiteral("0"));
        for (QWidget *hidden : {static_cast<QWidget *>(Text74), static_cast<QWidget *>(VizDijOsszeg),
                                static_cast<QWidget *>(Text75), static_cast<QWidget *>(Text72)})
            hidden->hide();
        caption(12, "BNO:", 800);
        // The diagnosis names take the width up to the frame's edge.
        TextField **codes[] = {&Text31, &Text32, &Text33, &Text34, &Text35};
        Panel **names[] = {&SSPanel36, &SSPanel39, &SSPanel57, &SSPanel58, &SSPanel59};
        const char *nameOfPanel[] = {"SSPanel36", "SSPanel39", "SSPanel57", "SSPanel58", "SSPanel59"};
        // For i = 0, field Text31 and panel SSPanel36 go to row 12. For i = 4, Text35 goes to row
        // 16, 240 + 4320 = 4560 twips, which still fits in the frame's 5100.
        for (int i = 0; i < kDiagnosisFields; ++i) {
            f.label(QString(), QStringLiteral("%1:").arg(i + 1), {870, row(12 + i), 250, kFieldHeight});
            *codes[i] = edit(f, QStringLiteral("Text%1").arg(31 + i), {1120, row(12 + i), 700, kFieldHeight}, 5);
            *names[i] =
                panel(f, QString::fromLatin1(nameOfPanel[i]), QString(), {1860, row(12 + i), 2700, kFieldHeight});
        }
    }

    // --- interventions ---
    Frame4 = b.frame(QStringLiteral("Frame4"), u("Egészségügyi beavatkozások:"), {180, 4590, 6450, 3050});
    {
        const FormBuilder f = b.in(Frame4);
        f.label(QString(), u("Kód:"), {60, 270, 400, kFieldHeight});
        Text36 = edit(f, QStringLiteral("Text36"), {420, 270, 650, kFieldHeight}, 5);
        // The picked intervention's name: two lines where the line is short.
        SSPanel96 = panel(f, QStringLiteral("SSPanel96"), QString(), {1110, 200, 2100, 400});
        SSPanel96->setWordWrap(true);
        f.label(QString(), u("Mennyiség:"), {3260, 270, 950, kFieldHeight});
        Text37 = edit(f, QStringLiteral("Text37"), {4220, 270, 350, kFieldHeight}, 2, QStringLiteral("1"));
        f.label(QString(), u("Jelleg:"), {4620, 270, 500, kFieldHeight});
        BeavJelleg = edit(f, QStringLiteral("BeavJelleg"), {5130, 270, 300, kFieldHeight}, 1, QStringLiteral("A"),
                          Qt::AlignCenter);
        SSCommand5 = f.button<Button>(QStringLiteral("SSCommand5"), QStringLiteral("Felvesz"), {5500, 230, 850, 330});
        // A read-only grid of whole rows; the first column holds the identifier, the other three
        // hold what was entered.
        DBGrid1 = f.make<QTableWidget>(QStringLiteral("DBGrid1"), {60, 640, 5900, 1950});
        DBGrid1->setColumnCount(4);
        DBGrid1->setHorizontalHeaderLabels(
            {QStringLiteral("AZONOSITO"), u("Kód"), u("Mennyiség"), QStringLiteral("Jelleg")});
        DBGrid1->setToolTip(u("Végzett egészségügyi beavatkozások"));
        DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
        DBGrid1->setFocusPolicy(Qt::ClickFocus);
        // The grid's rows are 240 twips tall, a little less than a field.
        DBGrid1->verticalHeader()->setDefaultSectionSize(lum::screen::twipsToPixelsY(240));
        DBGrid1->horizontalHeader()->setStretchLastSection(true);
        // The delete button never takes the focus. A click therefore leaves the current field
        // focused, and no leave rule runs because of the click.
        SSCommand6 = f.button<Button>(QStringLiteral("SSCommand6"), QStringLiteral("X"), {6000, 640, 380, 380});
        SSCommand6->setToolTip(u("Törlés az euszolg-ból"));
        SSCommand6->setFocusPolicy(Qt::NoFocus);
        beavnev = panel(f, QStringLiteral("beavnev"), QString(), {60, 2650, 5900, 300});
    }

    // --- user fields ---
    QLabel **userLabels[] = {&Label4, &Label5, &Label6, &Label7, &Label8};
    TextField **userFields[] = {&Text65, &Text66, &Text67, &Text68, &Text69};
    for (int i = 0; i < kUserFields; ++i) {
        // The user rows are 296 twips apart: the fifth starts at 6135 + 1184 = 7319, above the key
        // panels at 7740.
        const int top = 6135 + 296 * i;
        *userLabels[i] = b.label(QStringLiteral("Label%1").arg(4 + i), QString(), {6750, top, 950, kFieldHeight});
        *userFields[i] = edit(b, QStringLiteral("Text%1").arg(65 + i), {7710, top, 1400, kFieldHeight}, 0);
    }

    // --- side buttons ---
    // Two columns; the sick-pay button, whose caption is the longest, takes a
    // row of its own, so that no caption has to break.
    constexpr int kSideLeft = 9210, kSideRight = 10320, kSideWidth = 1080, kSideRightWidth = 1070;
    constexpr int kSideHeight = 400, kSideStep = 440, kSideTop = 6000;
    SSCommand3 = b.button<Button>(QStringLiteral("SSCommand3"), u("EU adatlap..."),
                                  {kSideLeft, kSideTop, kSideWidth, kSideHeight});
    SSCommand3->hide();
    ElszNyilButton = b.button<Button>(QStringLiteral("ElszNyilButton"), u("Elsz. biz."),
                                      {kSideRight, kSideTop, kSideRightWidth, kSideHeight});
    OsszElszNyilButton = b.button<Button>(QStringLiteral("OsszElszNyilButton"), u("Össz.elsz."),
                                          {kSideLeft, kSideTop + kSideStep, kSideWidth, kSideHeight});
    SSCommand1 = b.button<Button>(QStringLiteral("SSCommand1"), u("Recept (fejelés)..."),
                                  {kSideRight, kSideTop + kSideStep, kSideRightWidth, kSideHeight});
    tappenz_command =
        b.button<Button>(QStringLiteral("tappenz_command"), u("Táppénzes adatok..."),
                         {kSideLeft, kSideTop + 2 * kSideStep, kSideRight + kSideRightWidth - kSideLeft, kSideHeight});
    tappenz_command->hide();
    VizDijNyomtat =
        b.button<Button>(QStringLiteral("VizDijNyomtat"), u("Vizitdíj számla"),
                         {kSideLeft, kSideTop + 3 * kSideStep, kSideRight + kSideRightWidth - kSideLeft, 300});
    VizDijNyomtat->hide();

    // --- key panels ---
    const std::tuple<Panel **, const char *, const char *> keyPanels[] = {
        {&SSPanel40, "SSPanel40", "<F1> Segítség"},     {&SSPanel43, "SSPanel43", "<Ctrl-F>Funkc. bill."},
        {&SSPanel41, "SSPanel41", "<Ctrl-E> Egyéb"},    {&SSPanel42, "SSPanel42", "<Ctrl-N> Jegyzet"},
        {&SSPanel38, "SSPanel38", "<Ctrl-K> Kórtört."}, {&SSPanel44, "SSPanel44", "<Ctrl-W> Tárol"},
        {&SSPanel45, "SSPanel45", "<Ctrl-X> Kilép"},
    };
    // The panels are 1560 twips wide, one every 1600, with 40 twips between them. The seventh ends
    // at 90 + 9600 + 1560 = 11250, inside the 11535-twip window.
    int keyLeft = 90;
    for (const auto &[member, name, caption] : keyPanels) {
        Panel *kp = panel(b, QString::fromLatin1(name), u(caption), {keyLeft, 7740, 1560, 375});
        keyLeft += 1600;
        kp->setFrameShadow(QFrame::Raised);
        QFont kf = kp->font();
        kf.setPointSizeF(7);
        kp->setFont(kf);
        kp->setAlignment(Qt::AlignCenter);
        kp->setAutoFillBackground(true);
        QPalette kpPal = kp->palette();
        kpPal.setColor(QPalette::Window, QColor(0, 0, 128));
        kpPal.setColor(QPalette::WindowText, Qt::white);
        ui::setSharedPalette(kp, kpPal);
        *member = kp;
        // setKeyPanelColours repaints the panels listed here.
        m_keyPanels << kp;
    }

    // --- hidden holders ---
    tranzkod = b.label(QStringLiteral("tranzkod"), QString(), {-2000, -2000, 1000, kFieldHeight});
    tranzkod->hide();
    Text77 = edit(b, QStringLiteral("Text77"), {-2000, -2000, 1000, kFieldHeight}, 0);
    Text77->hide();
    Label2 = b.label(QStringLiteral("Label2"), QString(), {0, 0, 300, kFieldHeight});
    Label2->hide();
    m_altEng = b.check(QStringLiteral("Alt_eng"), u("Általános engedélyező"), {-2000, -2000, 2000, kFieldHeight});
    m_altEng->hide();

    // --- pop-up frames (placed on activation) ---
    SSFrame2 = b.frame(QStringLiteral("SSFrame2"), u("[ Egyéb adatok ]"), {180, 630, 6300, 3300});
    {
        const FormBuilder f = b.in(SSFrame2);
        // One row for each entry: the caption, the object name of a centred field starting at "0",
        // and the field's typing limit.
        const std::tuple<TextField **, const char *, const char *, int> egyeb[] = {
            {&Text18, "Text18", "Laborvizsgálat kérés:", 1},
            {&Text23, "Text23", "Képalkotó vizsgálat kérés:", 1},
            {&Text24, "Text24", "CT, MR, PET vizsgálat kérés:", 1},
            {&Text25, "Text25", "Keresőképesség elbírálása:", 1},
            {&Text26, "Text26", "Fiziotherápiás vizsgálat kérés:", 1},
            {&Text27, "Text27", "Útiköltség-térítés igény:", 1},
            {&Text28, "Text28", "Felírt vények száma:", 2},
            {&Text29, "Text29", "Felírt gyógy. segédeszköz-vények száma:", 0},
            {&Text30, "Text30", "Felírt gyógyfürdő-vények száma:", 2},
        };
        int top = 330;
        for (const auto &[member, name, caption, limit] : egyeb) {
            f.label(QString(), u(caption), {120, top, 3300, kFieldHeight});
            *member = edit(f, QString::fromLatin1(name), {3500, top, 600, kFieldHeight}, limit, QStringLiteral("0"),
                           Qt::AlignCenter);
            // Nine rows 300 twips apart from 330: the last sits at 2730, inside the frame's 3300.
            top += 300;
        }
        Command8 = f.button<Button>(QStringLiteral("Command8"), QStringLiteral("X"), {5850, 120, 330, kFieldHeight});
    }
    SSFrame2->hide();

    SSFrame3 = b.frame(QStringLiteral("SSFrame3"), QString(), {180, 630, 11100, 7000});
    {
        const FormBuilder f = b.in(SSFrame3);
        SSPanel35 = panel(f, QStringLiteral("SSPanel35"), QString(), {90, 60, 10500, 330});
        SSPanel35->setAlignment(Qt::AlignCenter);
        // Label3 is a hidden child of the title panel, placed relative to that panel rather than
        // to the frame.
        Label3 = b.in(SSPanel35).label(QStringLiteral("Label3"), QString(), {0, 0, 300, kFieldHeight});
        Label3->hide();
        Command2 = f.button<Button>(QStringLiteral("Command2"), QStringLiteral("X"), {10650, 80, 330, 290});
        List7 = f.make<QListView>(QStringLiteral("List7"), {90, 450, 10875, 6465});
        List7->setUniformItemSizes(true); // a list of any length opens without laying out its rows
    }
    SSFrame3->hide();

    SSFrame6 = b.frame(QStringLiteral("SSFrame6"), u("  Keresőképtelen állományba vétel"), {185, 550, 11100, 5000});
    {
        const FormBuilder f = b.in(SSFrame6);
        // The rows are 300 twips apart, starting at 360. The patient loop starts at row 2, so its
        // seven panels take rows 2 to 8, up to 2760 twips.
        const auto row = [](int i) { return 360 + 300 * i; };
        SSPanel61 = panel(f, QStringLiteral("SSPanel61"), QString(), {8800, 60, 1750, kFieldHeight});
        // The case's identifier and unit along the top, the patient on the left;
        // a parent's name and TAJ (the case of a child) beside the patient's.
        f.label(QString(), u("Azonosító:"), {120, row(0), 1000, kFieldHeight});
        SSPanel63 = panel(f, QStringLiteral("SSPanel63"), QString(), {1150, row(0), 1500, kFieldHeight});
        f.label(QString(), u("Szakrendelő:"), {2850, row(0), 1000, kFieldHeight});
        SSPanel65 = panel(f, QStringLiteral("SSPanel65"), QString(), {3900, row(0), 1450, kFieldHeight});
        const std::tuple<Panel **, const char *, const char *, int> patient[] = {
            {&SSPanel87, "SSPanel87", "Neve:", 2000},
            {&SSPanel88, "SSPanel88", "Születési ideje:", 3450},
            {&SSPanel89, "SSPanel89", "Lakcíme:", 3450},
            {&SSPanel93, "SSPanel93", "TAJ száma:", 2000},
            {&SSPanel90, "SSPanel90", "Fődiagnózis(BNO):", 3450},
            {&SSPanel91, "SSPanel91", "Beteg életkora:", 3450},
            {&SSPanel92, "SSPanel92", "Beteg neme:", 3450},
        };
        int i = 2;
        for (const auto &[member, name, caption, width] : patient) {
            f.label(QString(), u(caption), {120, row(i), 1700, kFieldHeight});
            *member = panel(f, QString::fromLatin1(name), QString(), {1900, row(i), width, kFieldHeight});
            ++i;
        }
        // Hidden fields placed beside the name row and the age row, as the comment above
        // describes.
        Text46 = edit(f, QStringLiteral("Text46"), {3950, row(2), 1400, kFieldHeight}, 30);
        Text46->hide();
        Text47 = edit(f, QStringLiteral("Text47"), {3950, row(5), 1100, kFieldHeight}, 9);
        Text47->hide();
        f.label(QString(), u("Gyermek TAJ száma:"), {120, row(10), 1700, kFieldHeight});
        Text42 = edit(f, QStringLiteral("Text42"), {1900, row(10), 1100, kFieldHeight}, 9);
        Text42->hide();
        Text42->setEnabled(false); // the sheet's TAJ, which the save puts there

        constexpr int kRightLabel = 5600, kRightField = 7650, kRightLabelWidth = 2000;
        const auto caption = [&](const char *text, int top) {
            return f.label(QString(), u(text), {kRightLabel, top, kRightLabelWidth, kFieldHeight});
        };
        caption("Táppénzes naplósorszám:", row(0));
        Text38 =
            edit(f, QStringLiteral("Text38"), {kRightField, row(0), 1100, kFieldHeight}, 0, QString(), Qt::AlignRight);
        QFont groupFont = font();
        groupFont.setBold(true);
        // The heading sits 60 twips below row 1 (660 + 60 = 720); every field below it carries the
        // same 60-twip shift.
        const int opening = row(1) + 60;
        f.label(QString(), u("Keresőképtelen állományba vétel"), {kRightLabel, opening, 4000, kFieldHeight})
            ->setFont(groupFont);
        // One label of two lines beside the start mode and the kind below it.
        // Its lines keep the distance of the fields' rows.
        f.label(QString(),
                QStringLiteral("<div style=\"line-height:%1px\">%2<br>%3</div>")
                    .arg(lum::screen::twipsToPixelsY(row(3) - row(2)))
                    .arg(u("Felv. mód:"), u("Tp. jell:")),
                // a fixed line height puts the text at the foot of its line:
                // the label starts that much higher
                {kRightLabel, row(2) - 40, kRightLabelWidth, row(3) - row(2) + kFieldHeight + 100},
                Qt::AlignLeft | Qt::AlignTop);
        Text40 = edit(f, QStringLiteral("Text40"), {kRightField, row(2) + 60, 350, kFieldHeight}, 1);
        Text41 = edit(f, QStringLiteral("Text41"), {kRightField, row(3) + 60, 350, kFieldHeight}, 1);
        caption("Kezdet:", row(4) + 60);
        MaskEdBox5 = f.masked<MaskField>(QStringLiteral("MaskEdBox5"), QStringLiteral("####.##.##."),
                                         {kRightField, row(4) + 60, 1300, kFieldHeight});
        caption("Orvos pecsétsz.:", row(5) + 60);
        // Both stamp fields take at most kStampNumberLength characters.
        Text43 = edit(f, QStringLiteral("Text43"), {kRightField, row(5) + 60, 1100, kFieldHeight}, kStampNumberLength);
        caption("Előző naplósz.:", row(6) + 60);
        Text44 = edit(f, QStringLiteral("Text44"), {kRightField, row(6) + 60, 1100, kFieldHeight}, 0, QString(),
                      Qt::AlignRight);
        f.label(QString(), u("Keresőképtelen állományból kiír"), {kRightLabel, row(7) + 120, 4000, kFieldHeight})
            ->setFont(groupFont);
        caption("K.k. áll. vége:", row(8) + 120);
        MaskEdBox6 = f.masked<MaskField>(QStringLiteral("MaskEdBox6"), QStringLiteral("####.##.##."),
                                         {kRightField, row(8) + 120, 1300, kFieldHeight});
        caption("Megszüntetés módja:", row(9) + 120);
        Text39 = edit(f, QStringLiteral("Text39"), {kRightField, row(9) + 120, 350, kFieldHeight}, 1);
        caption("Orvos pecsétszáma:", row(10) + 120);
        Text45 =
            edit(f, QStringLiteral("Text45"), {kRightField, row(10) + 120, 1100, kFieldHeight}, kStampNumberLength);
        SSPanel62_1 =
            f.label(QStringLiteral("SSPanel62_1"), u("Javítás:"), {kRightLabel, row(11) + 120, 900, kFieldHeight});
        Text50 = edit(f, QStringLiteral("Text50"), {6550, row(11) + 120, 350, kFieldHeight}, 1, QStringLiteral("0"),
                      Qt::AlignCenter);
        SSPanel62_2 = f.label(QStringLiteral("SSPanel62_2"), u("Törlés:"), {7100, row(11) + 120, 800, kFieldHeight});
        Text51 = edit(f, QStringLiteral("Text51"), {7950, row(11) + 120, 350, kFieldHeight}, 1, QStringLiteral("0"),
                      Qt::AlignCenter);
        for (QWidget *w : {static_cast<QWidget *>(SSPanel62_1), static_cast<QWidget *>(Text50),
                           static_cast<QWidget *>(SSPanel62_2), static_cast<QWidget *>(Text51)})
            w->hide();
        Check1 = f.check(QStringLiteral("Check1"), u("Lezárás most"), {120, row(13), 2000, kFieldHeight});
        Check1->setEnabled(false); // nothing stores it
        // Command6 and SSCommand2 sit 40 twips above row 13 and are 360 tall, so they line up
        // around the check box's row.
        Command6 = f.button<Button>(QStringLiteral("Command6"), u("Tárol"), {kRightField, row(13) - 40, 1100, 360});
        SSCommand2 = f.button<Button>(QStringLiteral("SSCommand2"), u("Mégse"), {8850, row(13) - 40, 1100, 360});
        Command4 = f.button<Button>(QStringLiteral("Command4"), QStringLiteral("X"), {10650, 60, 330, kFieldHeight});
    }
    SSFrame6->hide();

    SSFrame7 = b.frame(QStringLiteral("SSFrame7"), QString(), {180, 630, 6300, 3000});
    {
        const FormBuilder f = b.in(SSFrame7);
        SSPanel_note = panel(f, QStringLiteral("SSPanel_note"), u(" Megjegyzés"), {90, 60, 5700, 300});
        Text49 = f.make<NoteField>(QStringLiteral("Text49"), {120, 420, 6060, 2450});
        Text49->setTabChangesFocus(true);
        Text49->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Command5 = f.button<Button>(QStringLiteral("Command5"), QStringLiteral("X"), {5850, 60, 330, 300});
    }
    SSFrame7->hide();

    MonthView1 = b.make<QCalendarWidget>(QStringLiteral("MonthView1"), {1830, 4170, kCalendarWidth, kCalendarHeight});
    // The calendar starts hidden; the date buttons are created beside the date fields in the
    // blocks above.
    lumadui::hungarianCalendar(MonthView1);
    MonthView1->hide();

    // The pop-up frames and the calendar lie over the fields.
    for (QWidget *popup :
         {static_cast<QWidget *>(SSFrame2), static_cast<QWidget *>(SSFrame3), static_cast<QWidget *>(SSFrame6),
          static_cast<QWidget *>(SSFrame7), static_cast<QWidget *>(MonthView1)}) {
        popup->setAutoFillBackground(true);
        popup->raise();
    }

    // Text fields: silver with dark-red text from the start.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (isField(e))
            setLook(e, false);
    QPalette notePal = Text49->palette();
    notePal.setColor(QPalette::Base, Qt::white);
    ui::setSharedPalette(Text49, notePal);
}

// Fills the five user rows from the EGYEBPAR parameters. A failed read falls back to a
// value-initialised OtherParams. Without a row m_ambErt is empty, and every label and field whose
// row is missing or not shown is hidden.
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
    QLabel *const userLabels[] = {Label4, Label5, Label6, Label7, Label8};
    QLineEdit *const userFields[] = {Text65, Text66, Text67, Text68, Text69};
    for (int i = 0; i < 5; ++i) {
        QLabel *label = userLabels[i];
        QLineEdit *field = userFields[i];
        const auto &f = params.fields[std::size_t(i)];
        if (params.hasRow && f.shown) {
            label->setText(f.name);
            // A positive length replaces the typing limit; a zero or negative one keeps the limit
            // given at build time.
            if (f.length > 0)
                lum::ui::setTypingLimit(field, f.length);
        } else {
            label->hide();
            field->hide();
        }
    }
    // m_loaded is set only after every user row is decided.
    m_loaded = true;
}

QString lumad::text(const QWidget *control)
{
    return lum::ui::fieldText(control);
}

// Writes a value by widget type. The masked edit is tested first, so a masked field always goes
// through its mask even if it is also a line edit. An empty date, blank text or ":" (an empty
// time) clears the mask's text instead of being typed into it.
void lumad::setText(QWidget *w, const QString &value)
{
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
        // A value written by the program is shown whole; the limit is for typing.
        lum::ui::setTextWhole(e, value);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        // The tooltip is set only on a Panel without word wrap, and only when the text is wider
        // than the panel's contents rectangle; otherwise it is cleared, so an old long name leaves
        // no stale tooltip behind.
        l->setText(value);
        // A name panel cut short by its width still tells the whole name.
        if (dynamic_cast<Panel *>(l) && !l->wordWrap())
            l->setToolTip(l->fontMetrics().horizontalAdvance(value) > l->contentsRect().width() ? value : QString());
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        // The note is rewritten only when it differs, because setPlainText resets the caret and
        // the undo history.
        if (p->toPlainText() != value)
            p->setPlainText(value);
    }
}

// The numbers start at 1: diagnosisField(1) is Text31 and diagnosisField(5) is Text35, and 0, 6 or
// any other number gives nullptr.
QLineEdit *lumad::diagnosisField(int n) const
{
    QLineEdit *const fields[] = {Text31, Text32, Text33, Text34, Text35};
    return n >= 1 && n <= kDiagnosisFields ? fields[n - 1] : nullptr;
}

QLabel *lumad::diagnosisName(int n) const
{
    QLabel *const names[] = {SSPanel36, SSPanel39, SSPanel57, SSPanel58, SSPanel59};
    return n >= 1 && n <= kDiagnosisFields ? names[n - 1] : nullptr;
}

// Returns 1 to 5 for a diagnosis code field and 0 for any other control, including nullptr.
int lumad::diagnosisNumber(const QWidget *control) const
{
    for (int n = 1; n <= kDiagnosisFields; ++n)
        if (control && control == diagnosisField(n))
            return n;
    return 0;
}

// The flag lives in a hidden check box, so it is per window and starts unchecked.
bool lumad::Alt_eng() const
{
    return m_altEng->isChecked();
}

void lumad::setAlt_eng(bool on)
{
    m_altEng->setChecked(on);
}

// These static accessors return the program-wide copies from the most recent activation, whichever
// sheet window made it.
QString lumad::ZudakLogin()
{
    return settingCopies().zudakLogin;
}
QString lumad::ZudakJelszo()
{
    return settingCopies().zudakJelszo;
}
QString lumad::ElszNyilMeret()
{
    return settingCopies().elszNyilMeret;
}
int lumad::AkvoSzinkBe()
{
    return settingCopies().akvoSzinkBe;
}
QString lumad::AkvoUtvonal()
{
    return settingCopies().akvoUtvonal;
}

// Runs on every activation, not only the first. It reads the settings again, so a setting changed
// meanwhile takes effect at the next activation. It also writes today's date into the sick-pay
// header, puts the pop-up frames back in place and chooses the focus.
void lumad::Form_Activate()
{
    // 1. Settings, each cut to the 39 characters of the original's buffer and
    //    ended at its first NUL (the value went through the scratch field Text77).
    const auto setting = [this](const char *section, const char *key) {
        // A read that throws counts as an empty value. For example, a 50-character value keeps its
        // first 39 characters, and a value with a NUL at position 2 keeps only its first two
        // characters.
        QString v;
        try {
            v = lum::settings::readValue(QString::fromLatin1(section), QString::fromLatin1(key));
        } catch (...) {
            v.clear();
        }
        v = v.left(kSettingBufferLength);
        const int nul = int(v.indexOf(QChar(0)));
        if (nul >= 0)
            v = v.left(nul);
        // The value is returned as the scratch field holds it, so it is whatever text the field
        // takes and shows.
        Text77->setText(v);
        return Text77->text();
    };
    SettingCopies &copies = settingCopies();
    copies.zudakLogin = setting("ZUDAK", "Login");
    try {
        // The password is read with its own call and is not passed through the 39-character cut; a
        // failure leaves it empty.
        copies.zudakJelszo = lum::settings::readSecretValue(QStringLiteral("ZUDAK"), QStringLiteral("Password"));
    } catch (...) {
        copies.zudakJelszo.clear();
    }
    m_alapBeavJelleg = setting("ADATLAP_DEF", "BEAV_TIP");
    setText(BeavJelleg, m_alapBeavJelleg);
    {
        bool ok = false;
        // m_ftEl changes only when FT_EL parses as a whole number. An empty or non-numeric value
        // keeps the previous value.
        const int v = setting("ADATLAP_DEF", "FT_EL").trimmed().toInt(&ok);
        if (ok)
            m_ftEl = v;
    }
    copies.elszNyilMeret = setting("ELSZNYILNYOM", "MERET");
    {
        const QString v = setting("AKVO", "SZINK");
        // A blank SZINK turns synchronisation off (0). A non-numeric one leaves the previous
        // value, which may be from an earlier activation.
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
    setText(SSPanel61, lum::dates::toText(lum::clock::today()) + QLatin1Char(' '));

    // 3. The pop-up frames.
    lum::screen::setGeometryTwips(SSFrame2, 180, 630, 6300, 3300);
    lum::screen::setGeometryTwips(SSFrame3, 180, 630, 11100, 7000);
    lum::screen::setGeometryTwips(SSFrame6, 185, 550, 11100, 5000);
    lum::screen::setGeometryTwips(SSFrame7, 180, 630, 6300, 3000);

    // 4. The focus by FokuszVissza: a diagnosis (1 to 5), the citizenship
    // (6) or the intervention code (7) after a pick, else the unit.
    QWidget *target = Text11;
    QWidget *const diagnoses[] = {Text31, Text32, Text33, Text34, Text35};
    // m_fokuszVissza from 1 to 5 picks Text31 to Text35, 6 picks Text8 and 7 picks Text36. Any
    // other value, including the 0 set by closeEvent, focuses the unit code Text11.
    if (m_fokuszVissza >= 1 && m_fokuszVissza <= kDiagnosisFields)
        target = diagnoses[m_fokuszVissza - 1];
    else if (m_fokuszVissza == 6)
        target = Text8;
    else if (m_fokuszVissza == 7)
        target = Text36;
    giveFocus(target);
}

void lumad::changeEvent(QEvent *event)
{
    // The base handler runs first; then an activation of this window reruns Form_Activate.
    QWidget::changeEvent(event);
    // Shown (whatever was active before: the next sheet opens right after the
    // save's question), or back from another window of the program that
    // covered it; a message box's rule sets the focus itself.
    if (lum::ui::isActivation(this, event))
        Form_Activate();
}

// The order of the steps matters. Windows opened for the sheet close first. m_closing is set
// before anything else moves the focus, so focusOut and its queued rules skip every field. The
// instance is cleared next, then unstored new lines are discarded, and only then are the main
// window re-enabled and closed emitted.
void lumad::closeEvent(QCloseEvent *event)
{
    // The window system's close (the close box, Alt+F4) is refused while a
    // window opened for the sheet holds this window disabled: the child-window
    // protocol refuses it before it comes here (shell/childwindows.h).
    // Nothing opened for this sheet outlives it: a sheet loaded in its place
    // closes it while its prescription or statement list may still be open.
    lum::shell::closeWindowsOpenedFor(this);
    // The next activation of a window focuses the unit code field rather than a previous pick's
    // field.
    m_fokuszVissza = 0;
    m_closing = true;
    if (g_instance == this)
        g_instance = nullptr;
    // A new sheet left without being stored takes its intervention lines with
    // it, so that they cannot attach to the next sheet of the same identifier.
    if (!m_stored && text(SSPanel55).trimmed() != kJavitas) {
        // A failure while discarding the lines is swallowed, so the window still closes and
        // re-enables the main window.
        try {
            Beavatkozasok_Elvet(text(SSPanel54));
        } catch (const std::exception &) {
        }
    }
    // The main window is re-enabled only if setMainWindow was called; without it only the shell's
    // release runs.
    lum::shell::releaseMainWindow(this);
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    emit closed();
    QWidget::closeEvent(event);
}

// Moving over the window's own background clears every key panel's highlight.
void lumad::mouseMoveEvent(QMouseEvent *event)
{
    setKeyPanelColours(nullptr);
    QWidget::mouseMoveEvent(event);
}

// The hovered key panel gets pale red text and all the others get white; nullptr makes all of them
// white.
void lumad::setKeyPanelColours(QLabel *hovered)
{
    for (QLabel *p : std::as_const(m_keyPanels)) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::WindowText, p == hovered ? QColor(255, 192, 192) : QColor(Qt::white));
        ui::setSharedPalette(p, pal);
    }
}

// Sets the field's look for focus or no focus. The note Text49 switches its background between
// pale yellow and white and keeps its text colour. Every other field is white with bright red text
// when focused and silver with dark red text otherwise. Text51 and Text33 are the exceptions
// described below.
void lumad::setLook(QWidget *field, bool focused)
{
    if (field == Text49) {
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, focused ? QColor(255, 255, 192) : QColor(Qt::white));
        ui::setSharedPalette(field, pal);
        return;
    }
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, focused ? QColor(Qt::white) : kSilver);
    // The deletion marker of the sick-pay case keeps its text colour on focus
    // (dark red after a change, see the frame's field rules).
    if (focused && field == Text51) {
        // Only the background changes here; the text colour set earlier by the frame's rules
        // stays.
        ui::setSharedPalette(field, pal);
        return;
    }
    QColor textColour = focused ? kFocusText : kLeaveText;
    // The third diagnosis keeps the darker red also while it has the focus.
    if (focused && field == Text33)
        textColour = kLeaveText;
    pal.setColor(QPalette::Text, textColour);
    ui::setSharedPalette(field, pal);
}

// Only text fields, masked fields and the note of this window count as fields, so focus handling
// ignores buttons, the grid and the widgets of other windows.
bool lumad::isField(const QWidget *control) const
{
    return control
           && (dynamic_cast<const TextField *>(control) || dynamic_cast<const MaskField *>(control)
               || control == Text49)
           && control->window() == this;
}

QWidget *lumad::focusedControl() const
{
    QWidget *f = focusWidget();
    return isField(f) ? f : nullptr;
}

// Returns the focused field's object name, or the empty text when the focus is on something that
// is not a field.
QString lumad::focusedField() const
{
    const QWidget *f = focusedControl();
    return f ? f->objectName() : QString();
}

// These six fields keep the caret where it is on focus. Every other line edit selects its whole
// text, so typing replaces the value.
bool lumad::keepsCaret(const QWidget *field) const
{
    // Fields whose text is not selected when they take the focus.
    for (const QWidget *w : {static_cast<const QWidget *>(Text36), static_cast<const QWidget *>(Text37),
                             static_cast<const QWidget *>(BeavJelleg), static_cast<const QWidget *>(MaskEdBox5),
                             static_cast<const QWidget *>(MaskEdBox6), static_cast<const QWidget *>(Text51)})
        if (field == w)
            return true;
    return false;
}

// When the window comes back to the front or a pop-up closes, only the focused look is applied.
// Nothing is selected and m_listaNyitva is not reset, because the user did not enter the field.
void lumad::focusIn(QWidget *field, Qt::FocusReason reason)
{
    // The window coming back to the front is no field event.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        setLook(field, true);
        return;
    }
    setLook(field, true);
    if (auto *e = qobject_cast<QLineEdit *>(field)) {
        if (!keepsCaret(field))
            e->selectAll();
    }
    if (field == Text11)
        m_listaNyitva = 0;
}

// Leaving a field runs its leave rule later, queued on the event loop, so that Qt finishes moving
// the focus first and the next field has already selected its text. The QPointers stop the rule
// from running if the window or the field was deleted meanwhile.
void lumad::focusOut(QWidget *field, Qt::FocusReason reason)
{
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    setLook(field, false);
    if (m_closing)
        return; // fields lose the focus because the window closes
    if (m_refocusing)
        return; // the focus goes back to a field whose value was refused
    // A window that is only disabled (a companion window opens over it) moves
    // no field: the field is not left, and its rule runs when the user leaves
    // it later.
    if (!isEnabled())
        return;
    QPointer<lumad> self(this);
    QPointer<QWidget> left(field);
    QMetaObject::invokeMethod(
        this,
        [self, left] {
            if (!self || !left || self->m_closing || !self->isEnabled())
                return;
            // The focus went to another window (opened by an action meanwhile).
            QWidget *now = QApplication::focusWidget();
            // The rule is skipped when the focus ended up in another window, for example a dialog
            // opened by an action. The field then keeps its value without the rule being run for
            // this leave.
            if (now && now->window() != self.data())
                return;
            // The field the user moved to selected its text on taking the
            // focus; a proposal the rule writes into it (the unit's doctor,
            // the postcode's town) replaces that text and with it the
            // selection. The field is selected again, so that what the user
            // types next replaces the proposal instead of being added to it.
            QPointer<QLineEdit> next = qobject_cast<QLineEdit *>(self->focusedControl());
            // The selection is recorded before the rule runs. It is restored only if the rule took
            // it away while the focus stayed on the same field, so a field the rule moved on from
            // is left alone.
            const bool wasSelected = next && next != left && !self->keepsCaret(next) && wholeTextSelected(next);
            self->runLeaveRule(left);
            if (self && next && wasSelected && self->focusedControl() == next && !wholeTextSelected(next))
                next->selectAll();
        },
        Qt::QueuedConnection);
}

// Counts the characters shown rather than the text. For example, a masked date showing 11
// characters with a selection from 0 of length 11 counts as fully selected, but a bare caret at 3
// does not. An empty field always counts as selected.
bool lumad::wholeTextSelected(const QLineEdit *field)
{
    // By places shown: a masked field's text leaves out its empty places.
    const auto shown = field->displayText().size();
    return shown == 0 || (field->selectionStart() == 0 && field->selectionLength() == shown);
}

void lumad::giveFocus(QWidget *field)
{
    moveFocus(field, false);
}

void lumad::refocus(QWidget *field)
{
    moveFocus(field, true);
}

// A null or disabled target is ignored. On a refusal, m_refocusing is set before the focus moves,
// so the focus-out of the field that had taken the focus meanwhile returns early and runs no rule.
// The flag is cleared at the end, after the focus has moved.
void lumad::moveFocus(QWidget *target, bool refusal)
{
    if (!target || !target->isEnabled())
        return;
    // The window's own focus child: while a message box is up the
    // application's focus widget is in the box.
    QWidget *current = focusWidget();
    // Back to a refused field: the field that took the focus meanwhile gives
    // it up without running its own leave rule.
    if (refusal)
        m_refocusing = target;
    // The field giving up the focus gets its unfocused look here, as focusOut would skip it during
    // a refusal.
    if (current && current != target && current->window() == this
        && (qobject_cast<QLineEdit *>(current) || current == Text49))
        setLook(current, false);
    if (refusal) {
        // The refused text is selected whole, also in the fields that keep
        // their caret otherwise, so that the correction replaces it.
        ui::returnFocusTo(target);
    } else {
        // An ordinary move selects the whole text unless the target keeps its caret, the same as
        // focusIn.
        target->setFocus(Qt::OtherFocusReason);
        if (auto *e = qobject_cast<QLineEdit *>(target); e && !keepsCaret(target))
            e->selectAll();
    }
    setLook(target, true);
    // Focusing the unit field by program also resets m_listaNyitva, the same as a focus taken by
    // the user.
    if (target == Text11)
        m_listaNyitva = 0;
    m_refocusing = nullptr;
}

void lumad::refuse(QWidget *field, const QString &message, const QString &title, int icon)
{
    // The message box is shown first, then the focus goes back, so the refused field takes the
    // focus only after the box is dismissed.
    ui::msgBox(message, ui::OkOnly | icon, title, this);
    refocus(field);
}

void lumad::moveTo(QWidget *w)
{
    // A control that is hidden, disabled or under a hidden ancestor is left alone. The look and
    // the selection come from the focus-in event that follows.
    if (!shown(w) || !w->isEnabled() || !w->isVisibleTo(this))
        return;
    w->setFocus(Qt::OtherFocusReason);
}

bool lumad::shown(const QWidget *control)
{
    // isHidden checks only the control's own flag, not its parents'; moveTo adds isVisibleTo for
    // those.
    return control && !control->isHidden();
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
    // Does nothing while no handler is set.
    if (newSheetHandler())
        newSheetHandler()();
}

// A free function that lets code outside the class call the handler that setStoreHandler stored.
lumad::StoreHandler &currentStoreHandler()
{
    return storeHandler();
}

} // namespace lum::sheet
