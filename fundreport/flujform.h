#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lum::ui {
class MaskedEdit;
}

namespace lum::fundreport {

// "Floppy mezők visszaírása": sets the report flags of a range of months
// back to 0, so that those sheets are reported again.
class flujForm : public QWidget {
    Q_OBJECT
public:
    explicit flujForm(QWidget *parent = nullptr);

    QLabel *SSPanel1 = nullptr, *SSPanel2 = nullptr;
    ui::MaskedEdit *MaskEdBox1 = nullptr, *MaskEdBox2 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    void Floppy_Visszaallit();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace lum::fundreport
