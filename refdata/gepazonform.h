#pragma once

#include "platform/fieldkeys.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lum::refdata {

// The workstation identifier window: shows and stores the identifier that
// begins every sheet identifier issued here. Closed by its title bar or by a
// successful store.
class gepazonform : public QWidget {
    Q_OBJECT
public:
    explicit gepazonform(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Text1;
    QPushButton *SSCommand1;

    // Every activation: the stored identifier into the field.
    void Form_Activate();
    // "Tárol" (and Enter in the field): checks, stores, closes.
    void SSCommand1_Click();

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace lum::refdata
