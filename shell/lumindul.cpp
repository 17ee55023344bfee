#include "shell/lumindul.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/singleinstance.h"
#include "shell/childwindows.h"
#include "shell/frmabout.h"
#include "shell/longrun.h"
#include "shell/openform.h"
#include "shell/openings.h"
#include "shell/programvalues.h"
#include "shell/startchecks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>
#include <utility>

namespace lum::shell {
namespace {

using lum::data::DbFile;

// Message-box style: buttons plus icon, as the message box numbers them.
constexpr int box(int buttons, int icon)
{
    return buttons | icon;
}

const QColor kWhite(255, 255, 255);
const QColor kLightGrey(224, 224, 224);

// The window's picture: the program's name over a colour gradient.
class Picture : public QWidget {
public:
    explicit Picture(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0.0, QColor(22, 74, 112));
        g.setColorAt(1.0, QColor(40, 140, 150));
        p.fillRect(rect(), g);
        p.setPen(QColor(255, 255, 255, 230));
        QFont big(QStringLiteral("Arial"));
        big.setPixelSize(qMax(24, height() / 9));
        big.setBold(true);
        p.setFont(big);
        const QRect top(0, height() / 8, width(), height() / 4);
        p.drawText(top, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Lumaren"));
        QFont small(QStringLiteral("Arial"));
        small.setPixelSize(qMax(12, height() / 30));
        p.setFont(small);
        p.drawText(QRect(0, top.bottom(), width(), height() / 10), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Járóbeteg program ") + kVersion);
    }
};

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace

lumindul::lumindul(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("lumindul"));
    registerShellWindows();
    setMainWindow(this);

    buildMenus();
    buildToolbar();
    buildClientArea();

    // Load steps 1 to 3; VerzioEllenorzesek (step 4) runs from runProgram().
    lum::screen::resizeTwips(this, 10580, 8655);
    lum::screen::centre(this);
    setWindowTitle(caption());
}

lumindul::~lumindul() = default;

QString lumindul::caption()
{
    return QStringLiteral("Lumaren Járóbeteg program ") + kVersion
           + QStringLiteral(" - járóbeteg-szakellátás adminisztrációja");
}

void lumindul::buildMenus()
{
    QList<QMenu *> open; // the menu of each level being filled
    const QList<MenuEntry> &tree = menuTree();
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const MenuEntry &e = tree.at(i);
        const bool hasChildren = i + 1 < tree.size() && tree.at(i + 1).level > e.level;
        while (open.size() >= e.level)
            open.removeLast();
        QAction *action = nullptr;
        if (hasChildren) {
            QMenu *menu = e.level == 1 ? menuBar()->addMenu(e.caption) : open.last()->addMenu(e.caption);
            menu->setObjectName(e.name);
            action = menu->menuAction();
            open.append(menu);
        } else {
            action = e.level == 1 ? menuBar()->addAction(e.caption) : open.last()->addAction(e.caption);
            const QString name = e.name;
            connect(action, &QAction::triggered, this, [this, name] { runItem(name); });
        }
        action->setObjectName(e.name);
        action->setEnabled(e.enabled);
        m_items.insert(e.name, action);
    }
}

void lumindul::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    const struct {
        QStyle::StandardPixmap icon;
        const char16_t *tip;
    } buttons[] = {
        {QStyle::SP_FileIcon, u"Új beteg felvétele"},
        {QStyle::SP_FileDialogDetailedView, u"Beteg módosítása"},
        {QStyle::SP_DriveFDIcon, u"Eredeti formátumú jelentés floppy előállítása"},
        {QStyle::SP_DialogSaveButton, u"Javított formátumú jelentés floppy előállítása"},
        {QStyle::SP_MessageBoxInformation, u"Névjegy"},
        {QStyle::SP_DialogCloseButton, u"Kilépés"},
    };
    int index = 1;
    for (const auto &b : buttons) {
        QAction *a = m_toolbar->addAction(style()->standardIcon(b.icon), QString());
        a->setToolTip(QString::fromUtf16(b.tip));
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        connect(a, &QAction::triggered, this, [this, index] { runToolbarButton(index); });
        ++index;
    }
    m_toolbar->setMouseTracking(true);
    m_toolbar->installEventFilter(this);
    for (QToolButton *b : m_toolbar->findChildren<QToolButton *>()) {
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
}

void lumindul::buildClientArea()
{
    lum::ui::FormBuilder b(this);
    Image1 = b.place(new Picture(this), QStringLiteral("Image1"), {});
    Image1->installEventFilter(this);
    setCentralWidget(Image1);

    const lum::ui::FormBuilder picture = b.in(Image1);
    auto hover = [&](const QString &name, const QString &text, int top) {
        QLabel *l = picture.label(name, text, {8640, top, 1620, 285});
        QFont f = lum::ui::formFont(QStringLiteral("Arial"), 10, true);
        f.setUnderline(true);
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        setTextColour(l, kWhite);
        return l;
    };
    Label1 = hover(QStringLiteral("Label1"), QStringLiteral("Verziókövetés"), 180);
    Label3 = hover(QStringLiteral("Label3"), QStringLiteral("Frissítés"), 480);

    Label2 = picture.label(QStringLiteral("Label2"), QStringLiteral(" ! Első indítás utáni figyelmeztetések:"),
                           {240, 4080, 9960, 285});
    Label2->setFont(lum::ui::formFont(QStringLiteral("Arial"), QFont().pointSizeF(), true));
    Label2->setAutoFillBackground(true);
    List1 = picture.make<QListWidget>(QStringLiteral("List1"), {240, 4365, 9960, 1815});
    List1->setFont(QFont(QStringLiteral("Arial")));
    // A warning longer than the list is wide is shown whole on more lines.
    List1->setWordWrap(true);
    List1->setTextElideMode(Qt::ElideNone);
    Label2->hide();
    List1->hide();

    auto clock = [&](const QString &name, const QString &mask, lum::ui::Twips at) {
        auto *m = picture.place(new lum::ui::MaskedEdit(mask, QLatin1Char(' ')), name, at);
        m->setReadOnly(true);
        m->setFocusPolicy(Qt::NoFocus);
        return m;
    };
    MaskEdBox5 = clock(QStringLiteral("MaskEdBox5"), QStringLiteral("####.##.##."), {7920, 6240, 1260, 315});
    MaskEdBox6 = clock(QStringLiteral("MaskEdBox6"), QStringLiteral("##:##:##"), {9240, 6240, 1020, 315});
}

QAction *lumindul::toolbarButton(int index) const
{
    const QList<QAction *> actions = m_toolbar->actions();
    return index >= 1 && index <= actions.size() ? actions.at(index - 1) : nullptr;
}

bool lumindul::VerzioEllenorzesek()
{
    switch (checks::databaseFormat()) {
    case checks::Format::Current:
    case checks::Format::Unreadable: return true;
    case checks::Format::BiztellMissing:
        lum::ui::msgBox(QStringLiteral("Nem található a Biztell.mdb állomány!"),
                        box(lum::ui::OkOnly, lum::ui::Critical), QString(), this);
        endProgram();
        return false;
    case checks::Format::NeedsConversion:
        lum::ui::msgBox(
            QStringLiteral("Az Ön adatbázis formátuma a 2.21-es verziónak nem felel meg, ezért konvertálásra "
                           "van szükség, mely kevesebb, mint 1 perc alatt lezajlik.\r\n"
                           "A konvertálás megkezdéséhez a Szerviz tevékenységek->Konvertálás->Vondara "
                           "2.21-re menüpontot kell elindítani!"),
            box(lum::ui::OkOnly, lum::ui::Exclamation), QString(), this);
        for (const char *name : {"adkez", "leval", "osszemasol"})
            m_items.value(QString::fromLatin1(name))->setEnabled(false);
        return true;
    }
    return true;
}

void lumindul::changeEvent(QEvent *event)
{
    // The activation checks run also when the user comes back from another
    // program, though not after one of the program's message boxes. A disabled
    // main window has a window of the program open over it.
    if (lum::ui::isActivation(this, event, lum::ui::ProgramReturn::Activation) && isEnabled() && !m_activating
        && !m_ended) {
        // The checks read the files the start-up step is working on: they
        // run once it is over.
        if (m_onScreenStep)
            m_activationWaits = true;
        else
            runActivation();
    }
    QMainWindow::changeEvent(event);
}

namespace {

// The text of the start-up step's small window while the step runs.
QPointer<QLabel> g_stepText;

// What the start-up step on the screen does, with a busy bar, shown over the
// main window once the step has lasted a moment.
class StepProgress : public QWidget {
public:
    StepProgress(QWidget *main, const QString &text)
        : QWidget(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("startUpStep"));
        setWindowTitle(QStringLiteral("Lumaren"));
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("text"));
        g_stepText = label;
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("bar"));
        bar->setRange(0, 0); // nothing to count: a busy bar
        bar->setTextVisible(false);
        layout->addWidget(label);
        layout->addWidget(bar);
        // The step's pumps run the timers: the window comes only when it lasts.
        QTimer::singleShot(kShowAfterMs, this, [this] {
            show();
            raise();
        });
    }

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }

private:
    static constexpr int kShowAfterMs = 300;
};

} // namespace

void setStartUpStepText(const QString &text)
{
    if (g_stepText)
        g_stepText->setText(text);
}

void lumindul::runOnScreen(const std::function<void()> &step, const QString &text)
{
    if (!step)
        return;
    m_onScreenStep = step;
    m_onScreenText = text;
    QTimer::singleShot(0, this, [this] { startOnScreenStep(100); });
}

void lumindul::startOnScreenStep(int triesLeft)
{
    if (!m_onScreenStep)
        return;
    // First the window on the screen (its expose paints it); a platform that
    // never exposes it gets the step after a second.
    if (!m_ended && triesLeft > 0 && !(windowHandle() && windowHandle()->isExposed())) {
        QTimer::singleShot(10, this, [this, triesLeft] { startOnScreenStep(triesLeft - 1); });
        return;
    }
    // Pending until it is over, also when it throws.
    const std::function<void()> step = std::exchange(m_onScreenStep, [] {});
    const auto over = qScopeGuard([this] { m_onScreenStep = nullptr; });
    if (!m_ended) {
        // The activation that fills the date and time waits for the step:
        // they are shown while it works, not empty fields.
        showDateAndTime(lum::clock::now());
        // A close of the main window given meanwhile is carried out once the
        // step is over (the run's rule).
        const LongRun run;
        const StepProgress progress(this, m_onScreenText);
        step();
    }
    m_onScreenStep = nullptr;
    // The window system's events held back during the step (a close of the
    // main window among them) come before the checks.
    QCoreApplication::processEvents();
    if (std::exchange(m_activationWaits, false) && !m_ended && isEnabled() && isActiveWindow())
        runActivation();
}

void lumindul::showDateAndTime(const QDateTime &now)
{
    MaskEdBox5->setMaskText(lum::dates::toText(now.date()));
    MaskEdBox6->setMaskText(lum::dates::timeText(now.time()));
}

void lumindul::reportActivationFailure(const QString &text)
{
    // Each failure is told once per run, not at every activation.
    if (m_reportedFailures.contains(text))
        return;
    m_reportedFailures.insert(text);
    lum::ui::msgBox(text, box(lum::ui::OkOnly, lum::ui::Critical), QStringLiteral("Hiba"), this);
}

// One read of an activation check on a file; false when it failed, the
// failure told (with tellEveryFailure false only a lock is told).
//
// A file another program holds locked is told once, and the activation's
// other checks do not wait for it again: each would wait the busy time-out
// and tell the same; they are left for the next activation. Nor does a later
// activation wait for a file whose lock has been told: it looks without
// waiting, and goes on without a word while the file is still held. Once a
// read finds the file free, its next lock is waited for and told again.
bool lumindul::readForCheck(lum::data::DbFile file, const QString &failure, const std::function<void()> &read,
                            bool tellEveryFailure)
{
    if (m_lockMet)
        return false;
    const bool told = m_toldLocks.contains(file);
    try {
        std::optional<lum::data::NoLockWaits> lookOnly;
        if (told)
            lookOnly.emplace();
        read();
    } catch (const lum::data::DbError &e) {
        const QString text = failure + QLatin1Char(' ') + lum::data::userReason(e);
        if (!lum::data::isInUse(e)) {
            if (tellEveryFailure)
                reportActivationFailure(text);
            return false;
        }
        m_lockMet = true;
        if (!told) {
            m_toldLocks.append(file);
            lum::ui::msgBox(text, box(lum::ui::OkOnly, lum::ui::Critical), QStringLiteral("Hiba"), this);
        }
        return false;
    }
    m_toldLocks.removeAll(file);
    return true;
}

void lumindul::runActivation()
{
    if (m_activating || m_ended)
        return;
    m_activating = true;
    m_lockMet = false;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_activating};

    // 1. Date and time from the clock.
    const QDateTime now = lum::clock::now();

    // 2. Transparency option.
    bool option = false;
    readForCheck(DbFile::Lumdata, QStringLiteral("Az egyéb paraméterek nem olvashatók!"),
                 [&] { option = checks::transparencyOption(); });
    setAttunesBe(option);

    // 3. Full opacity; a window system without opacity switches the option off for good.
    if (attunesBe() && !lum::screen::setWindowAlpha(this, 255)) {
        try {
            checks::switchTransparencyOff();
        } catch (const lum::data::DbError &) {
            // nothing stored: the option is off for this activation anyway
        }
        setAttunesBe(false);
    }

    // 4. Date and time shown.
    showDateAndTime(now);

    // 5. Single instance.
    if (m_anotherInstance) {
        const QString text = m_anotherInstanceText.isEmpty() ? QStringLiteral("A program már fut egy példányban!")
                                                             : m_anotherInstanceText;
        lum::ui::msgBox(text, box(lum::ui::YesNo, lum::ui::Critical), QStringLiteral("Figyelmeztetés"), this);
        endProgram();
        return;
    }

    // 6. Centre again.
    lum::screen::centre(this);

    // 7. to 10. The warning list, filled by the checks and shown only while
    // it holds a line.
    List1->clear();
    checkInstitutionRecord();
    listFirstStartWarnings();
    const bool warnings = List1->count() > 0;
    Label2->setVisible(warnings);
    List1->setVisible(warnings);
}

void lumindul::checkInstitutionRecord()
{
    bool missing = false;
    if (!readForCheck(DbFile::Lumdata, QStringLiteral("Az intézeti adatok nem olvashatók!"),
                      [&] { missing = checks::institutionMissing(); }))
        return;
    if (!missing) {
        askWorkstation();
        return;
    }
    const int answer = lum::ui::msgBox(QStringLiteral("Az intézeti adatok nincsenek kitöltve!Kívánja most kitölteni?"),
                                       box(lum::ui::YesNo, lum::ui::Question), QString(), this);
    if (answer == lum::ui::Yes) {
        List1->addItem(QStringLiteral("Az intézeti adatok nincsenek kitöltve!"));
        openChild(institutionQuestionOpening());
    } else {
        List1->addItem(
            QStringLiteral("Az intézeti adatok nincsenek kitöltve! Kitöltés: Szerviz tevékenységek->Intézmény"));
        for (const char *name : {"adkez", "stati", "leval", "szerviz", "napiment", "nevj", "kil"})
            m_items.value(QString::fromLatin1(name))->setEnabled(false);
    }
}

// Once the institution record is there, a missing workstation identifier is
// asked for the same way (without it no sheet can be started); a No stands for
// the rest of the run and leaves a line in the warning list.
void lumindul::askWorkstation()
{
    bool missing = false;
    if (!readForCheck(DbFile::Lumdata, QStringLiteral("A gépazonosító nem olvasható!"),
                      [&] { missing = checks::workstationMissing(); }))
        return;
    if (!missing)
        return;
    if (!m_workstationDeclined
        && lum::ui::msgBox(QStringLiteral("A gépazonosító nincs kitöltve! Kívánja most kitölteni?"),
                           box(lum::ui::YesNo, lum::ui::Question), QString(), this)
               == lum::ui::Yes) {
        List1->addItem(QStringLiteral("A gépazonosító nincs kitöltve!"));
        openChild(openingForItem(QStringLiteral("gepazon"), lum::clock::today()));
        return;
    }
    m_workstationDeclined = true;
    List1->addItem(QStringLiteral("A gépazonosító nincs kitöltve! Kitöltés: Szerviz tevékenységek->Gépazonosító"));
}

// The first start names the code tables a new installation must fill. A first
// start usually opens the institution window over this list too, and every
// activation clears the list: so for the rest of the run each activation
// names again the tables that are still empty, and the user reads them once
// the institution window has closed.
void lumindul::listFirstStartWarnings()
{
    // A failure is reported at the first start; a later activation only
    // leaves the lines out (but tells a file another program holds, once).
    const QString failure = QStringLiteral("Az első indítás ellenőrzése nem végezhető el!");
    const bool tell = !m_firstStartRun;
    if (!m_firstStartRun) {
        std::optional<bool> firstStart;
        if (!readForCheck(DbFile::Lumdata, failure, [&] { firstStart = checks::firstStartFlag(); }))
            return;
        if (!firstStart) {
            reportActivationFailure(
                QStringLiteral("Az első indítás jelzője nem olvasható: a Beallitasok táblában nincs sor!"));
            return;
        }
        if (!*firstStart)
            return;
    }
    // Every table is read before the flag is cleared, so that a missing
    // lummod.mdb leaves the warnings for the next activation.
    bool noDoctors = false;
    bool noUnits = false;
    bool noInterventions = false;
    bool noDiagnoses = false;
    if (!readForCheck(
            DbFile::Lummod, failure,
            [&] {
                noDoctors = checks::doctorsEmpty();
                noUnits = checks::unitsEmpty();
            },
            tell))
        return;
    // Without intervention and diagnosis codes no sheet can be stored:
    // a new installation is told so with the other empty tables.
    if (!readForCheck(
            DbFile::Beav, failure, [&] { noInterventions = checks::interventionsEmpty(); }, tell)
        || !readForCheck(
            DbFile::Diagnos, failure, [&] { noDiagnoses = checks::diagnosesEmpty(); }, tell))
        return;
    if (noDoctors)
        List1->addItem(QStringLiteral("Orvoskódok nincsenek kitöltve! Kitöltés: Szerviz "
                                      "tevékenységek->Adatbázisok karbantartása->Orvoskódok"));
    if (noUnits)
        List1->addItem(QStringLiteral("Szakrendelő kódok nincsenek kitöltve! Kitöltés: Szerviz "
                                      "tevékenységek->Adatbázisok karbantartása->Szakrendelő kódszótár"));
    // The code lists cannot be typed in (the table browser refuses them):
    // they come with the live update.
    if (noInterventions)
        List1->addItem(QStringLiteral("Beavatkozás kódok nincsenek kitöltve! Betöltés: Frissítés, majd az "
                                      "Upgrade mappából a beav.mdb a munkakönyvtárba"));
    if (noDiagnoses)
        List1->addItem(QStringLiteral("Diagnózis kódok nincsenek kitöltve! Betöltés: Frissítés, majd az "
                                      "Upgrade mappából a diagnos.mdb a munkakönyvtárba"));
    if (!m_firstStartRun && readForCheck(DbFile::Lumdata, failure, [] { checks::clearFirstStartFlag(); }))
        m_firstStartRun = true;
}

void lumindul::runItem(const QString &name)
{
    if (name == u"adfelv") {
        runOperation(QStringLiteral("Uj"));
        return;
    }
    if (name == u"kil") {
        exitQuestion();
        return;
    }
    if (name == u"konv221") {
        startConverter(QStringLiteral("konvertal221.exe"));
        return;
    }
    if (name == u"konv28menu") {
        startConverter(QStringLiteral("konvertal28.exe"));
        return;
    }
    openChild(openingForItem(name, lum::clock::today()));
}

void lumindul::runToolbarButton(int index)
{
    switch (index) {
    case 1: runItem(QStringLiteral("adfelv")); break;
    case 2: runItem(QStringLiteral("admod")); break;
    case 3: runItem(QStringLiteral("er")); break;
    case 4: runItem(QStringLiteral("jav")); break;
    case 6: runItem(QStringLiteral("kil")); break;
    default: break; // 5 ("Névjegy") has no operation
    }
}

void lumindul::exitQuestion()
{
    if (lum::ui::msgBox(QStringLiteral("Valóban ki akar lépni?"), box(lum::ui::YesNo, lum::ui::Question),
                        QStringLiteral("Kilép"), this)
        == lum::ui::Yes)
        Minden_Bezar();
}

void lumindul::startConverter(const QString &fileName)
{
    // Started from the program's folder by absolute path, in the working
    // folder whose databases it converts; the program ends right after.
    const QString program = lum::process::besideExecutable(fileName);
    if (!lum::process::startDetached(program, {}, lum::data::workingFolder()))
        lum::ui::msgBox(QStringLiteral("A konvertáló program (%1) nem indítható el!").arg(fileName),
                        box(lum::ui::OkOnly, lum::ui::Critical), QString(), this);
    endProgram();
}

void lumindul::endProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    // exit(), not quit(): no other window gets to run its closing handling.
    QCoreApplication::exit(0);
}

void lumindul::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The size in twips is the outer size: once shown, the frame is known.
    if (!m_sizedWithFrame && !event->spontaneous()) {
        m_sizedWithFrame = true;
        lum::screen::resizeTwips(this, 10580, 8655);
        lum::screen::centre(this);
    }
}

void lumindul::closeEvent(QCloseEvent *event)
{
    // During a long run, and while the windows of its result are open, the
    // close waits for them (shell/longrun.h); then it ends the program as
    // any other close does, unless a sheet has been opened meanwhile (the
    // window system's close is refused while one is open, childwindows.h).
    if (closeWaitsForRun([this] {
            if (!mainWindowHeld())
                endProgram();
        })) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

bool lumindul::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    const bool moving = t == QEvent::MouseMove || t == QEvent::HoverMove || t == QEvent::Enter;
    if (moving) {
        // A label's own mouse moves must not reach the picture under it.
        if (watched == Label1 || watched == Label3) {
            setTextColour(static_cast<QLabel *>(watched), kLightGrey);
            return t != QEvent::Enter;
        }
        if (watched == Image1) {
            setTextColour(Label1, kWhite);
            setTextColour(Label3, kWhite);
        } else if (watched == m_toolbar || (watched->parent() == m_toolbar)) {
            setTextColour(Label1, kWhite);
        }
    } else if (t == QEvent::MouseButtonRelease) {
        if (watched == Label1) {
            runItem(QStringLiteral("nevj"));
            return true;
        }
        if (watched == Label3) {
            runItem(QStringLiteral("prfrissmenu"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Minden_Bezar()
{
    QWidget *main = mainWindow();
    for (QWidget *w : loadedWindows()) {
        if (!w)
            continue;
        w->close();
        if (w == main)
            return; // closing the main window has ended the program
    }
}

void registerShellWindows()
{
    if (!isRegistered(QStringLiteral("frmAbout")))
        registerWindow(
            QStringLiteral("frmAbout"), [] { return new frmAbout; }, false);
    if (!isRegistered(QStringLiteral("openform")))
        registerWindow(
            QStringLiteral("openform"), [] { return new openform; }, false);
}

int runProgram(const std::function<void()> &beforeWindow)
{
    return runProgram(StartUpSteps{beforeWindow, {}, {}});
}

int runProgram(const StartUpSteps &steps)
{
    showLockWaitsWithCursor();
    // The lock is taken before the window loads and held for the whole run.
    lum::SingleInstance instance(lum::data::workingFolder());
    if (instance.folderNotWritable()) {
        lum::ui::msgBox(instance.folderNotWritableText(), lum::ui::OkOnly | lum::ui::Critical, QStringLiteral("Hiba"));
        return 1;
    }
    // Until the main window is on the screen nothing waits for another
    // program's lock: a wait there would show nothing for the whole busy
    // time-out. A file held then fails its step at once (the start-up steps
    // try again at the next start, the format check ends silently), and the
    // main window's activation waits for it once, on the screen, and tells
    // the lock.
    std::optional<lum::data::NoLockWaits> notBeforeTheWindow(std::in_place);
    const bool alone = !instance.anotherWasRunning();
    if (steps.beforeWindow && alone)
        steps.beforeWindow();
    lumindul window;
    window.setAnotherInstanceRunning(instance.anotherWasRunning(), instance.anotherCopyText());
    if (!window.VerzioEllenorzesek())
        return 0;
    notBeforeTheWindow.reset();
    // Work over the whole folder (seconds on a large one) is done with the
    // window on the screen, not before it; the first activation's checks
    // wait for it.
    if (steps.onScreen && alone)
        window.runOnScreen(steps.onScreen, steps.onScreenText);
    window.show();
    window.activateWindow();
    return QApplication::exec();
}

} // namespace lum::shell
