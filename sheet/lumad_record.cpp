// The binding of the entry window's fields to the sheet record.
#include "sheet/lumad.h"
#include "sheet/lumad_rules.h"
#include "sheet/lumad_widgets.h"
#include "sheet/sickpay.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace lum::sheet {

namespace {

// Fields and panels of the record and the controls that show them, in the
// order the new-sheet preparation writes them. The TAJ comes before the
// patient block, so that a record's own patient values win over the look-up
// that writing the TAJ runs, and the postcode before the place, for the same
// reason.
struct Binding {
    QString SheetRecord::*member;
    lumadrules::Control control;
};

#define B(m) Binding{&SheetRecord::m, lumadrules::control<&lumad::m>}
const Binding kBindings[] = {
    B(SSPanel55), B(SSPanel2), B(intcim),
    B(SSPanel36), B(SSPanel39), B(SSPanel57), B(SSPanel58), B(SSPanel59), B(SSPanel96),
    B(Text1), B(Text2), B(Text3),
    B(Text15), B(jogviszony), B(VizDijKot), B(tranzkod),
    B(Text4), B(Text5), B(Text6), B(Text7), B(Text8), B(Text9), B(Text10), B(KGYSzam), B(KGYLe),
    B(Text12), B(Text16), B(Text17), B(MaskEdBox4),
    B(Text19), B(Text20), B(Text21), B(Text22),
    B(Text31), B(Text32), B(Text33), B(Text34), B(Text35),
    B(Text36), B(Text37), B(BeavJelleg),
    B(Text38), B(Text39), B(Text40), B(Text41), B(Text42), B(Text43), B(Text44), B(Text45), B(Text46), B(Text47),
    B(Text48), B(Text50), B(Text51), B(Text52), B(VizDijOsszeg),
    B(Text65), B(Text66), B(Text67), B(Text68), B(Text69), B(Text70), B(Text71), B(Text72), B(Text73), B(Text74),
    B(Text75),
    B(MaskEdBox1), B(MaskEdBox2), B(MaskEdBox3), B(BeutaloKelte),
    B(Text18), B(Text23), B(Text24), B(Text25), B(Text26), B(Text27), B(Text28), B(Text29), B(Text30),
    B(Text49),
    B(Text11), B(Text13), B(Text14),
    B(SSPanel54), B(SSPanel63),
    B(SSPanel65), B(SSPanel87), B(SSPanel88), B(SSPanel89), B(SSPanel90), B(SSPanel91), B(SSPanel92), B(SSPanel93),
    B(MaskEdBox5), B(MaskEdBox6),
};
#undef B

} // namespace

void lumad::setRecord(const SheetRecord &rec)
{
    m_eu = rec.eu;
    for (const Binding &b : kBindings)
        setText(b.control(*this), rec.*(b.member));
    Check1->setChecked(rec.Check1);
    m_tappenzAlap = rec.tappenzAlap;
    showParentFields(rec);
    // A loaded case opens the frame's fields of what its code does to it.
    if (const int k = keresokepessegKod(rec.Text25); k > 0 && k < 6)
        enableSickPayFields(k < 3, k >= 3);
    if (!rec.Text6.trimmed().isEmpty())
        m_storedPlace = {rec.Text5.trimmed(), rec.Text6};
    refreshInterventions();
}

SheetRecord lumad::record() const
{
    SheetRecord rec;
    for (const Binding &b : kBindings)
        rec.*(b.member) = text(b.control(*this));
    rec.Check1 = Check1->isChecked();
    rec.tappenzAlap = m_tappenzAlap;
    std::size_t i = 0;
    for (const QWidget *userField : {Text65, Text66, Text67, Text68, Text69})
        rec.felhHasznalt[i++] = !userField->isHidden();
    rec.eu = m_eu;
    return rec;
}

QWidget *lumad::controlOf(QString SheetRecord::*field) const
{
    for (const Binding &b : kBindings)
        if (b.member == field)
            return b.control(*this);
    return nullptr;
}

} // namespace lum::sheet
