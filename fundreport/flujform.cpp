#include "fundreport/flujform.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "fundreport/flagreset.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "shell/longrun.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace lum::fundreport {
namespace {
// A "####.##" month field with a blank prompt.
ui::MaskedEdit *monthField(const ui::FormBuilder &b, const QString &name, ui::Twips at)
{
    return b.place(new ui::MaskedEdit(QStringLiteral("####.##"), QLatin1Char(' '), b.container()), name, at);
}

} // namespace


flujForm::flujForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flujForm"));
    setWindowTitle(QStringLiteral("Floppy mezők visszaírása"));
    ui::FormBuilder b(this);
    SSPanel1 = b.label(QStringLiteral("SSPanel1"), QStringLiteral("Időszak (éééé.hh): "), {120, 120, 2400, 345});
    SSPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MaskEdBox1 = monthField(b, QStringLiteral("MaskEdBox1"), {2580, 120, 1000, 345});
    SSPanel2 = b.label(QStringLiteral("SSPanel2"), QStringLiteral("-"), {3620, 120, 240, 345}, Qt::AlignCenter);
    MaskEdBox2 = monthField(b, QStringLiteral("MaskEdBox2"), {3900, 120, 1000, 345});
    Option1 = b.make<QRadioButton>(QStringLiteral("Option1"), {240, 600, 1500, 285});
    Option1->setText(QStringLiteral("Eredeti"));
    Option2 = b.make<QRadioButton>(QStringLiteral("Option2"), {1800, 600, 1500, 285});
    Option2->setText(QStringLiteral("Javított"));
    Option3 = b.make<QRadioButton>(QStringLiteral("Option3"), {3360, 600, 1500, 285});
    Option3->setText(QStringLiteral("Mindkettő"));
    Option3->setChecked(true); // the three form one choice (one parent)
    Command1 = b.button(QStringLiteral("Command1"), QStringLiteral("Visszaállítás"), {5100, 120, 1800, 465});
    Label2 = b.label(QStringLiteral("Label2"), QStringLiteral("0"), {5100, 660, 1800, 285}, Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = b.make<QProgressBar>(QStringLiteral("ProgressBar1"), {120, 1080, 6780, 300});
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    screen::resizeTwips(this, 7140, 1900);

    // Colours on focus, no text selection and no key filter beyond the mask.
    for (ui::MaskedEdit *f : {MaskEdBox1, MaskEdBox2})
        ui::applyFocusStyle(f, {true, false, true});
    ui::setFieldKeys(MaskEdBox1, {ui::focusTo(MaskEdBox2), ui::focusTo(MaskEdBox2), {}, {}});
    ui::setFieldKeys(MaskEdBox2, {{}, {}, ui::focusTo(MaskEdBox1), {}});
    connect(Command1, &QPushButton::clicked, this, &flujForm::Floppy_Visszaallit);
}

void flujForm::showEvent(QShowEvent *event)
{
    // Shown by the program, not restored from the task bar: a window brought
    // back stays where the user left it.
    if (!event->spontaneous())
        screen::centre(this);
    QWidget::showEvent(event);
}

void flujForm::Floppy_Visszaallit()
{
    // The reset and its message: a close of the main window waits for them.
    const shell::LongRun longRun;
    Label2->setText(QStringLiteral("0"));
    ProgressBar1->setValue(0);
    const FlagChoice choice = Option1->isChecked()   ? FlagChoice::Regular
                              : Option2->isChecked() ? FlagChoice::Correction
                                                     : FlagChoice::Both;
    FlagReset r;
    try {
        // The count and the update of a period's flags can take seconds over
        // a large table: the bar is busy and the window repaints meanwhile.
        // The user's input waits until the reset is over.
        ProgressBar1->setRange(0, 0);
        const auto idle = qScopeGuard([this] {
            if (ProgressBar1->maximum() == 0)
                ProgressBar1->setRange(0, 1);
        });
        const auto pumps = data::pumpsOn({data::DbFile::Lumdata}, data::runEventsWithoutInput);
        r = fundreport::Floppy_Visszaallit(MaskEdBox1->maskText(), MaskEdBox2->maskText(), choice);
    } catch (const data::DbError &e) {
        ui::msgBox(data::userReason(e), ui::OkOnly | int(ui::Critical), QString(), this);
        return;
    }
    switch (r.end) {
    case FlagReset::EmptyFirst: ui::refuseAt(MaskEdBox1, kNoFirstMonth, ui::OkOnly | int(ui::Critical)); return;
    case FlagReset::EmptyLast: ui::refuseAt(MaskEdBox2, kNoLastMonth, ui::OkOnly | int(ui::Critical)); return;
    case FlagReset::NothingFound:
        ui::msgBox(kNothingToReset, ui::OkOnly | int(ui::Exclamation), QString(), this);
        return;
    case FlagReset::Done:
        break;
    }
    Label2->setText(QString::number(r.sheets));
    ProgressBar1->setRange(0, r.sheets);
    ProgressBar1->setValue(r.sheets);
    ui::msgBox(kResetDone, ui::OkOnly | int(ui::Information), QString(), this);
}

} // namespace lum::fundreport
