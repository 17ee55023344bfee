#pragma once

#include "network/tajinfo.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace lum::sheet {
class lumad;
}

// The online insurance-status check of the entry window: BIZTELL_1 checks
// the TAJ and runs the check window UserForm1, which asks the service, writes
// the answer into the entry window and logs the check in Tranzakciok of
// Biztell.mdb; the sheet save later links that row to the stored sheet.
namespace lum::network {

// The requester codes: the check from the sheet, and the trial query.
inline const QString kRequester = QStringLiteral("kz");
inline const QString kTrialRequester = QStringLiteral("aaaa");
inline const QString kModeByTaj = QStringLiteral("01");

// The fifteen inputs of getTajInfo: requester, mode, TAJ, and the twelve
// personal-data fields and the date empty.
QStringList getTajInfoInputs(const QString &requester, const QString &mode, const QString &taj);

// One row of the check log: today's date, the transaction code, the TAJ
// sent, the status and the explanation (Adatlap stays empty until the save
// links the row). False, with the database's message in *error, when the
// row could not be written.
bool logCheck(const QString &taj, const struct_TAJInfoReturn &answer, QString *error = nullptr);

// The check window: one request and its answer. It is not shown while the
// sheet's check runs; it exists for one check and closes itself after it.
class UserForm1 : public QWidget {
    Q_OBJECT
public:
    explicit UserForm1(QWidget *parent = nullptr);
    ~UserForm1() override;

    // The entry window that receives the answer.
    void setSheet(sheet::lumad *sheet);

    // Runs the check for the request in the fields, writes the answer into the
    // entry window, logs it and closes the window; finished() comes first.
    void EllenorzesInditas();
    // The trial query: the same request with the requester code "aaaa"; only
    // the window's answer fields are filled, the window stays open.
    void CommandButton1_Click();
    void CommandButton2_Click() { EllenorzesInditas(); }

    bool running() const { return m_client != nullptr; }
    // Stops the request under way: the check goes on as one that got no
    // answer (the empty answer written and logged).
    void cancel();

    // request
    QLineEdit *TAJ = nullptr, *EllenorzesMod = nullptr;
    // answer
    QLineEdit *trkod = nullptr, *jogviszony = nullptr, *hibakod = nullptr, *htext = nullptr, *VizDijKot = nullptr;
    QPushButton *CommandButton1 = nullptr, *CommandButton2 = nullptr;

signals:
    void finished();
    void trialFinished();

private:
    void query(const QString &requester, std::function<void(const struct_TAJInfoReturn &)> then);
    void answered(const std::optional<struct_TAJInfoReturn> &answer);
    void showAnswer(const struct_TAJInfoReturn &answer);
    void setRunning(bool running);

    QPointer<sheet::lumad> m_sheet;
    clsws_TAJInfo *m_client = nullptr;
    std::function<void(const struct_TAJInfoReturn &)> m_then; // what follows the answer
};

// BIZTELL_1: the check of the TAJ in the entry window's TAJ field (the
// entry window's online-check link).
void BIZTELL_1(sheet::lumad &sheet);

} // namespace lum::network
