/*
 * Holds the rules of the sick-pay frame as stateless functions keyed by a field's object name, and
 * SickPayFieldRules, an event filter that applies them to live QLineEdits. The filter consumes
 * keys that keyPasses rejects and any Enter where moves() gives no next field. On focus loss it
 * runs leaveCheck and shows the message from the event loop. With focus looks on, it paints
 * focusLook and leaveLook through applyLook, and Text51 alone is also repainted through changeLook
 * on each text change. The filter keeps only the Alt_eng callback, the looks switch and the
 * pending-check flag.
 */
#include "sheet/sickpayfields.h"

#include "platform/dialogs.h"
#include "platform/fieldkeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace lum::sheet::tappenzmezok {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QColor kSilver(192, 192, 192);
const QColor kLeaveText(128, 0, 0);
const QColor kFocusText(192, 0, 0);
const QColor kLightYellow(255, 255, 192);

} // namespace

const QStringList &frameFields()
{
    // Built once on the first call; the constructor of SickPayFieldRules asserts that every field
    // it is given is named here, and MaskEdBox5, which moves() names, is not among them.
    static const QStringList fields = {
        QStringLiteral("Text38"), QStringLiteral("Text39"), QStringLiteral("Text40"), QStringLiteral("Text41"),
        QStringLiteral("Text42"), QStringLiteral("Text43"), QStringLiteral("Text44"), QStringLiteral("Text45"),
        QStringLiteral("Text46"), QStringLiteral("Text47"), QStringLiteral("Text50"), QStringLiteral("Text51")};
    return fields;
}

std::optional<PickList> pickList(const QString &field)
{
    // Only three fields have a list, and each carries its number and Kodlista together, so Text41
    // gets 24 and TpJelleg; any other name, an empty one included, yields nullopt.
    if (field == QStringLiteral("Text40"))
        return PickList{16, u("Keresőképtelen állományba felvétel"), codes::Kodlista::TpFelvMod};
    if (field == QStringLiteral("Text41"))
        return PickList{24, u("Táppénz jellege"), codes::Kodlista::TpJelleg};
    if (field == QStringLiteral("Text39"))
        return PickList{17, u("Keresőképtelen állomány megszüntetése"), codes::Kodlista::TpMegszMod};
    return std::nullopt;
}

QStringList pickEntries(const QString &field)
{
    // A field without a list yields an empty QStringList without consulting codes::kodlista.
    const auto l = pickList(field);
    return l ? codes::kodlista(l->lista) : QStringList();
}

QString pickValue(const QString &entry)
{
    // An empty entry gives an empty value; any longer entry keeps only its first character, so an
    // entry starting with "3" writes "3".
    return entry.left(1);
}

bool digitsOnly(const QString &field)
{
    return field == QStringLiteral("Text41") || field == QStringLiteral("Text43") || field == QStringLiteral("Text45");
}

bool keyPasses(const QString &field, QChar c)
{
    if (!digitsOnly(field))
        return true;
    // Control characters other than Backspace (code 8) fail here, but eventFilter consults this
    // only for characters from code 32 up typed without Ctrl, so control keys reach the field
    // there anyway. Example: in Text43, '7' and ',' pass while '.' and 'a' do not.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QChar(8);
}

Moves moves(const QString &field)
{
    // The chain Text40, Text41, MaskEdBox5, Text43, Text44 serves Enter and Down, and runs
    // reversed for Up; the ends carry an empty name, and fields outside the chain get both names
    // empty, which eventFilter treats as an Enter that stays.
    if (field == QStringLiteral("Text40"))
        return {QStringLiteral("Text41"), QString()};
    if (field == QStringLiteral("Text41"))
        return {QStringLiteral("MaskEdBox5"), QStringLiteral("Text40")};
    if (field == QStringLiteral("MaskEdBox5"))
        return {QStringLiteral("Text43"), QStringLiteral("Text41")};
    if (field == QStringLiteral("Text43"))
        return {QStringLiteral("Text44"), QStringLiteral("MaskEdBox5")};
    if (field == QStringLiteral("Text44"))
        return {QString(), QStringLiteral("Text43")};
    return {};
}

std::optional<QString> leaveCheck(const QString &field, const QString &text, bool altEng)
{
    // While Alt_eng is on, no field is checked, whatever its text.
    if (altEng)
        return std::nullopt;
    if (field == QStringLiteral("Text40")) {
        static const QStringList modes = {QStringLiteral("I"), QStringLiteral("A"), QStringLiteral("D"),
                                          QStringLiteral("H"), QStringLiteral("V")};
        // The match is exact and case-sensitive with no trimming, so an empty field, "i" or " I"
        // all fail.
        if (!modes.contains(text))
            return u("Nincs ilyen típusú 'Táppénzes felvételi mód'!");
        return std::nullopt;
    }
    if (field == QStringLiteral("Text41")) {
        const QString t = text.trimmed();
        // A blank Text41 passes; a non-empty value must be an integer from 0 to 8, so "08" passes
        // as 8 while "9" or "1,5" fail.
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        const int k = t.toInt(&ok);
        if (!ok || k < 0 || k > 8)
            return u("Nem megfelelő 'Táppénz jelleg' kód!");
    }
    return std::nullopt;
}

bool correctionFieldsShown(const QString &ssPanel55)
{
    // Blanks around the panel caption are ignored; any other text, the empty one included, hides
    // the correction fields.
    return ssPanel55.trimmed() == u("Javítás");
}

Look focusLook(const QString &field)
{
    // Text51 only turns white on focus: its text colour stays and its text is not selected.
    if (field == QStringLiteral("Text51"))
        return {Qt::white, QColor(), false};
    return {Qt::white, kFocusText, true};
}

Look leaveLook(const QString &)
{
    return {kSilver, kLeaveText, false};
}

Look changeLook(const QString &field)
{
    // Every field but Text51 gets an invalid background, which makes applyLook do nothing.
    if (field == QStringLiteral("Text51"))
        return {kLightYellow, kFocusText, true};
    return {QColor(), QColor(), false};
}

void applyLook(QWidget *field, const Look &look)
{
    // An invalid background leaves the field untouched, its text colour and selection included.
    if (!look.background.isValid())
        return;
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, look.background);
    if (look.text.isValid())
        pal.setColor(QPalette::Text, look.text);
    field->setPalette(pal);
    // The select-all is queued with the edit as context, so it runs after the current focus event
    // is handled and is dropped if the edit is destroyed first; widgets that are not QLineEdits
    // are coloured but never selected.
    if (look.selectAll)
        if (auto *e = qobject_cast<QLineEdit *>(field))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
}

SickPayFieldRules::SickPayFieldRules(QWidget *window, const QList<QLineEdit *> &fields, std::function<bool()> altEng,
                                     bool focusLooks)
    : QObject(window), m_altEng(std::move(altEng)), m_focusLooks(focusLooks)
{
    setObjectName(QStringLiteral("SickPayFieldRules"));
    for (QLineEdit *e : fields) {
        const QString name = e->objectName();
        // Names are checked only in debug builds; in other builds an unlisted field still gets the
        // filter.
        Q_ASSERT(frameFields().contains(name));
        e->installEventFilter(this);
        // Only Text51 is repainted on every text change, on top of the focus looks.
        if (name == QStringLiteral("Text51"))
            connect(e, &QLineEdit::textChanged, this, [e] { applyLook(e, changeLook(e->objectName())); });
    }
}

bool SickPayFieldRules::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QObject::eventFilter(watched, event);
    const QString name = field->objectName();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QString t = ke->text();
        // Printable characters typed without Ctrl are checked; returning true consumes the key, so
        // the field never receives it.
        if (!t.isEmpty() && t.at(0).unicode() >= 32 && !(ke->modifiers() & Qt::ControlModifier)
            && !keyPasses(name, t.at(0)))
            return true;
        // Enter in the fields without a move leaves the focus where it is.
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // An empty enterDown covers Text44 and every frame field outside the moves chain, and
        // Enter is consumed there.
        if (enter && moves(name).enterDown.isEmpty())
            return true;
        break;
    }
    case QEvent::FocusOut: {
        // Runs after the window's own focus handling, so the leave colours stay.
        if (m_focusLooks)
            QTimer::singleShot(0, field, [field, name] { applyLook(field, leaveLook(name)); });
        // A focus loss caused by switching windows or opening a popup is not treated as leaving
        // the field, so nothing is checked.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // m_checking stays set from scheduling the message until refuseAt has returned, so the
        // focus loss caused by the message itself neither checks again nor stacks a second
        // message.
        if (m_checking || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (const auto message = leaveCheck(name, field->text(), m_altEng && m_altEng())) {
            m_checking = true;
            // The message waits for the event loop, so the focus change in progress finishes
            // before refuseAt runs on the field.
            QTimer::singleShot(0, field, [this, field, message] {
                lum::ui::refuseAt(field, *message, lum::ui::Critical, QStringLiteral("Hiba"));
                m_checking = false;
            });
        }
        break;
    }
    case QEvent::FocusIn:
        if (m_focusLooks)
            QTimer::singleShot(0, field, [field, name] { applyLook(field, focusLook(name)); });
        break;
    default:
        break;
    }
    // Every event not consumed above goes on to the field.
    return QObject::eventFilter(watched, event);
}

} // namespace lum::sheet::tappenzmezok
