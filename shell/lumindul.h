#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <functional>

class QAction;
class QDateTime;
class QLabel;
class QListWidget;
class QToolBar;
class QWidget;

namespace lum::ui {
class MaskedEdit;
}
namespace lum::data {
class DbError;
enum class DbFile;
} // namespace lum::data

namespace lum::shell {

// The main window: the program's start-up window, open for the whole run.
// Loading sizes, centres and titles it; VerzioEllenorzesek() is the last load
// step and runs separately (see runProgram()). Every activation runs the
// activation checks; its menus, toolbar and hover labels open the other
// windows through the child-window protocol (childwindows.h).
class lumindul : public QMainWindow {
    Q_OBJECT
public:
    explicit lumindul(QWidget *parent = nullptr);
    ~lumindul() override;

    static QString caption();

    // The database-format check, the last step of loading. False when the
    // program must end (Biztell.mdb is missing).
    bool VerzioEllenorzesek();

    // Whether another copy of the program was running when this one started
    // (the activation ends the program then), and the message that tells it
    // (empty: the program's own line alone).
    void setAnotherInstanceRunning(bool another, const QString &message = {})
    {
        m_anotherInstance = another;
        m_anotherInstanceText = message;
    }

    // The activation checks; run by every activation of the window.
    void runActivation();

    // Runs a start-up step with the window on the screen (runProgram's
    // StartUpSteps::onScreen): once the window is exposed, as a long run of
    // the window (shell/longrun.h), the step keeping the window's events going
    // (the data layer's pumps). When it lasts, a small window says `text`
    // with a busy bar. The activation checks wait for its end: an activation
    // meanwhile runs them once it is over, unless a close of the main window
    // given meanwhile has ended the program.
    void runOnScreen(const std::function<void()> &step, const QString &text);

    // Runs what a menu item, toolbar button or label does, by item name.
    void runItem(const QString &item);
    // Toolbar button 1 to 6.
    void runToolbarButton(int index);
    // The exit menu item: the question, then Minden_Bezar().
    void exitQuestion();

    // Ends the program at once. Closing the main window does the same, but
    // for a close asked for during a long run: that one waits for the run
    // and the windows of its result (shell/longrun.h).
    void endProgram();
    bool programEnded() const { return m_ended; }

    // The menu item (a submenu's menu action for items with children).
    QAction *item(const QString &name) const { return m_items.value(name); }
    QAction *toolbarButton(int index) const;
    QLabel *hoverLabel1() const { return Label1; }
    QLabel *hoverLabel3() const { return Label3; }
    QListWidget *warningList() const { return List1; }
    QLabel *warningHeading() const { return Label2; }

    // Controls of the client area.
    QWidget *Image1 = nullptr;                 // the window's picture
    QLabel *Label1 = nullptr;                  // "Verziókövetés" (hover label)
    QLabel *Label3 = nullptr;                  // "Frissítés" (hover label)
    QLabel *Label2 = nullptr;                  // heading of the warning list
    QListWidget *List1 = nullptr;              // warnings of the activation checks
    lum::ui::MaskedEdit *MaskEdBox5 = nullptr; // today's date
    lum::ui::MaskedEdit *MaskEdBox6 = nullptr; // time of the last activation

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildClientArea();
    void startConverter(const QString &fileName);
    void reportActivationFailure(const QString &text);
    bool readForCheck(lum::data::DbFile file, const QString &failure, const std::function<void()> &read,
                      bool tellEveryFailure = true);
    void checkInstitutionRecord();
    void askWorkstation();
    void listFirstStartWarnings();
    void startOnScreenStep(int triesLeft);
    // The date and time fields: the clock's now.
    void showDateAndTime(const QDateTime &now);

    QHash<QString, QAction *> m_items;
    QToolBar *m_toolbar = nullptr;
    bool m_anotherInstance = false;
    QString m_anotherInstanceText;
    bool m_workstationDeclined = false; // the user chose not to set it in this run
    bool m_firstStartRun = false;       // this run found the first-start flag set and cleared it
    bool m_ended = false;
    bool m_activating = false;
    bool m_lockMet = false; // this activation met a file another program holds locked
    // Files whose lock another program holds, told to the user and not seen
    // free since: the activation's checks do not wait for them again.
    QList<lum::data::DbFile> m_toldLocks;
    bool m_sizedWithFrame = false;
    QSet<QString> m_reportedFailures;
    std::function<void()> m_onScreenStep; // the start-up step on the screen, until it has run
    QString m_onScreenText;
    bool m_activationWaits = false; // an activation came while the step was to run or ran
};

// Closes every loaded window in load order; reaching the main window, which
// was loaded first, ends the program.
void Minden_Bezar();

// The start-up steps of the layers above the shell.
struct StartUpSteps {
    // Runs once the single-instance lock is held by this copy alone, before
    // the main window loads: what must be done before anything opens the
    // files. Nothing waits for another program's lock here.
    std::function<void()> beforeWindow;
    // Runs once the main window is on the screen (lumindul::runOnScreen):
    // work over the whole folder that may take seconds; `onScreenText` says
    // what it does while it lasts, and a step of several parts tells each
    // part as it begins (setStartUpStepText).
    std::function<void()> onScreen;
    QString onScreenText;
};

// What the start-up step on the screen does from now on, in the small window
// that shows while it lasts; nothing when no step runs.
void setStartUpStepText(const QString &text);

// The program's start: the single-instance lock, the main window, its format
// check and the event loop. Returns the exit code. Call with a QApplication.
// The steps run only in the copy that holds the lock alone.
int runProgram(const StartUpSteps &steps);
int runProgram(const std::function<void()> &beforeWindow = {});

// Registers the shell's own windows (about box) with the child-window
// registry; the main window does it when it is created.
void registerShellWindows();

} // namespace lum::shell
