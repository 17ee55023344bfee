#pragma once

#include "platform/fieldkeys.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lum::ui {
class MaskedEdit;
}

namespace lum::refdata {

struct Institution;

// The institution record window: the provider's name, codes, address, bank
// account and tax number (table intezet), and the login of the online
// insurance-status check (section ZUDAK of setup.ini).
class intad : public QWidget {
    Q_OBJECT
public:
    explicit intad(QWidget *parent = nullptr);

    QLineEdit *Text1;    // name
    QLineEdit *Text2;    // GYÓGYINFOK code
    QLineEdit *Text3;    // doctor code
    QLineEdit *Text4;    // provider code
    QLineEdit *Irsz;     // postcode
    QLineEdit *Text5;    // place name
    QLineEdit *Cim;      // street address
    ui::MaskedEdit *MaskEdBox1; // bank account
    ui::MaskedEdit *MaskEdBox2; // tax number
    QLineEdit *Text8;    // KVF code
    QLineEdit *Text6;    // login
    QLineEdit *Text7;    // password
    // The headings and the field labels.
    QLabel *Label10, *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label11, *Label12,
        *Label13;
    QCheckBox *SSCheck1; // hidden: the fields have been loaded
    QLabel *SSPanel9;    // status line
    QPushButton *SSCommand1; // "Tárol"
    QPushButton *SSCommand2; // "Kilépés"

    void Form_Activate();
    void SSCommand1_Click();
    void SSCommand2_Click();
    // The record as the fields hold it.
    Institution fields() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void Irsz_Change();
    // Checks the record's fields and writes intezet; false when a check or
    // the write refused (told in the status line or a box).
    bool storeRecord();
    QWidget *field(int number) const;
    // The fields of the intezet record (all but the login and the password).
    QList<QWidget *> recordFields() const;
    QList<QWidget *> m_order;
    // Whether the record was read when the fields were loaded: its fields
    // are offered, and stored, only then.
    bool m_recordRead = true;
};

} // namespace lum::refdata
