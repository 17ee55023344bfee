/*
 * Connects the entry window lumad to its companion windows and gives those windows a shared look.
 * entryWindowOf wraps a lumad in a LumadEntry, a QObject child that forwards each EntryWindow call
 * to the window, and finds that child again on later calls by its object name. registerCompanions
 * stores lambdas in companionLinks(); each turns a lumad into its EntryWindow before it opens the
 * code picker, the EU sheet or the patient history, and a new window gets the sick-pay field
 * rules.
 */
#include "sheet/companions.h"

#include "platform/screen.h"
#include "sheet/kortortenet.h"
#include "sheet/lumad.h"
#include "sheet/lumad_kieg1.h"
#include "sheet/lumad_kieg2.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"
#include "sheet/sickpayfields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lum::sheet {

namespace companionui {

QWidget *titleStrip(QWidget *parent, const QString &name, const QString &title, const QString &closeName,
                    int widthTwips, QPushButton **closeButton)
{
    auto *strip = new QLabel(title, parent);
    strip->setObjectName(name);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(pal);
    QFont f = strip->font();
    f.setBold(true);
    strip->setFont(f);
    // The strip is a label, so its own text is the title, and the close button is its child and
    // moves with it.
    lum::screen::setGeometryTwips(strip, 0, 0, widthTwips, 315);
    auto *close = new QPushButton(QStringLiteral("X"), strip);
    close->setObjectName(closeName);
    close->setFocusPolicy(Qt::NoFocus);
    // The button is 285 twips square, 15 from the top and 30 from the right end: with widthTwips
    // 6000 it spans 5685 to 5970, inside the 315-high strip.
    lum::screen::setGeometryTwips(close, widthTwips - 315, 15, 285, 285);
    if (closeButton)
        *closeButton = close;
    return strip;
}

void fieldLook(QWidget *field, bool focused)
{
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, focused ? QColor(Qt::white) : QColor(192, 192, 192));
    pal.setColor(QPalette::Text, focused ? QColor(192, 0, 0) : QColor(128, 0, 0));
    field->setPalette(pal);
}

void panelLook(QWidget *panel)
{
    // Only labels get the sunken frame; any other widget passes through unchanged.
    if (auto *l = qobject_cast<QLabel *>(panel)) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
}

} // namespace companionui

namespace {

// The companion interface of the real entry window, a child of the window.
class LumadEntry : public QObject, public EntryWindow {
public:
    // Parenting to the window ties the wrapper's life to it; entryWindowOf searches for this
    // object name.
    explicit LumadEntry(lumad &w) : QObject(&w), m_w(w) { setObjectName(QStringLiteral("companionEntry")); }
    QWidget *widget() override { return &m_w; }
    SheetRecord record() const override { return m_w.record(); }
    void pickIntervention(const QString &code, const QString &name) override { m_w.pickIntervention(code, name); }
    void cancelInterventionPick() override { m_w.cancelInterventionPick(); }
    void pickDiagnosis(int field, const QString &code, const QString &name) override
    {
        m_w.pickDiagnosis(field, code, name);
    }
    void cancelDiagnosisPick(int field) override { m_w.cancelDiagnosisPick(field); }
    void pickCitizenship(const QString &rov, const QString &orszag) override { m_w.pickCitizenship(rov, orszag); }
    void cancelCitizenshipPick() override
    {
        // Only the focus moves back to Text8; its text and tooltip stay as they were.
        m_w.Text8->setFocus(Qt::OtherFocusReason);
    }
    EuSheet &euSheet() override { return m_w.euSheet(); }
    void sickPayContinue() override
    {
        m_w.prepareSickPayCase();
    }

private:
    lumad &m_w;
};

} // namespace

EntryWindow *entryWindowOf(lumad &window)
{
    // Only direct children are searched, and the cast checks that the object found is a
    // LumadEntry. The first call creates the wrapper and later calls find the same one.
    QObject *child = window.findChild<QObject *>(QStringLiteral("companionEntry"), Qt::FindDirectChildrenOnly);
    if (auto *e = dynamic_cast<LumadEntry *>(child))
        return e;
    return new LumadEntry(window);
}

void registerCompanions()
{
    CompanionLinks &links = companionLinks();
    links.codePicker = [](lumad &w, int mode) { openCodePicker(*entryWindowOf(w), mode); };
    // The EuSheet argument is unused: the EU-sheet window reaches the data through the entry
    // window's euSheet().
    links.euSheet = [](lumad &w, EuSheet &) { openEuSheet(*entryWindowOf(w)); };
    links.patientHistory = [](lumad &w, const PatientHistoryRequest &r) {
        openPatientHistory(*entryWindowOf(w), r);
    };
    // The sick-pay frame's field rules; the entry window colours the fields
    // on focus and on leaving itself.
    links.windowCreated = [](lumad &w) {
        // Runs for each new window; the Alt_eng lambda captures the window by reference and reads
        // it at each call, not once here.
        new tappenzmezok::SickPayFieldRules(&w, w.sickPayFields(), [&w] { return w.Alt_eng(); }, false);
    };
}

} // namespace lum::sheet
