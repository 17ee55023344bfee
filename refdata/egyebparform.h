#pragma once

#include "refdata/otherparams.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lum::refdata {

// The other parameters window "Egyéb paraméterek": the EGYEBPAR row and the
// sections VENY, ADATLAP_DEF, ELSZNYILNYOM, FRISSITES and AKVO of setup.ini,
// with the practice system's provider list and patient transfer.
class Egyebparform : public QWidget {
    Q_OBJECT
public:
    explicit Egyebparform(QWidget *parent = nullptr);

    QTabWidget *SSTab1;
    // "Adatlapok"
    QComboBox *Combo1;
    QLineEdit *Text2, *Text3, *Text4, *Text5, *Text6;
    QLineEdit *def_beavtip;
    QCheckBox *amblapFteltunt;
    QComboBox *elsznyilnyom;
    // "Felhasználói mezők": names Text7 ... Text11, lengths Text12 ... Text16
    QLineEdit *Text7, *Text8, *Text9, *Text10, *Text11, *Text12, *Text13, *Text14, *Text15, *Text16;
    // "Frissítés"
    QCheckBox *ProxyHasznalat;
    QLineEdit *ProxyCim, *ProxyPort, *webcim;
    // "Recept nyomtatás"
    QLineEdit *rect, *recb;
    // "Egyéb"
    QCheckBox *Check1, *Akvo_szink;
    QLineEdit *Akvo_eleresi_ut;
    QPushButton *Command3, *Command2, *Command1;
    QComboBox *AKVO_szolg_sel;
    QProgressBar *Akvo_foly;
    QCheckBox *frissuljone; // hidden: the folder picker is open
    QPushButton *SSCommand1, *SSCommand2;

    void Form_Activate();
    void SSCommand1_Click();   // "Tárol"
    void SSCommand2_Click();   // "Kilép"
    void Command3_Click();     // "...": the folder picker
    void Command2_Click();     // provider list
    void Command1_Click();     // patient transfer
    void AKVO_Szolg_friss();
    void AKVO_atadas();
    void Combo1_LostFocus();
    void def_beavtip_LostFocus();
    // The values of the fields.
    OtherParams params() const;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QLineEdit *> names() const;
    QList<QLineEdit *> lengths() const;
    void showListWhole();
    // Whether the EGYEBPAR row was read at the last load: its fields are
    // offered, and stored, only then.
    bool m_egyebparRead = true;
};

} // namespace lum::refdata
