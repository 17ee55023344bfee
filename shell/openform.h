#pragma once

#include <QListWidget>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lum::shell {

// Rules of the path picker, apart from the window.
namespace picker {

// The file pattern of a request code: "3" *.dbf, "4" osszedata.mdb,
// "5" AKVO.mdb, any other *.txt. Names match without regard to case.
QString filePattern(const QString &code);
// One trailing "/" goes: the text's first (length of the trimmed text - 1)
// characters when the trimmed text ends with "/". The root folder "/" alone
// keeps its "/" (it would otherwise name no folder at all).
QString dropTrailingSeparator(const QString &text);
// Where the practice system keeps its database: its folder in the Windows
// program tree of the user's compatibility prefix.
QString akvoStartFolder();
// The mount point whose file system holds the path ("/" at least).
QString driveOf(const QString &path);
// The folder a drive opens in: the working folder when it lies on that
// drive, otherwise the drive's root.
QString currentFolderOfDrive(const QString &driveRoot);
// 0, or the error number of opening the folder (53, 68, 70, 75, 76 ...); 68
// for a folder whose volume does not answer within lum::mounts::kAnswerLimitMs.
int folderError(const QString &folder);

// The captions of the caller's drive panels for a chosen folder; empty when
// the folder's file system cannot be read or does not answer in time.
struct DrivePanels {
    QString drive, total, free;
    bool valid = false;
};
DrivePanels drivePanels(const QString &folder);

} // namespace picker

// The folder list: the chosen folder's ancestors, itself and its subfolders;
// a folder is opened by double-click.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget *parent = nullptr);
    QString path() const { return m_path; }
    void setPath(const QString &path);
signals:
    void changed();

private:
    QString m_path;
};

// The path picker: the one window in which the user chooses a folder. The
// caller shows it (showOpenform), the request code in the hidden label
// `fajta` tells what it is for; the chosen folder goes back into the caller's
// field and into kimenetiUtvonal().
class openform : public QWidget {
    Q_OBJECT
public:
    explicit openform(QWidget *parent = nullptr);

    QComboBox *Drive1 = nullptr;
    DirList *Dir1 = nullptr;
    QListWidget *File1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *megse = nullptr;
    QLabel *fajta = nullptr;

    // The handlers, public so that callers' tests can drive them.
    void Form_Activate();
    void Drive1_Change(const QString &driveRoot);
    void Dir1_Change();
    void Command1_Click();
    void Command2_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void listFiles(const QString &folder);
    QString m_filePath; // the file list's folder
    bool m_accepted = false;
};

// What a caller does to open the picker: show it, write the request code,
// and (every caller but the conversion window) disable itself.
openform *showOpenform(QWidget *caller, const QString &code, bool disableCaller = true);

} // namespace lum::shell
