#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lum::exchange {

struct KonvFeedback;

// The conversion window. The main window writes the mode into the hidden
// `tipus` after showing it: "1" the DOS conversion of the ticked dBASE tables,
// "2" the conversion of a version 1.x data file; the window reads it when it
// is activated. A run disables the inputs for good: a further run needs the
// window opened again.
class KonvForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit KonvForm(QWidget *parent = nullptr);

    QLabel *tipus = nullptr;
    QLabel *Label2 = nullptr; // heading
    QLabel *Label3 = nullptr; // folder label
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Konv12Button = nullptr;
    QLabel *Label1 = nullptr;    // "Mindent kijelöl"
    QLabel *SSPanel11 = nullptr; // header of the progress column
    std::array<QCheckBox *, kRows> Check1{};
    std::array<QLabel *, kRows> SSPanel{};           // row labels SSPanel1 to SSPanel10
    std::array<QProgressBar *, kRows> ProgressBar{}; // ProgressBar1 to ProgressBar10
    std::array<QLabel *, kRows> CountPanel{};        // SSPanel13 to SSPanel22
    std::array<QLabel *, kRows> Image1{};            // done marks

    bool isRunning() const { return m_running; }

    // The folder proposed when the window loads: the one of the last run
    // (setup.ini [KONVERTALAS] UTVONAL), else the user's home folder.
    static QString proposedFolder();

    void Form_Activate();
    void Label1_Click();
    void Command1_Click();
    void Command2_Click();
    void Konv12Button_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KonvFeedback feedback();
    void setLinkHover(bool over);
    static void rememberFolder(const QString &folder);
    bool m_running = false;
};

} // namespace lum::exchange
