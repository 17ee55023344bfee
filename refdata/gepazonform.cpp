/*
 * Edits the workstation identifier in a small window. Each activation loads the stored value with
 * loadGepazon into Text1. "Tárol", or Enter in the field, passes the text to storeGepazon and
 * closes the window on success; a refusal is shown at the field, which keeps the focus.
 */
#include "refdata/gepazonform.h"
#include "platform/activation.h"
#include "platform/fieldkeys.h"
#include "refdata/workstation.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lum::refdata {

gepazonform::gepazonform(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gepazonform"));
    setWindowTitle(QStringLiteral("Gépazonosító "));
    const ui::FormBuilder b(this);
    Label1 = b.label(QStringLiteral("Label1"), QStringLiteral("Gépazonosító"), {240, 300, 1400, 300});
    // The field accepts at most kGepazonLength characters.
    Text1 = b.edit(QStringLiteral("Text1"), {1700, 260, 900, 360}, kGepazonLength);
    SSCommand1 = b.button(QStringLiteral("SSCommand1"), QStringLiteral("Tárol"), {1700, 800, 900, 400});
    // A click on the button takes the focus.
    SSCommand1->setFocusPolicy(Qt::StrongFocus);
    screen::resizeTwips(this, 3300, 1700);

    // The field keeps its focus colours when the focus leaves it.
    ui::applyFocusStyle(Text1, {true, true, false});
    // Enter in the field stores, as "Tárol" does; the other keys are left unbound.
    ui::setFieldKeys(Text1, {[this] { SSCommand1_Click(); }, {}, {}, {}});
    connect(SSCommand1, &QPushButton::clicked, this, &gepazonform::SSCommand1_Click);
}

void gepazonform::changeEvent(QEvent *event)
{
    if (ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void gepazonform::Form_Activate()
{
    // A read failure empties the field and shows the reason, so a later store writes the empty
    // text unless the user types a value.
    try {
        ui::setTextWhole(Text1, loadGepazon());
    } catch (const data::DbError &e) {
        Text1->clear();
        ui::msgBox(data::userReason(e), ui::Critical, QStringLiteral("Hiba"), this);
    }
}

void gepazonform::SSCommand1_Click()
{
    const Outcome outcome = storeGepazon(Text1->text());
    // The window stays open on a refusal, so the value can be corrected in place.
    if (!outcome.ok()) {
        ui::refuseAt(Text1, outcome.message, outcome.style, outcome.title);
        return;
    }
    close();
}

} // namespace lum::refdata
