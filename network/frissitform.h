#pragma once

#include "network/liveupdate.h"
#include "network/updatetransfer.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace lum::network {

// A row's caption during a download: the caption, the bytes written and the
// announced size (negative: none announced), digits grouped.
QString downloadCaption(const QString &caption, qint64 written, qint64 announced);

// "Frissítés": compares the installed versions of the program and of the
// three supplied code-table databases with those on the update server and
// downloads the newer files into the folder Upgrade under the working
// folder. It installs nothing: what lies in Upgrade is for the user (or the
// installer of the workstation) to check and put in place.
//
// The search and the downloads run on the event loop; while one runs, both
// buttons are disabled.
class FrissitForm : public QWidget {
    Q_OBJECT
public:
    explicit FrissitForm(QWidget *parent = nullptr);
    ~FrissitForm() override;

    // One row of tick box, installed version, server version and label panel.
    QCheckBox *sprog = nullptr, *sbeav = nullptr, *sdiag = nullptr, *sgyogysz = nullptr;
    QLabel *jprog = nullptr, *jbeav = nullptr, *jdiagnos = nullptr, *jgyogysz = nullptr;
    QLabel *wprog = nullptr, *wbeav = nullptr, *wdiagnos = nullptr, *wgyogysz = nullptr;
    QLabel *SSPanel7 = nullptr, *SSPanel5 = nullptr, *SSPanel1 = nullptr, *SSPanel3 = nullptr;
    QPushButton *Command2 = nullptr; // search
    QPushButton *Command3 = nullptr; // download

    // Copies the address into the file, showing in the label its caption
    // with the bytes written of the size the server announced ("Program:
    // 4 096 / 20 480 bájt", the count alone when none was announced); done
    // gets the outcome (no error, or its number and text).
    // Returns at once; the copy runs on the event loop.
    void CopyURLToFile(const QString &address, const QString &file, QLabel *label,
                       std::function<void(const TransferError &)> done);

    // The settings read when the window loaded.
    const UpdateSettings &settings() const { return m_settings; }

    static inline const QString kSearching = QStringLiteral("Lekérdezés...");
    static inline const QString kSearchCaption = QStringLiteral("Elérhető frissítések keresése");
    static inline const QString kNoUpgradeFolder =
        QStringLiteral("A letöltés nem indult el: hiányzik a munkakönyvtár Upgrade mappája (%1).\n"
                       "Hozza létre ezt a mappát, majd indítsa újra a letöltést!");
    static inline const QString kDownloadsFinished =
        QStringLiteral("A letöltések befejeződtek. A letöltött fájlok helye: %1");

    // Where the downloads go: the folder Upgrade of the working folder.
    static QString upgradeFolder();

signals:
    // A search or download run has ended (for the tests and the status of the buttons).
    void searchEnded();
    void downloadsEnded();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Row {
        UpdateItem item;
        QCheckBox *tick;
        QLabel *installed;
        QLabel *server;
        QLabel *label;
    };
    const Row &rowOf(UpdateItem item) const;

    void search();
    void applyVersion(UpdateItem item, const QString &text);
    void download();
    void downloadFrom(int index);

    UpdateSettings m_settings;
    QList<Row> m_rows;
    QGroupBox *m_updates = nullptr;
    QLabel *m_installedHeading = nullptr;
    QLabel *m_serverHeading = nullptr;
    VersionSearch *m_search = nullptr;
    UrlDownload *m_download = nullptr;
    int m_downloaded = 0; // files of the current download run that arrived
};

} // namespace lum::network
