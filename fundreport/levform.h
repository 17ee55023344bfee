#pragma once

#include "platform/mounts.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lum::ui {
class MaskedEdit;
}
namespace lum::print {
class qcPrinter;
}

namespace lum::fundreport {

// The monthly report window. The main window writes the mode into the
// hidden `Label1` after showing it: "0" regular report, "1" correction
// report, "E" EU-sheet report. The window proposes the period once, when it
// first learns its mode; the run checks the period and calls the report of
// its mode. A delivered regular or correction report leaves only closing;
// while a run works the window can be neither closed nor run again.
class levForm : public QWidget {
    Q_OBJECT
public:
    explicit levForm(QWidget *parent = nullptr);
    ~levForm() override;

    QLabel *Label1 = nullptr; // mode
    QLabel *SSPanel1 = nullptr, *SSPanel2 = nullptr, *SSPanel12 = nullptr;
    ui::MaskedEdit *MaskEdBox1 = nullptr, *MaskEdBox2 = nullptr, *Elsz = nullptr;
    QPushButton *Command1 = nullptr, *Command3 = nullptr;
    QLabel *SSPanel3 = nullptr, *SSPanel4 = nullptr, *SSPanel5 = nullptr, *SSPanel6 = nullptr;
    QLabel *SSPanel7 = nullptr, *SSPanel8 = nullptr, *SSPanel9 = nullptr, *SSPanel10 = nullptr;
    QLabel *SSPanel11 = nullptr, *SSPanel13 = nullptr, *SSPanel14 = nullptr, *SSPanel15 = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    // The window runs the regular ("0"), correction ("1") and EU ("E")
    // reports itself; the writers of further modes plug in here (a plugged
    // writer takes its mode over). A mode without a writer leaves its run
    // button disabled.
    using ModeRun = std::function<void(levForm &window)>;
    static void setModeRun(const QString &mode, ModeRun run);

    // The window's print document, made on first use: the EU report's cover note.
    print::qcPrinter &JelentNyomtDok();
    // How the cover note is shown: the print preview, or a test's own function.
    using Preview = std::function<void(print::qcPrinter &document)>;
    static void setPreview(Preview preview);

    QString mode() const;
    // The folder the run writes into, as the window fixed it (what lay
    // there too): nothing when there is no removable medium and no folder
    // was picked.
    std::optional<lum::mounts::FixedFolder> outputFolder() const;
    bool isRunning() const { return m_running; }

    void Form_Activate();
    void Leval_Futtat();
    void Command3_Click();

    // Progress shown during a run (also by the other modes' writers).
    void showProgress(const QString &what, int done, int total);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setControlsEnabled(bool periods, bool buttons);
    // A run's first moment: its text, the bar busy until the count is known;
    // its end, the bar empty when the count never came.
    void showStarting(const QString &what);
    void endBusy();
    // The files of a run are written and delivered: the bar busy.
    void showDelivering();
    // The count panels beside "Input rekord az adott időszakban", "Output
    // rekord" and "Összes beavatkozás (db)": the figures of the last delivered
    // run (no intervention count for the EU report, whose records carry none).
    void showRunCounts(qint64 selected, qint64 records, std::optional<qint64> interventions);
    void runPackedReport(bool correction);
    void EU_Jelent();
    std::unique_ptr<print::qcPrinter> m_document;
    bool m_periodProposed = false;
    std::pair<int, int> m_writtenBar; // the bar's maximum and value before it went busy to deliver
    bool m_running = false;
};

} // namespace lum::fundreport
