#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lum::ui {
class MaskedEdit;
}

namespace lum::exchange {

// The exchange window: the export of a period into the exchange database
// ("FCREATE"), the import of another workstation's export ("FCOPY") and the
// daily backup ("NAPIMENT"). The main window writes the mode into the hidden
// `tipus` and sets the captions after showing it; `Indit` runs the action its
// caption names. The work itself is in exchangedb.h.
class OsszeMasolasForm : public QWidget {
    Q_OBJECT
public:
    explicit OsszeMasolasForm(QWidget *parent = nullptr);

    QLabel *tipus = nullptr;
    QPushButton *Indit = nullptr;
    QPushButton *UtGomb = nullptr;
    QLabel *SSPanel1 = nullptr, *SSPanel2 = nullptr, *SSPanel3 = nullptr;
    ui::MaskedEdit *Tol = nullptr, *Ig = nullptr;
    QLabel *utvonal = nullptr;
    QProgressBar *OsszAllapot = nullptr;
    QLabel *Nulla = nullptr, *Akt = nullptr, *Maximum = nullptr;
    QLabel *OK = nullptr;

    bool isRunning() const { return m_running; }

    void Indit_Click();
    void UtGomb_Click();
    void FloppyCreate();
    void NapiFloppy();
    void FloppyCopy();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The export (backup: true for the daily backup's folder).
    void exportTo(bool backup);
    void beginRun();
    void endRun();
    void showProgress(int value, int maximum, const QString &label);
    void showCopyProgress(int pagesDone, int pages);
    // The window repaints while a run works (also from inside its statements).
    void repaintDuringRun();
    bool m_running = false;
    QElapsedTimer m_sinceRepaint;
    // The day's folder the menu proposed: every backup of this window starts
    // from it, so that a third one of the day is yyyymmdd_3, not yyyymmdd_2_2.
    QString m_backupBase;
};

} // namespace lum::exchange
