/*
 * Runs one online TAJ check from the entry window and logs it. BIZTELL_1 validates the sheet's
 * TAJ, creates a UserForm1, fills in its request fields and starts EllenorzesInditas. query builds
 * a clsws_TAJInfo client, logs in and then calls getTajInfo. answered shows the result, drops the
 * client and runs the stored continuation. That continuation copies the answer into the sheet if
 * the sheet still holds the TAJ that was sent, writes a Tranzakciok row through logCheck, emits
 * finished and deletes the form; cancel ends a running check the same way, with an empty answer.
 */
#include "network/onlinecheck.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "sheet/lumad.h"
#include "sheet/tajcheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace lum::network {

namespace {

// With requester, mode and TAJ this gives 3 + 12 = 15 inputs, the exact count wsm_getTajInfo
// requires before it sends anything.
constexpr int kPersonalDataInputs = 12;
const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

QStringList getTajInfoInputs(const QString &requester, const QString &mode, const QString &taj)
{
    QStringList inputs{requester, mode, taj};
    for (int i = 0; i < kPersonalDataInputs; ++i)
        inputs << QString();
    return inputs;
}

bool logCheck(const QString &taj, const struct_TAJInfoReturn &answer, QString *error)
{
    try {
        QSqlQuery &q = data::prepared(
            data::DbFile::Biztell,
            QStringLiteral("INSERT INTO Tranzakciok (Datum, Kod, TAJ, Jogviszony, Hiba) VALUES (?, ?, ?, ?, ?)"));
        // The date is stored as text made from today's clock date, not as the time of the answer.
        q.addBindValue(dates::toText(clock::today()));
        q.addBindValue(answer.tranKod);
        q.addBindValue(taj);
        q.addBindValue(answer.jogviszony);
        q.addBindValue(answer.hibaSzoveg);
        data::exec(q);
        // The query is finished so that the driver fetches nothing more from it until it is
        // executed again.
        q.finish();
        return true;
    } catch (const data::DbError &e) {
        if (error)
            *error = data::userReason(e);
        return false;
    }
}

UserForm1::UserForm1(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("TAJ jogviszony ellenőrzés"));
    setObjectName(QStringLiteral("UserForm1"));
    ui::FormBuilder b(this);
    // Rows sit 360 twips apart from a 120-twip top, so row 3 is at 120 + 3 × 360 = 1200.
    const auto row = [](int n) { return 120 + n * 360; };
    const auto field = [&](QLineEdit *&edit, const QString &name, const QString &caption, int n) {
        b.label(QStringLiteral("Label_") + name, caption, {120, row(n), 1500, ui::kLineHeightTwips});
        edit = b.edit(name, {1700, row(n), 3000, ui::kLineHeightTwips});
    };
    field(TAJ, QStringLiteral("TAJ"), QStringLiteral("TAJ:"), 0);
    field(EllenorzesMod, QStringLiteral("EllenorzesMod"), QStringLiteral("Mód:"), 1);
    field(trkod, QStringLiteral("trkod"), QStringLiteral("Tranzakció:"), 2);
    field(jogviszony, QStringLiteral("jogviszony"), QStringLiteral("Jogviszony:"), 3);
    field(hibakod, QStringLiteral("hibakod"), QStringLiteral("Hibakód:"), 4);
    field(htext, QStringLiteral("htext"), QStringLiteral("Szöveg:"), 5);
    field(VizDijKot, QStringLiteral("VizDijKot"), QStringLiteral("Vizitdíj:"), 6);
    CommandButton2 =
        b.button(QStringLiteral("CommandButton2"), QStringLiteral("Ellenőrzés"), {120, row(7) + 120, 2200, 400});
    CommandButton1 =
        b.button(QStringLiteral("CommandButton1"), QStringLiteral("Próba"), {2500, row(7) + 120, 2200, 400});
    connect(CommandButton2, &QPushButton::clicked, this, [this] { CommandButton2_Click(); });
    connect(CommandButton1, &QPushButton::clicked, this, [this] { CommandButton1_Click(); });
    // The height is row(7) + 1100 = 2640 + 1100 = 3740 twips, which leaves room under the buttons
    // at row(7) + 120.
    screen::resizeTwips(this, 4900, row(7) + 1100);
}

UserForm1::~UserForm1() = default;

void UserForm1::setSheet(sheet::lumad *sheet)
{
    m_sheet = sheet;
}

void UserForm1::setRunning(bool running)
{
    // Both buttons stay disabled while a query runs, so a second click cannot replace m_client and
    // m_then mid-request.
    CommandButton1->setEnabled(!running);
    CommandButton2->setEnabled(!running);
}

void UserForm1::query(const QString &requester, std::function<void(const struct_TAJInfoReturn &)> then)
{
    const MyHeaders headers{sheet::lumad::ZudakLogin(), sheet::lumad::ZudakJelszo()};
    // The client is parented to the form, so it goes with the form if the form is destroyed first.
    m_client = new clsws_TAJInfo(readServiceSettings(), headers, this);
    m_then = std::move(then);
    setRunning(true);
    // The request fields are read now, so edits made during the login do not change what
    // getTajInfo sends.
    const QStringList inputs = getTajInfoInputs(requester, EllenorzesMod->text(), TAJ->text());
    // wsm_login calls its done whatever the login's outcome, so getTajInfo is always attempted
    // next; a failed login shows up there.
    m_client->wsm_login([this, inputs] {
        for (QLineEdit *e : {trkod, jogviszony, hibakod, htext, VizDijKot})
            e->clear();
        m_client->wsm_getTajInfo(inputs, [this](std::optional<struct_TAJInfoReturn> answer) {
            // deleteLater, because this code runs inside the client's own callback; the client is
            // deleted once control returns to the event loop.
            m_client->deleteLater();
            answered(answer);
        });
    });
}

void UserForm1::answered(const std::optional<struct_TAJInfoReturn> &answer)
{
    // Clearing m_client is what makes running() false again.
    m_client = nullptr;
    setRunning(false);
    // No record: every field of the answer empty.
    const struct_TAJInfoReturn record = answer.value_or(struct_TAJInfoReturn{});
    showAnswer(record);
    // m_then is emptied before the call, so the continuation can start another query without
    // having its own function overwritten while it runs.
    std::exchange(m_then, nullptr)(record);
}

void UserForm1::cancel()
{
    if (!running())
        return;
    // The client goes with its requests; the check ends as one without an
    // answer.
    delete m_client;
    // The continuation still runs; for the sheet's check this means an empty record is logged and
    // finished is emitted.
    answered(std::nullopt);
}

void UserForm1::showAnswer(const struct_TAJInfoReturn &answer)
{
    trkod->setText(answer.tranKod);
    jogviszony->setText(answer.jogviszony);
    hibakod->setText(answer.hibakod);
    htext->setText(answer.hibaSzoveg);
    VizDijKot->setText(answer.vizitdijKot);
}

void UserForm1::EllenorzesInditas()
{
    if (running())
        return;
    query(kRequester, [this](const struct_TAJInfoReturn &) {
        // Only into the sheet it was asked for, while it holds the TAJ that
        // was sent.
        if (m_sheet && m_sheet->record().Text15.trimmed() == TAJ->text())
            m_sheet->setOnlineCheckResult(trkod->text(), jogviszony->text(), VizDijKot->text(), htext->text());
        // The log row is built from the answer fields, which showAnswer has just filled from the
        // same record; hibakod is not among the logged values.
        struct_TAJInfoReturn logged;
        logged.tranKod = trkod->text();
        logged.jogviszony = jogviszony->text();
        logged.hibaSzoveg = htext->text();
        QString error;
        // A logging failure only warns; the check still finishes and the form still closes.
        if (!logCheck(TAJ->text(), logged, &error))
            ui::msgBox(QStringLiteral("Az ellenőrzés nem naplózható!") + kLineBreak + error, ui::Exclamation,
                       QStringLiteral("Figyelmeztetés"), m_sheet);
        // finished is emitted before close and deleteLater, so BIZTELL_1's handler ends the
        // sheet's check while the form still exists.
        emit finished();
        close();
        deleteLater();
    });
}

void UserForm1::CommandButton1_Click()
{
    if (running())
        return;
    // The trial only emits trialFinished: nothing reaches the sheet or the log, and the window
    // stays open.
    query(kTrialRequester, [this](const struct_TAJInfoReturn &) { emit trialFinished(); });
}

void BIZTELL_1(sheet::lumad &sheet)
{
    const QString taj = sheet.record().Text15;
    // An invalid TAJ stops here with a message and focus back in the field; no form is created.
    if (!sheet::TAJ_Ervenyes(taj)) {
        ui::msgBox(QStringLiteral("Nem megfelelő a TAJ szám!"), ui::Critical, QString(), &sheet);
        sheet.focusTajField();
        return;
    }
    // A second request while a check runs is ignored.
    if (sheet.onlineCheckRunning())
        return;
    // The sheet's previous result is cleared before the new check starts.
    sheet.setOnlineCheckResult(QString(), QString(), QString());

    // The form has no parent and is never shown; it deletes itself when the check ends.
    auto *form = new UserForm1;
    form->setSheet(&sheet);
    form->EllenorzesMod->setText(kModeByTaj);
    form->TAJ->setText(taj.trimmed());
    // The QPointer turns the sheet's cancel into a no-op once the form has already deleted itself.
    sheet.beginOnlineCheck([form = QPointer<UserForm1>(form)] {
        if (form)
            form->cancel();
    });
    QObject::connect(form, &UserForm1::finished, &sheet, [s = &sheet] { s->endOnlineCheck(); });
    // The check starts only after both hookups, so neither finished nor a cancel can be missed.
    form->EllenorzesInditas();
}

} // namespace lum::network
