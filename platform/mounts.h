#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The mounted volumes of the machine, looked at without waiting on any of
// them. What the system's mount table says is read as it stands; asking a
// mount itself (its size, whether it is there) may hold the asker in the
// kernel for as long as the mount does not answer (a network share whose
// server went away, a FUSE file system whose program stopped), so that is
// asked on a helper thread with a time limit, and a mount that has not
// answered by then is left to answer on its own.
namespace lum::mounts {

// One mount of the system's mount table.
struct Mount {
    QString folder;    // where it is mounted
    QByteArray source; // what is mounted: a device ("/dev/sdb1"), an image, a name
    QByteArray kind;   // its file system type ("vfat", "fuse", "fuseblk", ...)
    QByteArray device; // the mounted file system's "major:minor"
};

// The mounts of a /proc/<pid>/mountinfo text, in its order; lines that are
// not of its form are left out.
QList<Mount> parseMountInfo(const QByteArray &text);
// This process's mount table; empty where it cannot be read.
QList<Mount> mountTable();

// A mount a user would take for a volume: not one of the system's own
// (under /dev, /proc, /sys, /var/run or /var/lock) nor the initial root
// file system of the start-up.
bool isUserVolume(const Mount &mount);

// A removable medium by what the table and the system's device folder (sys,
// normally /sys) say: mounted under /media/ or /run/media/, where the desktop
// mounts media, or mounted from a block device marked removable (for a
// partition, its disk). A FUSE file system counts by its source alone, as any
// other mount: a removable device it serves, or its folder.
bool isRemovableMedium(const Mount &mount, const QString &sys = QStringLiteral("/sys"));

// What a volume said when asked, as QStorageInfo gives it; answered is false
// where it did not answer within the limit (the rest then tells nothing).
struct Volume {
    bool answered = false;
    bool valid = false;
    bool ready = false;
    QString rootPath;
    QString canonicalPath; // the path asked, its links resolved; empty where it is not there
    qint64 bytesTotal = 0;
    qint64 bytesAvailable = 0;
};

// How long a volume is given to answer. A local volume answers at once and
// a network share within a fraction of this; what takes longer is taken for
// not there.
constexpr int kAnswerLimitMs = 2000;

// Runs work on a helper thread and returns at once. A thread whose earlier
// work is over waits a few seconds for more before it ends, so the questions
// and the folder work of one run share a thread or two instead of making
// one each; a thread held by a mount that does not answer is not waiting,
// so work never waits behind it. Whatever work uses must be its own. Throws
// std::system_error where no thread can be made.
void runOnHelperThread(std::function<void()> work);

// Asks the volumes of the paths, all at once, each on a helper thread, and
// waits for them at most limitMs in all; the answers in the order of the
// paths. A path whose earlier ask is still under way is not asked again:
// it has not answered. Called on the program's main thread, the wait runs
// the program's events (not the user's input) after its first moment, so the
// windows repaint and their timers run.
QList<Volume> askVolumes(const QStringList &paths, int limitMs = kAnswerLimitMs);
Volume askVolume(const QString &path, int limitMs = kAnswerLimitMs);
// Whether the file system of the path answers, asked as askVolume asks but
// only for its statistics (no mount table, no links resolved): the cheap
// question of a run that knows the folder already.
bool answers(const QString &path, int limitMs = kAnswerLimitMs);
// The same, with the folder's path with its links resolved (canonicalPath,
// where the folder is there): answered, valid and canonicalPath of a Volume.
QList<Volume> askFolders(const QStringList &paths, int limitMs = kAnswerLimitMs);
Volume askFolder(const QString &path, int limitMs = kAnswerLimitMs);

// The mount folder of the first removable medium of the table, in its order,
// that answered, is ready and has a size; the empty text when there is none.
// The root file system never counts.
QString firstRemovableMedium(const QList<Mount> &table, const QString &sys = QStringLiteral("/sys"));

// The folders of the table's user volumes that may hold files: each that
// answered with a size (the root always), and each that did not answer, as
// a drive not ready is still listed. Volumes of no size are the system's
// own (such as a FUSE helper's).
QStringList volumeFolders(const QList<Mount> &table);

// What lies at a folder, as a window fixes it for the files of its runs: the
// mount of the table it is on. A medium (a mount of its own, not the root
// file system) pulled out leaves its mount folder empty on the disk, or
// removed; either way the folder is then on another mount, and a run that
// wrote there would write onto the disk, not where the window showed.
struct Place {
    QString folder;      // links resolved where it answered; empty: nothing fixed
    QString mountFolder; // the mount it was on
    QByteArray device;   // that mount's "major:minor"
    bool medium = false; // another medium mounted at mountFolder is a medium too
};
// The place of a folder (absolute, its links resolved) in the table: the
// mount with the longest folder at or above it, the last mounted of those.
Place placeIn(const QString &folder, const QList<Mount> &table);
// The place of a folder now: its links resolved on a helper thread (a mount
// that does not answer within limitMs leaves the path as written), then
// the mount table. A blank path fixes nothing.
Place placeOf(const QString &folder, int limitMs = kAnswerLimitMs);
// Whether a run may still write at the place: a medium is still mounted
// where one was (the same or another, as a diskette changed in its drive),
// a folder of a disk is still on that disk. Asks only the table, so a mount
// that does not answer never holds the asker; a table that cannot be read
// tells nothing, and nothing fixed is always there.
bool stillThere(const Place &place, const QList<Mount> &table);
bool stillThere(const Place &place);

// An output folder as a window fixed it: the path it shows and its place at
// that moment (placeOf). Made from a path alone, the place is fixed then.
struct FixedFolder {
    FixedFolder() = default;
    FixedFolder(const QString &folderPath); // NOLINT(google-explicit-constructor): a path is fixed where it is given
    QString path;
    Place place;
};

} // namespace lum::mounts
