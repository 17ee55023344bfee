/*
 * Builds the about box: a window of fixed size holding a painted picture, a heading, a read-only
 * text field with the version history and an OK button. The constructor lays out the controls and
 * fills the text once through writeHistory. OK, Esc, Return and Enter all close the box, and its
 * closeEvent enables the main window again without giving it the focus. The box is centred again
 * each time it is activated.
 */
#include "shell/frmabout.h"

#include "platform/activation.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "shell/childwindows.h"
#include "shell/programvalues.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>

namespace lum::shell {
namespace {

// Paints the picture at the given pixel size: a vertical gradient, a large bold line in the upper
// two thirds and the version line below it. Font sizes follow the height but never drop below 20
// and 11 pixels; at a height of 217 the sizes are 36 and 13, the first text box is 144 high and
// the second starts at 108.
QPixmap aboutPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0.0, QColor(22, 74, 112));
    g.setColorAt(1.0, QColor(40, 140, 150));
    // The gradient covers the whole pixmap, so its uninitialised contents never show.
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(qMax(20, size.height() / 6));
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 0, size.width(), size.height() * 2 / 3), Qt::AlignCenter, QStringLiteral("Lumaren"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(qMax(11, size.height() / 16));
    p.setFont(small);
    p.drawText(QRect(0, size.height() / 2, size.width(), size.height() / 3), Qt::AlignCenter,
               QStringLiteral("Járóbeteg program ") + kVersion);
    return pm;
}

} // namespace

// Built once on first call; the returned reference stays valid for the rest of the program. The
// first entry takes its label from kVersion, so the newest line always matches the version drawn
// in the picture.
const QList<QPair<QString, QStringList>> &frmAbout::versionHistory()
{
    static const QList<QPair<QString, QStringList>> history = {
        {kVersion, {QStringLiteral(" - Fejelés nyomtatás (régi receptíró használata csak fejelésre)")}},
        {QStringLiteral("v2.24"), {QStringLiteral(" AKVO integráció")}},
        {QStringLiteral("v2.23"),
         {QStringLiteral(" - új térítési kategória: S"), QStringLiteral(" - MERAK gyógyszertörzs formátum bevezetése"),
          QStringLiteral(" - recept modul kivétele")}},
        {QStringLiteral("v2.21"),
         {QStringLiteral(" - új: adatlap módosítás során keresés bővítés (felvétel dátum) ,"),
          QStringLiteral(" - új: TAJ ellenőrzések tárolása"),
          QStringLiteral(" - módosítás: átállás MERAK gyógyszertörzsre,"),
          QStringLiteral(" - módosítás: táppénzes jelentés állomány nem tömörítetten kerül mentésre.")}},
        {QStringLiteral("v2.20"),
         {QStringLiteral(" - új: beállítható az összesített elszámolási nyilatkozat nyomtatási mérete (A4,A5) ,")}},
        {QStringLiteral("v2.19"), {QStringLiteral(" - új: összesített elszámolási nyilatkozat,")}},
        {QStringLiteral("v2.18"),
         {QStringLiteral(" - hibajavítás: elszámolási nyilatkozat OENO kódok számolása,"),
          QStringLiteral(" - hibajavítás: Egyéb paraméterek mentése,"),
          QStringLiteral(" - módosítás: 60-as kód felvétele az elszámolási nyilatkozat kódszótárba")}},
        {QStringLiteral("v2.16"),
         {QStringLiteral(" - vizitdíj statisztika,"),
          QStringLiteral(" - forintosított érték eltüntetése opció az ambuláns adatlapról,"),
          QStringLiteral(" - ambuláns adatlap frissítése")}},
        {QStringLiteral("v2.15"), {QStringLiteral(" - alapértelmezett érték beállítása: beavatkozás jellege")}},
        {QStringLiteral("v2.14"),
         {QStringLiteral(" - ambuláns adatlapra felkerült a vizitdíj összege,"),
          QStringLiteral(" - Elszámolási bizonylat nyomtatása")}},
        {QStringLiteral("v2.12"),
         {QStringLiteral(" - funkcióbillentyűk bevezetése,"),
          QStringLiteral(" - vényírás: naplószám opcionálisan nyomtatható,"),
          QStringLiteral(" - adatlap: közgyógyigazolvány adatok kezelése.")}},
    };
    return history;
}

// Qt::Window keeps the box a top-level window even when a parent is given.
frmAbout::frmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("A programról"));
    // The twips are converted per axis, so the pixel size can differ between screens of different
    // resolution.
    setFixedSize(lum::screen::twipsToPixelsX(4365), lum::screen::twipsToPixelsY(6150));

    lum::ui::FormBuilder b(this);
    Image1 = b.label(QStringLiteral("Image1"), QString(), {0, 0, 4365, 3255});
    // The picture is made for the label's size, so the label must already have its geometry from
    // the builder.
    Image1->setPixmap(aboutPicture(Image1->size()));
    Label1 = b.label(QStringLiteral("Label1"), QStringLiteral(" Verzókövetés:"), {0, 3270, 3885, 225});
    Label1->setFont(lum::ui::formFont(QStringLiteral("Arial"), 9, true));
    Rich1 = b.make<QTextEdit>(QStringLiteral("Rich1"), {0, 3510, 4335, 2205});
    Rich1->setFont(lum::ui::formFont(QStringLiteral("Arial"), 8.25));
    Rich1->setReadOnly(true); // nothing reads the text back
    cmdOK = b.button(QStringLiteral("cmdOK"), QStringLiteral("OK"), {3075, 5760, 1260, 345});
    cmdOK->setFont(lum::ui::formFont(QStringLiteral("Arial"), 9, true));
    cmdOK->setFocusPolicy(Qt::StrongFocus);
    cmdOK->setDefault(true);
    // close() goes through closeEvent, so OK also enables the main window again.
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    // Esc and Enter close the box as OK does, wherever the focus stands in it.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), this, this, &QWidget::close);

    // Must run after Rich1 has been created.
    writeHistory();
}

// For two versions A (lines a1, a2) and B (line b1) this writes A, a1, a2, B and b1, each on its
// own line, with no empty line at the end. A version with no change lines still gets a break after
// its heading.
void frmAbout::writeHistory()
{
    // Version lines bold, change lines regular; the last line takes no break.
    QTextCursor cursor(Rich1->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat regular;
    regular.setFontWeight(QFont::Normal);
    const auto &history = versionHistory();
    for (qsizetype v = 0; v < history.size(); ++v) {
        cursor.insertText(history.at(v).first, bold);
        cursor.insertBlock();
        const QStringList &lines = history.at(v).second;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            cursor.insertText(lines.at(i), regular);
            if (v + 1 < history.size() || i + 1 < lines.size())
                cursor.insertBlock();
        }
    }
    // Scrolls the view back to the top, where the newest version stands.
    Rich1->moveCursor(QTextCursor::Start);
}

void frmAbout::changeEvent(QEvent *event)
{
    if (lum::ui::isActivation(this, event))
        lum::screen::centre(this);
    QWidget::changeEvent(event);
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    // Passing false enables the main window without giving it the focus. While another window
    // holds the main window, it stays disabled.
    enableMainWindow(false);
    QWidget::closeEvent(event);
}

} // namespace lum::shell
