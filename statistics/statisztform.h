#pragma once

#include "statistics/lists.h"

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lum::print {
class qcPrinter;
}
namespace lum::ui {
class MaskedEdit;
}

namespace lum::statistics {

// The statistics window. A statistics menu shows it, writes the mode ("1" to
// "8") into the hidden Label1 and makes one of the three frames visible; the
// frame's button checks the fields, composes the mode's list into the
// window's document and previews it.
class statisztForm : public QWidget {
    Q_OBJECT
public:
    explicit statisztForm(QWidget *parent = nullptr);
    ~statisztForm() override;

    QLabel *Label1;

    // First frame (modes 1 and 5).
    QGroupBox *betnaploFrame;
    QLabel *SSPanel1, *SSPanel2, *SSPanel3, *SSPanel4, *SSPanel5, *SSPanel6, *SSPanel8, *Label4;
    std::array<QCheckBox *, 11> SSCheck1;
    QCheckBox *SSCheck2;
    QPushButton *Command2, *Command4;
    ui::MaskedEdit *MaskEdBox1, *MaskEdBox2;
    QLineEdit *Text1, *Text2;
    QProgressBar *ProgressBar1;

    // Second frame (modes 2, 3 and 4).
    QGroupBox *haviosszFrame;
    QLabel *SSPanel9, *SSPanel10, *SSPanel11, *SSPanel12, *SSPanel13, *SSPanel14, *SSPanel15, *SSPanel16, *SSPanel17,
        *SSPanel18, *Label3;
    ui::MaskedEdit *MaskEdBox3, *MaskEdBox4;
    QLineEdit *Text3, *Text4, *Text5;
    QRadioButton *SSOption4;
    QPushButton *Command5;
    QProgressBar *ProgressBar2;

    // Third frame (modes 6, 7 and 8).
    QGroupBox *egyeniFrame;
    QLabel *SSPanel19, *SSPanel20, *SSPanel21, *SSPanel22, *SSPanel23, *SSPanel25, *Label2;
    ui::MaskedEdit *MaskEdBox5, *MaskEdBox6;
    QLineEdit *Text6;
    QCheckBox *osszMunkahely;
    QPushButton *Command6;
    QProgressBar *ProgressBar3;

    int StatMode() const;
    // Whether a list is being built and previewed now.
    bool isRunning() const { return m_running; }
    void Form_Activate();
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void SSCheck2_Click();
    // Interval check of the first frame (Enter in MaskEdBox2, leaving it).
    void MaskEdBox2_Check();
    // Category check of Text5 when it loses the focus.
    void Text5_LostFocus();

    print::qcPrinter &StatNyomtDok();

    // While a list is built, pending events (repaints, the progress bar; input
    // waits) run at most this often (milliseconds; tests set 0 to see them
    // run inside short statements).
    static int &eventsEveryMs();
    // How the composed document is shown; the print preview unless a test
    // replaces it.
    static std::function<void(print::qcPrinter &)> &previewer();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RunFields fields() const;
    // Composes the list of the mode and previews it; false when it failed.
    bool runAndPreview(int mode, QProgressBar *bar);
    // Runs pending events, input aside, when eventsEveryMs has passed since the last time.
    void letEventsRun();
    // The bar at value of kBarSteps, repainted for every pixel its fill
    // grows; then the events when they are due.
    void showProgress(QProgressBar *bar, int value);
    // The bar's scale: the list's progress fills kListShare of it, the count
    // of the document's pages before the preview the rest.
    static constexpr int kBarSteps = 1000;
    static constexpr int kListShare = 950;
    void setRunning(bool running);

    std::unique_ptr<print::qcPrinter> m_doc;
    QStringList m_categories;
    bool m_running = false;
    bool m_freshStart = true; // opened and not yet activated
    QString m_activatedMode;  // the mode of the last activation
    bool m_checking = false;
    QElapsedTimer m_sinceEvents;
    int m_barPixels = -1; // the bar's filled pixels when it was last told to repaint
};

} // namespace lum::statistics
