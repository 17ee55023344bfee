/*
 * Builds the five-tab "Egyéb paraméterek" window and moves values between its fields and the
 * stored settings. Each activation runs Form_Activate, which reads the EGYEBPAR row with
 * loadEgyebpar and the other values with readIniParams, then fills the fields. When the row cannot
 * be read, the fields that come from it are disabled, and m_egyebparRead carries that fact through
 * params() to storeOtherParams. "Tárol" collects every field into an OtherParams; on a refusal
 * that names a field, that field's tab is brought forward and the field is focused. The provider
 * list and the patient transfer go through practiceSystemLinks() and do nothing when that link is
 * absent.
 */
#include "refdata/egyebparform.h"
#include "data/sqlerror.h"
#include "platform/activation.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "shell/longrun.h"
#include "shell/openform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

namespace lum::refdata {

namespace {

// Captions a tick box "BE" when it is ticked and "KI" when it is not. It is called once at build
// time and again on every toggle, so the caption always follows the state.
void onOffCaption(QCheckBox *box)
{
    box->setText(box->isChecked() ? QStringLiteral("BE") : QStringLiteral("KI"));
}

// Brings the tab that holds a field to the front, so that the focus moved
// there rests on a field the user sees.
void showTabOf(QTabWidget *tabs, QWidget *field)
{
    // A field that sits in no page leaves the current tab unchanged.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(field))
            tabs->setCurrentIndex(i);
}

} // namespace

Egyebparform::Egyebparform(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Egyebparform"));
    setWindowTitle(QStringLiteral("Egyéb paraméterek"));

    const ui::FormBuilder b(this);
    SSTab1 = b.make<QTabWidget>(QStringLiteral("SSTab1"), {60, 60, 6700, 5865});
    // The five captions side by side in the window's width, none scrolled away.
    SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 5px; }"));
    // Adds a page to SSTab1 and returns a builder that places widgets on it. Pages take their
    // index from the order of the calls below, so "Adatlapok" is tab 0 and "Egyéb" is tab 4.
    auto page = [this](const QString &caption) {
        auto *w = new QWidget;
        SSTab1->addTab(w, caption);
        return ui::FormBuilder(w);
    };
    const ui::FormBuilder adatlapok = page(QStringLiteral("Adatlapok"));
    const ui::FormBuilder felhasznaloi = page(QStringLiteral("Felhasználói mezők"));
    const ui::FormBuilder frissites = page(QStringLiteral("Frissítés"));
    const ui::FormBuilder recept = page(QStringLiteral("Recept nyomtatás"));
    const ui::FormBuilder egyeb = page(QStringLiteral("Egyéb"));
    // A caption at the left of a field (no name of its own).
    auto caption = [](const ui::FormBuilder &on, const QString &text, int left, int top, int width) {
        // The label gets an empty object name and a fixed height of 300.
        return on.label(QString(), text, {left, top, width, 300});
    };

    // "Adatlapok"
    caption(adatlapok, QStringLiteral("Ambuláns értesítés:"), 120, 240, 2700);
    Combo1 = adatlapok.combo(QStringLiteral("Combo1"), {2900, 210, 1200, 330}, true);
    Combo1->addItems({QStringLiteral("Igen"), QStringLiteral("Nem")});
    // The list starts with no item chosen and an empty text; Form_Activate fills it from the
    // stored value.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    const QStringList disabledCaptions = {QStringLiteral("  példányszáma:"), QStringLiteral("Szabad szöveg eltárolása:"),
                                          QStringLiteral("Szabad szöveg összefűzés:"), QStringLiteral("Ft megjelenítés:")};
    // Pointers to the members let the loop assign the created edits to Text2 to Text5. For i = 0
    // the edit is Text2 at top 610; for i = 3 it is Text5 at top 1810.
    QList<QLineEdit **> disabled = {&Text2, &Text3, &Text4, &Text5};
    for (int i = 0; i < 4; ++i) {
        caption(adatlapok, disabledCaptions.at(i), 120, 640 + i * 400, 2700);
        *disabled.at(i) = adatlapok.edit(QStringLiteral("Text%1").arg(i + 2), {2900, 610 + i * 400, 400, 330}, 1);
        (*disabled.at(i))->setEnabled(false);
    }
    // Text6 is created hidden with no geometry and never shown; Form_Activate only clears it.
    Text6 = adatlapok.edit(QStringLiteral("Text6"), {}, 50);
    Text6->hide();
    caption(adatlapok, QStringLiteral("Ambuláns adatlap beállításai"), 120, 2300, 4000);
    caption(adatlapok, QStringLiteral(" alapértelmezett beavatkozás jelleg:"), 120, 2700, 3600);
    // def_beavtip takes a single character, which is uppercased and checked when the field loses
    // focus.
    def_beavtip = adatlapok.edit(QStringLiteral("def_beavtip"), {3800, 2670, 400, 330}, 1, Qt::AlignCenter);
    caption(adatlapok, QStringLiteral(" nyomtatásnál forintérték elrejtése:"), 120, 3100, 3600);
    amblapFteltunt = adatlapok.check(QStringLiteral("amblapFteltunt"), QString(), {3800, 3090, 400, 300});
    caption(adatlapok, QStringLiteral("Elszámolási nyilatkozat beállításai"), 120, 3700, 4000);
    caption(adatlapok, QStringLiteral("nyomtatási méret:"), 120, 4100, 3600);
    // When the stored value matches neither A4 nor A5, Form_Activate falls back to A4, index 0.
    elsznyilnyom = adatlapok.combo(QStringLiteral("elsznyilnyom"), {3800, 4070, 900, 330});
    elsznyilnyom->addItems({QStringLiteral("A4"), QStringLiteral("A5")});

    // "Felhasználói mezők"
    caption(felhasznaloi, QStringLiteral("Felhasználói mezők nevei:"), 600, 240, 2600);
    caption(felhasznaloi, QStringLiteral("Hossz:"), 3400, 240, 900);
    // Name i and length i share a row at top 610 + i*420; row 3 (Text10 and Text15) sits at 1870.
    // params() and the refusal focus rely on this same pairing of names() with lengths().
    QList<QLineEdit **> nameFields = {&Text7, &Text8, &Text9, &Text10, &Text11};
    QList<QLineEdit **> lengthFields = {&Text12, &Text13, &Text14, &Text15, &Text16};
    for (int i = 0; i < 5; ++i) {
        caption(felhasznaloi, QStringLiteral("%1:").arg(i + 1), 240, 640 + i * 420, 300);
        *nameFields.at(i) = felhasznaloi.edit(QStringLiteral("Text%1").arg(7 + i), {600, 610 + i * 420, 2600, 330}, 10);
        *lengthFields.at(i) = felhasznaloi.edit(QStringLiteral("Text%1").arg(12 + i), {3400, 610 + i * 420, 600, 330}, 2,
                                                Qt::AlignCenter);
        ui::makeNumeric(*lengthFields.at(i));
    }
    auto *note = felhasznaloi.label(
        QString(), QStringLiteral("Figyelem! A Felhasználói mezők hossza nem haladhatja meg a 35 karaktert!"),
        {240, 2900, 6200, 600});
    note->setWordWrap(true);

    // "Frissítés"
    ProxyHasznalat = frissites.check(QStringLiteral("ProxyHasznalat"), QStringLiteral("Proxykiszolgáló használata"),
                                     {240, 240, 4000, 300});
    caption(frissites, QStringLiteral(" Cím:"), 240, 700, 900);
    ProxyCim = frissites.edit(QStringLiteral("ProxyCim"), {1200, 670, 4000, 330});
    caption(frissites, QStringLiteral(" Port:"), 240, 1100, 900);
    ProxyPort = frissites.edit(QStringLiteral("ProxyPort"), {1200, 1070, 1200, 330});
    caption(frissites, QStringLiteral(" Webcím:"), 240, 1700, 900);
    webcim = frissites.edit(QStringLiteral("webcim"), {1200, 1670, 5200, 330});

    // "Recept nyomtatás"
    caption(recept, QStringLiteral("Recept nyomtatás beállításai"), 240, 240, 4000);
    caption(recept, QStringLiteral(" felső margó:"), 240, 700, 1500);
    // Both margins take up to four characters and are restricted by makeNumeric.
    rect = recept.edit(QStringLiteral("rect"), {1800, 670, 800, 330}, 4);
    ui::makeNumeric(rect);
    caption(recept, QStringLiteral(" bal margó:"), 240, 1100, 1500);
    recb = recept.edit(QStringLiteral("recb"), {1800, 1070, 800, 330}, 4);
    ui::makeNumeric(recb);

    // "Egyéb"
    caption(egyeb, QStringLiteral("Ablakáttűnés be-,kikapcsolás:"), 240, 240, 3000);
    Check1 = egyeb.check(QStringLiteral("Check1"), QString(), {3400, 230, 900, 300});
    auto *win98 = egyeb.label(QString(), QStringLiteral("Figyelem! Win98 felhasználók kapcsolják ki ezt az opciót!"),
                              {240, 600, 6200, 300});
    win98->setWordWrap(true);
    caption(egyeb, QStringLiteral("AKVO beállítások és funkciók:"), 240, 1200, 4000);
    caption(egyeb, QStringLiteral("Adatszinkronizáció be-, kikapcsolás:"), 240, 1600, 3400);
    Akvo_szink = egyeb.check(QStringLiteral("Akvo_szink"), QString(), {3700, 1590, 900, 300});
    caption(egyeb, QStringLiteral("Adatbázis elérési út:"), 240, 2000, 2200);
    Akvo_eleresi_ut = egyeb.edit(QStringLiteral("Akvo_eleresi_ut"), {2500, 1970, 3500, 330});
    // Opens the folder picker through Command3_Click; the picked folder is meant for
    // Akvo_eleresi_ut.
    Command3 = egyeb.button(QStringLiteral("Command3"), QStringLiteral("..."), {6050, 1970, 450, 330});
    caption(egyeb, QStringLiteral("Alapért. szolgáltató:"), 240, 2400, 2200);
    AKVO_szolg_sel = egyeb.combo(QStringLiteral("AKVO_szolg_sel"), {2500, 2370, 4000, 330}, true);
    Command2 = egyeb.button(QStringLiteral("Command2"), QStringLiteral("Szolgáltató lista frissítése"), {240, 2900, 6200, 400});
    Command1 = egyeb.button(QStringLiteral("Command1"), QStringLiteral("Páciensek átadása az AKVO rendszernek"),
                            {240, 3400, 6200, 400});
    // Stays hidden until the transfer's first progress report, the one with done == 0.
    Akvo_foly = egyeb.make<QProgressBar>(QStringLiteral("Akvo_foly"), {240, 3900, 6200, 300});
    Akvo_foly->hide();

    // Never shown. It is a flag between Command3_Click and Form_Activate that marks the folder
    // picker as open.
    frissuljone = b.check(QStringLiteral("frissuljone"), QString(), {});
    frissuljone->hide();
    SSCommand1 = b.button(QStringLiteral("SSCommand1"), QStringLiteral("Tárol"), {2000, 6000, 1300, 420});
    SSCommand2 = b.button(QStringLiteral("SSCommand2"), QStringLiteral("Kilép"), {3500, 6000, 1300, 420});
    screen::resizeTwips(this, 6900, 6645);
    // A click on a button takes the focus, so the field left runs its rule first.
    for (QPushButton *button : {Command3, Command2, Command1, SSCommand1, SSCommand2})
        button->setFocusPolicy(Qt::StrongFocus);

    // As created: transparency ticked, synchronisation not.
    Check1->setChecked(true);
    // setChecked(true) ran before the toggled connections existed, so both captions are set here
    // by hand.
    onOffCaption(Check1);
    onOffCaption(Akvo_szink);
    connect(Check1, &QCheckBox::toggled, this, [this] { onOffCaption(Check1); });
    connect(Akvo_szink, &QCheckBox::toggled, this, [this] { onOffCaption(Akvo_szink); });

    // Focus colours and keys.
    ui::applyFocusStyle(Combo1, {true, false, true});
    ui::applyFocusStyle(AKVO_szolg_sel, {true, false, true});
    for (QLineEdit *e : {def_beavtip, Akvo_eleresi_ut})
        ui::applyFocusStyle(e);
    for (QLineEdit *e : names() + lengths())
        ui::applyFocusStyle(e);
    ui::applyFocusStyle(rect, {true, true, false});
    ui::applyFocusStyle(recb, {true, true, false});
    // Enter and Down move forward along this list, Up moves back. For example, Text8 (index 3)
    // goes to Text13 on Enter and to Text12 on Up. Text16 is last, so Enter there does not move.
    const QList<QWidget *> chain = {Combo1, Text7, Text12, Text8, Text13, Text9, Text14, Text10, Text15, Text11, Text16};
    // The chain crosses from "Adatlapok" (Combo1) to "Felhasználói mezők" (Text7), so each move
    // brings the target's tab forward before focusing it.
    const auto moveTo = [this](QWidget *field) {
        return [this, field] {
            showTabOf(SSTab1, field);
            field->setFocus(Qt::OtherFocusReason);
        };
    };
    for (int i = 0; i < chain.size(); ++i) {
        ui::FieldKeys keys;
        keys.enter = i + 1 < chain.size() ? moveTo(chain.at(i + 1)) : ui::noMove();
        keys.down = keys.enter;
        if (i > 0)
            keys.up = moveTo(chain.at(i - 1));
        ui::setFieldKeys(chain.at(i), keys);
    }
    // Only these two fields have focus-out rules, and eventFilter routes them.
    Combo1->installEventFilter(this);
    def_beavtip->installEventFilter(this);

    connect(SSCommand1, &QPushButton::clicked, this, &Egyebparform::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &Egyebparform::SSCommand2_Click);
    // Esc leaves the window as "Kilép" does, as in the other dialogs.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &Egyebparform::SSCommand2_Click);
    connect(Command3, &QPushButton::clicked, this, &Egyebparform::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &Egyebparform::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &Egyebparform::Command1_Click);
    // The list writes the picked entry into the field after this signal.
    connect(AKVO_szolg_sel, &QComboBox::activated, this,
            [this] { QTimer::singleShot(0, this, [this] { showListWhole(); }); });
}

// The order is fixed: index i here pairs with index i of lengths().
QList<QLineEdit *> Egyebparform::names() const
{
    return {Text7, Text8, Text9, Text10, Text11};
}

QList<QLineEdit *> Egyebparform::lengths() const
{
    return {Text12, Text13, Text14, Text15, Text16};
}

// Combo1 is normalised on every focus loss. def_beavtip is checked only when focus moves inside
// the application, not when the window is deactivated or a popup opens, so switching to another
// window raises no message. The event is always passed on.
bool Egyebparform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (watched == Combo1)
            Combo1_LostFocus();
        else if (watched == def_beavtip && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            def_beavtip_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void Egyebparform::changeEvent(QEvent *event)
{
    // Runs on each activation of the window, so the fields reload whenever it comes to the front,
    // except on the return from the folder picker.
    if (ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void Egyebparform::Form_Activate()
{
    // Returns before centring and reloading, so the picked folder is not overwritten by the stored
    // one.
    if (frissuljone->isChecked()) {
        // Back from the folder picker: the chosen folder stays on the screen.
        frissuljone->setChecked(false);
        return;
    }
    screen::centre(this);
    std::optional<EgyebparRow> row;
    QString unreadable;
    // On a database error row stays empty, and the message joins kEgyebparUnreadable and the
    // reason on two lines.
    try {
        row = loadEgyebpar();
    } catch (const data::DbError &e) {
        unreadable = kEgyebparUnreadable + QStringLiteral("\r\n") + data::userReason(e);
    }
    // Fields that show nothing because their row could not be read are not
    // offered: a store would write that nothing over the stored values.
    m_egyebparRead = unreadable.isEmpty();
    Combo1->setEnabled(m_egyebparRead);
    Check1->setEnabled(m_egyebparRead);
    for (QLineEdit *field : names() + lengths())
        field->setEnabled(m_egyebparRead);
    if (row) {
        // A null value shows an empty text, "I" shows "Igen", and any other stored text shows
        // "Nem".
        if (row->ambErt.isNull())
            Combo1->setEditText(QString());
        else
            Combo1->setEditText(row->ambErt.toString() == QLatin1String("I") ? QStringLiteral("Igen")
                                                                               : QStringLiteral("Nem"));
        for (int i = 0; i < 5; ++i) {
            const QVariant name = row->felhNev[i];
            // A missing or blank name clears both boxes of its row even when a length is stored. A
            // name of "  " with length 10 therefore shows two empty boxes.
            if (!name.isNull() && !name.toString().trimmed().isEmpty()) {
                ui::setTextWhole(names().at(i), name.toString());
                ui::setTextWhole(lengths().at(i), row->felhHossz[i].isNull() ? QString() : row->felhHossz[i].toString());
            } else {
                names().at(i)->clear();
                lengths().at(i)->clear();
            }
        }
        Check1->setChecked(row->attunes);
    } else {
        for (QLineEdit *e : names() + lengths())
            e->clear();
        // Same state as at creation: the user fields empty and transparency ticked.
        Check1->setChecked(true);
    }
    // These are emptied on every activation; def_beavtip is refilled from p.defBeavtip just below.
    for (QLineEdit *e : {Text2, Text3, Text4, Text5, Text6, def_beavtip})
        e->clear();

    OtherParams p;
    // The box's current state is the starting value handed to readIniParams.
    p.amblapFteltunt = amblapFteltunt->isChecked();
    QString defSzolg;
    readIniParams(p, &defSzolg);
    ui::setTextWhole(rect, p.rect);
    ui::setTextWhole(recb, p.recb);
    ui::setTextWhole(def_beavtip, p.defBeavtip);
    amblapFteltunt->setChecked(p.amblapFteltunt);
    // findText gives -1 for a value that is not in the list, which leaves an empty text; the check
    // after the provider refresh then picks A4.
    elsznyilnyom->setCurrentIndex(elsznyilnyom->findText(p.elsznyilnyom));
    webcim->setText(p.webcim);
    ProxyHasznalat->setChecked(p.proxyHasznalat);
    ProxyCim->setText(p.proxyCim);
    ProxyPort->setText(p.proxyPort);
    Akvo_szink->setChecked(p.akvoSzink);
    Akvo_eleresi_ut->setText(p.akvoEleresiUt);
    // Shows the stored default provider as text with no entry chosen. params() then reports
    // defSzolg as "0" unless the refresh below chooses an entry.
    AKVO_szolg_sel->setCurrentIndex(-1);
    AKVO_szolg_sel->setEditText(defSzolg);
    // The provider list is reloaded only when synchronisation is ticked and the path is not blank.
    // Choosing entry 0 then replaces the text set just above. The count check also covers a list
    // kept from earlier when the refresh failed or returned nothing.
    if (Akvo_szink->isChecked() && !Akvo_eleresi_ut->text().trimmed().isEmpty()) {
        AKVO_Szolg_friss();
        if (AKVO_szolg_sel->count() > 0) {
            AKVO_szolg_sel->setCurrentIndex(0);
            showListWhole();
        }
    }
    if (elsznyilnyom->currentText().trimmed().isEmpty())
        elsznyilnyom->setCurrentIndex(0);
    // The message comes after all fields are filled. The focus goes to the tab bar, because the
    // EGYEBPAR fields are disabled.
    if (m_egyebparRead) {
        Combo1->setFocus();
        return;
    }
    SSTab1->setFocus();
    ui::msgBox(unreadable, ui::Critical, QStringLiteral("Hiba"), this);
}

void Egyebparform::Combo1_LostFocus()
{
    // The text is written back only when normalizeAmbErt changed it.
    const QString normal = normalizeAmbErt(Combo1->currentText());
    if (Combo1->currentText() != normal)
        Combo1->setEditText(normal);
}

void Egyebparform::def_beavtip_LostFocus()
{
    // The uppercased text is written back first, so a refused value shows in capitals at the
    // focused field.
    const QString capitals = beavTipCapitals(def_beavtip->text());
    if (capitals != def_beavtip->text())
        def_beavtip->setText(capitals);
    if (!isBeavTip(capitals))
        ui::refuseAt(def_beavtip, QStringLiteral("Ilyen beavatkozás típus nincs!"), ui::Critical);
}

// egyebparRead tells the store whether the EGYEBPAR fields hold loaded values or the blanks of a
// failed read.
OtherParams Egyebparform::params() const
{
    OtherParams p;
    p.egyebparRead = m_egyebparRead;
    p.combo1 = Combo1->currentText();
    for (int i = 0; i < 5; ++i) {
        p.felhNev[i] = names().at(i)->text();
        p.felhHossz[i] = lengths().at(i)->text();
    }
    p.check1 = Check1->isChecked();
    p.rect = rect->text();
    p.recb = recb->text();
    p.defBeavtip = def_beavtip->text();
    p.amblapFteltunt = amblapFteltunt->isChecked();
    p.elsznyilnyom = elsznyilnyom->currentText();
    p.webcim = webcim->text();
    p.proxyCim = ProxyCim->text();
    p.proxyPort = ProxyPort->text();
    p.proxyHasznalat = ProxyHasznalat->isChecked();
    p.akvoSzink = Akvo_szink->isChecked();
    p.akvoEleresiUt = Akvo_eleresi_ut->text();
    // A chosen entry gives its item data, which is the provider id as text from AKVO_Szolg_friss.
    // No choice, or a text edited after choosing, gives "0". For example, picking entry 2 and then
    // typing yields "0".
    const int selected = AKVO_szolg_sel->currentIndex();
    // An entry counts as chosen while the list's text is that entry's.
    p.defSzolg = selected >= 0 && AKVO_szolg_sel->currentText() == AKVO_szolg_sel->itemText(selected)
        ? AKVO_szolg_sel->itemData(selected).toString()
        : QStringLiteral("0");
    return p;
}

void Egyebparform::SSCommand1_Click()
{
    // A refusal at FieldUser1 + i focuses lengths()[i]; FieldUser1 + 2 focuses Text14. Any outcome
    // with no field, success included, is shown as a plain message box.
    const Outcome outcome = storeOtherParams(params());
    QWidget *field = nullptr;
    switch (outcome.focus) {
    case FieldRect: field = rect; break;
    case FieldRecb: field = recb; break;
    case FieldDefBeavtip: field = def_beavtip; break;
    default:
        if (outcome.focus >= FieldUser1 && outcome.focus < FieldUser1 + 5)
            field = lengths().at(outcome.focus - FieldUser1);
        break;
    }
    if (!field) {
        ui::msgBox(outcome.message, outcome.style, outcome.title, this);
        return;
    }
    // The field's tab comes to the front, so the correction is typed where the message points.
    showTabOf(SSTab1, field);
    ui::refuseAt(field, outcome.message, outcome.style, outcome.title);
}

void Egyebparform::SSCommand2_Click()
{
    close();
}

void Egyebparform::Command3_Click()
{
    // The flag is set before the picker opens, so the activation on return keeps the picked
    // folder. When showOpenform returns false the flag is cleared, and the next activation loads
    // normally.
    frissuljone->setChecked(true);
    if (!shell::showOpenform(this, QStringLiteral("5")))
        frissuljone->setChecked(false);
}

void Egyebparform::AKVO_Szolg_friss()
{
    // With no provider link the list is left as it is.
    const PracticeSystemLinks &links = practiceSystemLinks();
    if (!links.providers)
        return;
    QList<AkvoProvider> providers;
    const Outcome outcome = links.providers(Akvo_eleresi_ut->text(), &providers);
    // On failure the outcome is shown and the old list is kept. An empty result also keeps the old
    // list.
    if (!outcome.ok()) {
        showOutcome(outcome, this);
        return;
    }
    if (providers.isEmpty())
        return;
    // The list is cleared only once new entries have arrived. Each entry carries its id as decimal
    // text, which params() and AKVO_atadas read back. processEvents keeps the window repainting
    // while a long list is filled.
    AKVO_szolg_sel->clear();
    for (const AkvoProvider &p : providers) {
        AKVO_szolg_sel->addItem(p.text, QString::number(p.id));
        QCoreApplication::processEvents();
    }
    AKVO_szolg_sel->setCurrentIndex(0);
    showListWhole();
}

void Egyebparform::showListWhole()
{
    // A provider's name, doctor code and unit code are wider than the field:
    // the open list is as wide as its longest entry, and the field shows the
    // beginning of the chosen one.
    QAbstractItemView *list = AKVO_szolg_sel->view();
    // The open list's width is the longest entry plus both frame edges plus a scroll bar's width,
    // so no entry is cut off even when the scroll bar shows.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth()
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Puts the cursor at position 0, so the field shows the beginning of the long entry rather
    // than its end.
    if (QLineEdit *field = AKVO_szolg_sel->lineEdit())
        field->setCursorPosition(0);
}

void Egyebparform::Command2_Click()
{
    AKVO_Szolg_friss();
    if (AKVO_szolg_sel->count() > 0) {
        AKVO_szolg_sel->setCurrentIndex(0);
        showListWhole();
    }
}

void Egyebparform::AKVO_atadas()
{
    // With no transfer link the method returns before any button is disabled.
    const PracticeSystemLinks &links = practiceSystemLinks();
    if (!links.transfer)
        return;
    // The transfer lets the event loop run after each patient: meanwhile no
    // second run, no list refresh over its connection and no closing; a close
    // of the main window waits for the transfer and its message.
    const shell::LongRun longRun;
    const QList<QPushButton *> held = {Command1, Command2, SSCommand1, SSCommand2};
    for (QPushButton *b : held)
        b->setEnabled(false);
    // The scope guard re-enables the held buttons on every way out, an exception included.
    const auto release = qScopeGuard([&held] {
        for (QPushButton *b : held)
            b->setEnabled(true);
    });
    // The provider is the chosen entry's id, or none when no entry is chosen.
    const int selected = AKVO_szolg_sel->currentIndex();
    const std::optional<qint64> provider =
        selected >= 0 ? std::optional<qint64>(AKVO_szolg_sel->itemData(selected).toLongLong()) : std::nullopt;
    const Outcome outcome = links.transfer(Akvo_szink->isChecked(), Akvo_eleresi_ut->text(), provider,
                                           [this](int done, int total) {
                                               // The first report, with done == 0, sets the range
                                               // and shows the bar. With a total of 40, a report of
                                               // done 10 shows a quarter. The bar stays visible
                                               // after the transfer ends.
                                               if (done == 0) {
                                                   Akvo_foly->setMaximum(total);
                                                   Akvo_foly->setValue(0);
                                                   Akvo_foly->show();
                                               }
                                               Akvo_foly->setValue(done);
                                               // Lets the window repaint between patients; this is
                                               // why the buttons are held and a LongRun is active.
                                               QCoreApplication::processEvents();
                                           });
    // The outcome is shown whether the transfer succeeded or failed.
    showOutcome(outcome, this);
}

void Egyebparform::Command1_Click()
{
    AKVO_atadas();
}

} // namespace lum::refdata
