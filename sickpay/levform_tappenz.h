#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lum::sickpay {

// The weekly sick-pay report window. The main window writes the mode into
// the hidden `Label1` after showing it: "0" weekly report, "1" correction
// report; it is read when a run starts. After the first run that passes the
// checks the typed values stay fixed; a further run repeats the report.
class Levform_tappenz : public QWidget {
    Q_OBJECT
public:
    explicit Levform_tappenz(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // mode
    QLabel *SSPanel1 = nullptr, *SSPanel2 = nullptr, *SSPanel3 = nullptr, *SSPanel4 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr, *Text5 = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QPushButton *Command1 = nullptr, *Command3 = nullptr;
    QLabel *SSPanel6 = nullptr, *SSPanel7 = nullptr, *SSPanel11 = nullptr;
    QLabel *SSPanel13 = nullptr, *SSPanel14 = nullptr, *SSPanel15 = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    bool isRunning() const { return m_running; }

    void Tappenz_Leval_Futtat();
    void Command3_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showProgress(const QString &phase, int done, int total);
    // The name of the code typed into a field, shown in its label.
    void showName(QLabel *label, QString (*lookUp)(const QString &), const QString &code);
    bool m_running = false;
    QElapsedTimer m_sinceShown; // since the progress was last shown
};

} // namespace lum::sickpay
