/*
 * Builds the main window's menu tree and maps each menu item name to an Opening. An Opening
 * records the child window, a steps string, a mode field and value, an optional size, and groups
 * of field settings. tableItems pairs the 19 maintenance items with the index that karbform
 * receives in Label9. openingForItem checks that table first, then a chain of exact name
 * comparisons, and returns a default Opening for any name it does not recognise. Only statistics
 * and the two conversion items set a size here.
 */
#include "shell/openings.h"

namespace lum::shell {
namespace {

using S = FieldSetting;

// Indices follow table order, not menu order. paciensmenu is listed first but passes 14, eumen
// passes 13 and sajgyogyszmenu passes 15. Each index from 0 to 18 appears exactly once.
const QList<QPair<QString, int>> &tableItems()
{
    static const QList<QPair<QString, int>> items = {
        {QStringLiteral("paciensmenu"), 14}, {QStringLiteral("beavatkoz"), 0},      {QStringLiteral("kizartmenu"), 1},
        {QStringLiteral("Egyuttmenu"), 2},   {QStringLiteral("diagnozis"), 3},      {QStringLiteral("irszam"), 4},
        {QStringLiteral("szakrendkarbm"), 5}, {QStringLiteral("orvos"), 6},         {QStringLiteral("allam"), 7},
        {QStringLiteral("bek"), 8},          {QStringLiteral("funkc"), 9},          {QStringLiteral("betszemad"), 10},
        {QStringLiteral("vegzeuszolg"), 11}, {QStringLiteral("tapbet"), 12},       {QStringLiteral("eumen"), 13},
        {QStringLiteral("sajgyogyszmenu"), 15}, {QStringLiteral("hivgyogyszmenu"), 16},
        {QStringLiteral("receptmenu"), 17},  {QStringLiteral("elljogvmenu"), 18},
    };
    // The static list is built on the first call and shared by every later lookup.
    return items;
}

// All eight statistics modes open the same statisztForm. The mode number is written into its
// Label1 as text, so mode 3 writes "3".
Opening statistics(int mode, QList<FieldSetting> settings)
{
    Opening o;
    o.window = QStringLiteral("statisztForm");
    o.steps = QStringLiteral("DZSMTA");
    o.modeField = QStringLiteral("Label1");
    o.mode = QString::number(mode);
    o.widthTwips = 11355;
    // Mode 1 (betforg) gets a window 300 twips taller than modes 2 to 8, all of which share 11355
    // by 6400.
    o.heightTwips = mode == 1 ? 6700 : 6400;
    // The braces wrap the list into a single settings group.
    o.settings = {settings};
    return o;
}

// The size is not set here, so the Opening keeps its default width and height. An empty modeField
// means no mode is written.
Opening simple(const QString &window, const QString &steps, const QString &modeField = {},
               const QString &mode = {}, QList<QList<FieldSetting>> settings = {})
{
    Opening o;
    o.window = window;
    o.steps = steps;
    o.modeField = modeField;
    o.mode = mode;
    o.settings = std::move(settings);
    return o;
}

} // namespace

// The tree is built once by the lambda and kept in a static. Nesting follows from order and level.
// A level 1 entry such as "kil" with nothing under it is a top-level item.
const QList<MenuEntry> &menuTree()
{
    static const QList<MenuEntry> tree = [] {
        QList<MenuEntry> t = {
            {1, QStringLiteral("adkez"), QStringLiteral("&Adatkezelés")},
            {2, QStringLiteral("adfelv"), QStringLiteral("Adatok felvitele")},
            {2, QStringLiteral("admod"), QStringLiteral("Adatok módosítása")},
            {1, QStringLiteral("stati"), QStringLiteral("&Statisztikák")},
            {2, QStringLiteral("betforg"), QStringLiteral("Betegforgalmi napló")},
            {2, QStringLiteral("haviosszmunk"), QStringLiteral("Havi összesítő (munkahely)")},
            {2, QStringLiteral("haviossz"), QStringLiteral("Havi összesítő beküldő")},
            {2, QStringLiteral("osszlist"), QStringLiteral("Összesített lista az elvégzett beavatkozásokról (munkahelyenként)")},
            {2, QStringLiteral("lumlist"), QStringLiteral("Lumaren lista a beküldőkről")},
            {2, QStringLiteral("egyktgki"), QStringLiteral("Egyéni költségkimutatás")},
            {2, QStringLiteral("osszlisn"), QStringLiteral("Összesített lista")},
            {2, QStringLiteral("vizdijstatmenu"), QStringLiteral("Vizitdíj statisztika")},
            {1, QStringLiteral("leval"), QStringLiteral("&Leválogatások/Jelentések")},
            {2, QStringLiteral("lum"), QStringLiteral("Lumaren leválogatás")},
            {3, QStringLiteral("er"), QStringLiteral("Eredeti (floppy.bat)")},
            {3, QStringLiteral("jav"), QStringLiteral("Javított (javit.bat)")},
            {2, QStringLiteral("tap"), QStringLiteral("Táppénzes jelentések")},
            {3, QStringLiteral("hetjel"), QStringLiteral("Eredeti (heti jelentés)")},
            {3, QStringLiteral("javjel"), QStringLiteral("Javított jelentes")},
            {2, QStringLiteral("eujel"), QStringLiteral("EU jelentés")},
            {1, QStringLiteral("szerviz"), QStringLiteral("Szer&viz tevékenységek")},
            {2, QStringLiteral("prfrissmenu"), QStringLiteral("Programfrissítés"), false},
            {2, QStringLiteral("adkarb"), QStringLiteral("Adatbázisok karbantartása")},
            {3, QStringLiteral("paciensmenu"), QStringLiteral("Páciensek")},
            {3, QStringLiteral("beavatkoz"), QStringLiteral("Beavatkozás kódszótár")},
            {3, QStringLiteral("kizartmenu"), QStringLiteral("Együtt nem jelenthető beav. kódok ")},
            {3, QStringLiteral("Egyuttmenu"), QStringLiteral("Kötelezően együtt jelentendő beav. kódok")},
            {3, QStringLiteral("diagnozis"), QStringLiteral("Diagnózis kódszótár")},
            {3, QStringLiteral("irszam"), QStringLiteral("Irányítószám kódszótár")},
            {3, QStringLiteral("szakrendkarbm"), QStringLiteral("Szakrendelő kódszótár")},
            {3, QStringLiteral("orvos"), QStringLiteral("Orvoskódok")},
            {3, QStringLiteral("allam"), QStringLiteral("Állampolgárság kódok")},
            {3, QStringLiteral("bek"), QStringLiteral("Beküldők")},
            {3, QStringLiteral("funkc"), QStringLiteral("Funkcióbillentyűk")},
            {3, QStringLiteral("betszemad"), QStringLiteral("Ambuláns beteg adatlapok")},
            {3, QStringLiteral("vegzeuszolg"), QStringLiteral("Végzett Eü. szolgáltatások")},
            {3, QStringLiteral("tapbet"), QStringLiteral("Táppénzes betegek")},
            {3, QStringLiteral("eumen"), QStringLiteral("Eu adatlapok")},
            {3, QStringLiteral("sajgyogyszmenu"), QStringLiteral("Saját gyógyszertörzs")},
            {3, QStringLiteral("hivgyogyszmenu"), QStringLiteral("Hivatalos gyógyszertörzs")},
            {3, QStringLiteral("receptmenu"), QStringLiteral("Kiállított receptek")},
            {3, QStringLiteral("elljogvmenu"), QStringLiteral("Ellenőrzött joviszonyok")},
            {2, QStringLiteral("helyremenu"), QStringLiteral("Adatbázisok helyreállítása"), false},
            {2, QStringLiteral("int"), QStringLiteral("Intézmény")},
            {2, QStringLiteral("egyebek"), QStringLiteral("Egyéb paraméterek")},
            {2, QStringLiteral("gepazon"), QStringLiteral("Gépazonosító")},
            {2, QStringLiteral("osszemasol"), QStringLiteral("Összemásolás")},
            {3, QStringLiteral("osszfloppmenu"), QStringLiteral("Összemásolandó állomány előállítása")},
            {3, QStringLiteral("osszeelinditmenu"), QStringLiteral("Összemásolás elindítása")},
            {2, QStringLiteral("flmen"), QStringLiteral("Floppy mezők visszaírása")},
            {2, QStringLiteral("konvmenu"), QStringLiteral("Konvertálás ")},
            {3, QStringLiteral("konv221"), QStringLiteral("Vondara 2.21-re")},
            {3, QStringLiteral("konv28menu"), QStringLiteral("Vondara 2.8-ra")},
            {3, QStringLiteral("konvdosmenu"), QStringLiteral("DOS Lumaren Ambuláns v8.x- ről Vondara 1.x,2.x-re")},
            {3, QStringLiteral("konv11menu"), QStringLiteral("Vondara v1.x-ről 2.x-re")},
            {2, QStringLiteral("napiment"), QStringLiteral("&Napi mentés")},
            {1, QStringLiteral("sugomenu"), QStringLiteral("Súgó")},
            {2, QStringLiteral("frissmenu"), QStringLiteral("Frissítés keresés"), false},
            {2, QStringLiteral("nevj"), QStringLiteral("Név&jegy")},
            {1, QStringLiteral("kil"), QStringLiteral("Kilépés")},
        };
        // Three entries are disabled: prfrissmenu, helyremenu and frissmenu. openingForItem still
        // maps prfrissmenu to FrissitForm.
        return t;
    }();
    return tree;
}

int tableIndexOf(const QString &item)
{
    // A linear, case-sensitive search over the 19 pairs, where the first exact match wins. Any
    // name not in the table gives -1.
    for (const auto &[name, index] : tableItems())
        if (name == item)
            return index;
    return -1;
}

Opening openingForItem(const QString &item, const QDate &today)
{
    // Table items all open karbform with steps "DSM" and their index in Label9. For example,
    // "orvos" writes "6" and "paciensmenu" writes "14".
    if (const int index = tableIndexOf(item); index >= 0)
        return simple(QStringLiteral("karbform"), QStringLiteral("DSM"), QStringLiteral("Label9"), QString::number(index));

    // Each statistics item passes its own mode from 1 to 8 and its settings. Most set a title
    // label, show one frame and focus an entry box, but each item's list differs.
    if (item == u"betforg")
        return statistics(1, {S::setText(QStringLiteral("Label4"), QStringLiteral(" Betegforgalmi napló")),
                              S::show(QStringLiteral("betnaploFrame"))});
    if (item == u"haviosszmunk")
        return statistics(2, {S::setText(QStringLiteral("Label3"), QStringLiteral(" Havi összesítő az orvosi rendelés teljesítményéről")),
                              S::show(QStringLiteral("haviosszFrame"))});
    if (item == u"haviossz")
        return statistics(3, {S::setText(QStringLiteral("Label3"), QStringLiteral(" Havi összesítő a beküldőkről")),
                              S::show(QStringLiteral("haviosszFrame")),
                              S::setText(QStringLiteral("SSPanel10"), QStringLiteral(" Mely beküldőkre kér listát?")),
                              S::focus(QStringLiteral("MaskEdBox3"))});
    if (item == u"osszlist")
        return statistics(4, {S::setText(QStringLiteral("Label3"), QStringLiteral(" Összesített lista az elvégzett beavatkozásokról")),
                              S::show(QStringLiteral("haviosszFrame")), S::focus(QStringLiteral("MaskEdBox3"))});
    // Unlike the other statistics items, lumlist also sets the window caption. It uses
    // betnaploFrame, the same frame as mode 1, but with the shorter height of mode 5.
    if (item == u"lumlist")
        return statistics(5, {S::caption(QStringLiteral("Statisztikák készítése - Betegforgalmi napló")),
                              S::show(QStringLiteral("betnaploFrame")),
                              S::setText(QStringLiteral("Label4"), QStringLiteral(" Lumaren lista a beküldőkről")),
                              S::setText(QStringLiteral("SSPanel6"), QStringLiteral("Mely beküldőkre kér listát?"))});
    if (item == u"egyktgki")
        return statistics(6, {S::setText(QStringLiteral("Label2"), QStringLiteral(" Egyéni szolgáltatás és ráfordított költség kimutatás")),
                              S::show(QStringLiteral("egyeniFrame")),
                              S::setText(QStringLiteral("SSPanel23"), QStringLiteral("[    Mely Eü.azonosítóra kér listát?    ]")),
                              S::setText(QStringLiteral("SSPanel25"), QStringLiteral("TAJ:")),
                              S::focus(QStringLiteral("MaskEdBox5"))});
    if (item == u"osszlisn")
        return statistics(7, {S::setText(QStringLiteral("Label2"), QStringLiteral(" Összesített lista")),
                              S::show(QStringLiteral("egyeniFrame")), S::focus(QStringLiteral("MaskEdBox5"))});
    // vizdijstatmenu is the only statistics item that also shows osszMunkahely.
    if (item == u"vizdijstatmenu")
        return statistics(8, {S::setText(QStringLiteral("Label2"), QStringLiteral(" Vizitdíj statisztika")),
                              S::show(QStringLiteral("egyeniFrame")), S::show(QStringLiteral("osszMunkahely")),
                              S::focus(QStringLiteral("MaskEdBox5"))});

    const QString levForm = QStringLiteral("levForm");
    // The report items share levForm with steps "SMDTA" and differ in the Label1 mode: "0", "1" or
    // "E". Each one appends its own suffix to the caption rather than replacing it.
    if (item == u"er")
        return simple(levForm, QStringLiteral("SMDTA"), QStringLiteral("Label1"), QStringLiteral("0"),
                      {{S::appendCaption(QStringLiteral(" - Eredeti"))}});
    if (item == u"jav")
        return simple(levForm, QStringLiteral("SMDTA"), QStringLiteral("Label1"), QStringLiteral("1"),
                      {{S::appendCaption(QStringLiteral(" - Javítás"))}});
    // The EU report also hides SSPanel2 and MaskEdBox2.
    if (item == u"eujel")
        return simple(levForm, QStringLiteral("SMDTA"), QStringLiteral("Label1"), QStringLiteral("E"),
                      {{S::appendCaption(QStringLiteral(" - EU jelentés")), S::hide(QStringLiteral("SSPanel2")),
                        S::hide(QStringLiteral("MaskEdBox2"))}});
    const QString tappenz = QStringLiteral("Levform_tappenz");
    // The sick-pay reports use the same steps and modes "0" and "1" as the report items, but on
    // Levform_tappenz.
    if (item == u"hetjel")
        return simple(tappenz, QStringLiteral("SMDTA"), QStringLiteral("Label1"), QStringLiteral("0"),
                      {{S::appendCaption(QStringLiteral(" - Eredeti"))}});
    if (item == u"javjel")
        return simple(tappenz, QStringLiteral("SMDTA"), QStringLiteral("Label1"), QStringLiteral("1"),
                      {{S::appendCaption(QStringLiteral(" - Javitás"))}});

    const QString osszemasol = QStringLiteral("OsszeMasolasForm");
    // OsszeMasolasForm gets its mode through "tipus": FCREATE, FCOPY or NAPIMENT. Each has two
    // settings groups, the caption first and then the controls.
    if (item == u"osszfloppmenu")
        return simple(osszemasol, QStringLiteral("STMTDA"), QStringLiteral("tipus"), QStringLiteral("FCREATE"),
                      {{S::caption(QStringLiteral("Összemásolandó állomány előállítása"))},
                       {S::setText(QStringLiteral("Indit"), QStringLiteral("Leválogatás")),
                        S::setText(QStringLiteral("UtGomb"), QStringLiteral("Cél útvonala..."))}});
    // The copy mode hides the range controls Tol, Ig, SSPanel1 and SSPanel2, then moves SSPanel3
    // and utvonal up by 350 each.
    if (item == u"osszeelinditmenu")
        return simple(osszemasol, QStringLiteral("STMTDA"), QStringLiteral("tipus"), QStringLiteral("FCOPY"),
                      {{S::caption(QStringLiteral("Összemásolás elindítása"))},
                       {S::setText(QStringLiteral("Indit"), QStringLiteral("Összemásolás")),
                        S::setText(QStringLiteral("UtGomb"), QStringLiteral("Forrás útvonala...")),
                        S::hide(QStringLiteral("Tol")), S::hide(QStringLiteral("Ig")),
                        S::hide(QStringLiteral("SSPanel1")), S::hide(QStringLiteral("SSPanel2")),
                        S::moveUp(QStringLiteral("SSPanel3"), 350), S::moveUp(QStringLiteral("utvonal"), 350)}});
    if (item == u"napiment") {
        // The backup goes into the date's folder under "Napimentesek" of the
        // folder the window proposes; folders are written with "/".
        const QString dateFolder = today.toString(QStringLiteral("yyyyMMdd"));
        // Steps start with "D" here, unlike "STMTDA" for the other two modes. UtGomb is hidden, so
        // the target is the proposed utvonal with "/Napimentesek/" and the date folder appended.
        return simple(osszemasol, QStringLiteral("DSTMTA"), QStringLiteral("tipus"), QStringLiteral("NAPIMENT"),
                      {{S::caption(QStringLiteral("Napi mentés készítése"))},
                       {S::setText(QStringLiteral("Indit"), QStringLiteral("Napi mentés")), S::hide(QStringLiteral("UtGomb")),
                        S::append(QStringLiteral("utvonal"), QStringLiteral("/Napimentesek/") + dateFolder)}});
    }

    // The conversion items open KonvForm with tipus "1" or "2". The size is set after simple()
    // because simple leaves it unset. It matches the statistics window's non-mode-1 size.
    if (item == u"konvdosmenu") {
        Opening o = simple(QStringLiteral("KonvForm"), QStringLiteral("DZSAM"), QStringLiteral("tipus"), QStringLiteral("1"));
        o.widthTwips = 11355;
        o.heightTwips = 6400;
        return o;
    }
    // Only this conversion item adds "T" to its steps and sets a caption.
    if (item == u"konv11menu") {
        Opening o = simple(QStringLiteral("KonvForm"), QStringLiteral("DZSTAM"), QStringLiteral("tipus"), QStringLiteral("2"),
                           {{S::caption(QStringLiteral("Konvertálás Vondara 1.x-ről 2.x-re"))}});
        o.widthTwips = 11355;
        o.heightTwips = 6400;
        return o;
    }

    // The remaining windows take no mode. Only flmen carries a settings group, which focuses
    // MaskEdBox1.
    if (item == u"admod")
        return simple(QStringLiteral("modindulForm"), QStringLiteral("DSA"));
    if (item == u"int")
        return simple(QStringLiteral("intad"), QStringLiteral("SDA"));
    if (item == u"egyebek")
        return simple(QStringLiteral("Egyebparform"), QStringLiteral("SDA"));
    if (item == u"gepazon")
        return simple(QStringLiteral("gepazonform"), QStringLiteral("SDZA"));
    if (item == u"flmen")
        return simple(QStringLiteral("flujForm"), QStringLiteral("SDTA"), {}, {}, {{S::focus(QStringLiteral("MaskEdBox1"))}});
    if (item == u"nevj")
        return simple(QStringLiteral("frmAbout"), QStringLiteral("DSA"));
    // This item is disabled in menuTree, but its opening is still defined.
    if (item == u"prfrissmenu")
        return simple(QStringLiteral("FrissitForm"), QStringLiteral("SAD"));
    // Names that reach this point get a default-constructed Opening. These include adfelv,
    // konv221, konv28menu, kil and the level 1 menus.
    return {};
}

// This opens the same window as the "int" menu item, but with the steps "SD" in place of "SDA".
Opening institutionQuestionOpening()
{
    return simple(QStringLiteral("intad"), QStringLiteral("SD"));
}

} // namespace lum::shell
