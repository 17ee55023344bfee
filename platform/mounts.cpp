#include "platform/mounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/statvfs.h>

namespace lum::mounts {
namespace {

// The table writes a blank, a tab, a line break and a backslash in a path as
// a backslash and three octal digits.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

template <typename Text>
bool isUnder(const QString &folder, const Text &parent)
{
    return folder.startsWith(parent) && (folder.size() == parent.size() || folder.at(parent.size()) == u'/');
}

bool readsOne(const QString &path)
{
    QFile flag(path);
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

// The removable flag sits on a disk; a partition's folder holds a
// "partition" file and lies inside its disk's.
bool isRemovableBlockDevice(QString sysFolder)
{
    if (sysFolder.isEmpty())
        return false;
    if (QFileInfo::exists(sysFolder + QStringLiteral("/partition")))
        sysFolder = QFileInfo(sysFolder).absolutePath();
    return readsOne(sysFolder + QStringLiteral("/removable"));
}

// ---- helper threads, kept a while for the next work ----

// The work handed to the helper threads that wait for it. Never freed: a
// thread still held by a mount may end after everything else at the
// program's exit.
struct Helpers {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> work;
    qsizetype waiting = 0; // threads waiting for work
};
std::atomic<Helpers *> g_helpers{nullptr};
Helpers &helpers()
{
    // A child of fork() has none of its parent's threads: it starts with
    // none waiting, whatever state the parent's were in.
    static const bool made = [] {
        g_helpers = new Helpers;
        ::pthread_atfork(nullptr, nullptr, [] { g_helpers = new Helpers; });
        return true;
    }();
    (void)made;
    return *g_helpers;
}

// How long a helper thread waits for more work before it ends: the
// questions and steps of one run come within it.
constexpr auto kHelperWaits = std::chrono::seconds(5);

void helperThread(std::function<void()> first)
{
    first();
    first = {}; // what it held goes before the thread waits
    Helpers &h = helpers();
    std::unique_lock lock(h.mutex);
    for (;;) {
        ++h.waiting;
        const bool more = h.arrived.wait_for(lock, kHelperWaits, [&] { return !h.work.empty(); });
        --h.waiting;
        if (!more)
            return;
        std::function<void()> next = std::move(h.work.front());
        h.work.pop_front();
        lock.unlock();
        next();
        next = {};
        lock.lock();
    }
}

// ---- asking volumes off the window's thread ----

// The answers of one ask, shared with its helper threads, which may outlive
// the ask.
struct Ask {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<Volume> answers;
    int left = 0;
    // What is asked: the whole volume; whether the file system answers;
    // that and the folder's path with its links resolved.
    enum class Look { Whole, Answers, Folder } look = Look::Whole;
    QEventLoop *waiter = nullptr; // set while the asker runs events
};

// The paths whose ask is under way. Never freed: a helper thread still held
// by a mount may end after everything else at the program's exit.
struct Outstanding {
    std::mutex mutex;
    std::condition_variable answered; // a path left the list
    QSet<QString> paths;
};
Outstanding &outstanding()
{
    static auto *o = new Outstanding;
    return *o;
}

Volume look(const QString &path)
{
    const QStorageInfo info(path);
    Volume v;
    v.answered = true;
    v.valid = info.isValid();
    v.ready = info.isReady();
    v.rootPath = info.rootPath();
    v.canonicalPath = QFileInfo(path).canonicalFilePath();
    v.bytesTotal = info.bytesTotal();
    v.bytesAvailable = info.bytesAvailable();
    return v;
}

// Whether the file system answers at all: its statistics, which a network
// share or a FUSE mount asks its server for (a file's attributes may come
// from a cache), without the mount table or the path's links.
Volume lookLightly(const QString &path, bool folder)
{
    struct statvfs st {};
    Volume v;
    v.answered = true;
    v.valid = ::statvfs(QFile::encodeName(path).constData(), &st) == 0;
    if (folder)
        v.canonicalPath = QFileInfo(path).canonicalFilePath();
    return v;
}

void answer(const std::shared_ptr<Ask> &ask, std::size_t index, const QString &path)
{
    const Volume v = ask->look == Ask::Look::Whole ? look(path) : lookLightly(path, ask->look == Ask::Look::Folder);
    {
        // Off the list first: a new ask of it may start a second thread, but
        // never finds it still under way once it has answered.
        std::lock_guard lock(outstanding().mutex);
        outstanding().paths.remove(path);
    }
    outstanding().answered.notify_all();
    std::lock_guard lock(ask->mutex);
    ask->answers[index] = v;
    if (--ask->left == 0) {
        if (ask->waiter)
            QMetaObject::invokeMethod(ask->waiter, &QEventLoop::quit, Qt::QueuedConnection);
        ask->done.notify_all();
    }
}

// A volume in order answers well within this; only after it does the wait
// run the program's events, so a window asking healthy volumes is built
// without anything else running in between.
constexpr int kQuietWaitMs = 50;

} // namespace

QList<Mount> parseMountInfo(const QByteArray &text)
{
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
    // optional fields end at the lone "-", after which come the kind and the source.
    QList<Mount> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-", 6);
        if (f.size() < 7 || dash < 0 || dash + 2 >= f.size())
            continue;
        Mount m;
        m.device = f.at(2);
        m.folder = QFile::decodeName(unescaped(f.at(4)));
        m.kind = f.at(dash + 1);
        m.source = unescaped(f.at(dash + 2));
        if (!m.folder.startsWith(u'/'))
            continue;
        mounts << m;
    }
    return mounts;
}

namespace {

// The mount table as last read, kept open: the kernel marks an open table
// (POLLPRI) at every mount and unmount in its mount namespace, so a run that
// checks its medium before each step reads the table only when it changed.
// A process in another namespace since reads its own.
struct TableCache {
    std::mutex mutex;
    int fd = -1;
    pid_t pid = 0;
    dev_t nsDevice = 0;
    ino_t nsInode = 0;
    QList<Mount> table;
};

TableCache *g_tableCache = nullptr;

TableCache &tableCache()
{
    // Never freed: helper threads may ask at the exit. A child of fork()
    // starts with a cache of its own, its parent's lock perhaps held by a
    // thread it does not have.
    static const bool made = [] {
        g_tableCache = new TableCache;
        ::pthread_atfork(nullptr, nullptr, [] {
            if (g_tableCache->fd >= 0)
                ::close(g_tableCache->fd);
            g_tableCache = new TableCache;
        });
        return true;
    }();
    (void)made;
    return *g_tableCache;
}

QByteArray readAllFrom(int fd)
{
    QByteArray bytes;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return {};
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        bytes.append(buffer, n);
    }
    return bytes;
}

} // namespace

QList<Mount> mountTable()
{
    TableCache &c = tableCache();
    const std::lock_guard lock(c.mutex);
    struct stat ns {};
    const bool nsKnown = ::stat("/proc/self/ns/mnt", &ns) == 0;
    const pid_t pid = ::getpid();
    bool same = c.fd >= 0 && c.pid == pid && nsKnown && ns.st_dev == c.nsDevice && ns.st_ino == c.nsInode;
    if (same) {
        pollfd changed{c.fd, POLLPRI, 0};
        same = ::poll(&changed, 1, 0) == 0;
    }
    if (same)
        return c.table;
    if (c.fd >= 0)
        ::close(c.fd);
    c.fd = -1;
    c.table.clear();
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const QByteArray text = readAllFrom(fd);
    if (text.isEmpty() || !nsKnown) {
        ::close(fd);
        return parseMountInfo(text);
    }
    c.fd = fd;
    c.pid = pid;
    c.nsDevice = ns.st_dev;
    c.nsInode = ns.st_ino;
    c.table = parseMountInfo(text);
    return c.table;
}

bool isUserVolume(const Mount &mount)
{
    for (const char *system : {"/dev", "/proc", "/sys", "/var/run", "/var/lock"})
        if (isUnder(mount.folder, QLatin1StringView(system)))
            return false;
    return mount.kind != "rootfs";
}

bool isRemovableMedium(const Mount &mount, const QString &sys)
{
    if (mount.folder.startsWith(QStringLiteral("/media/")) || mount.folder.startsWith(QStringLiteral("/run/media/")))
        return true;
    if (!mount.source.startsWith("/dev/"))
        return false;
    const QString name = QFileInfo(QString::fromLocal8Bit(mount.source)).fileName();
    QString folder = QFileInfo(sys + QStringLiteral("/class/block/") + name).canonicalFilePath();
    // A source named otherwise than its device ("/dev/mapper/...", a link):
    // the device by its numbers.
    if (folder.isEmpty() && !mount.device.isEmpty() && !mount.device.startsWith("0:"))
        folder = QFileInfo(sys + QStringLiteral("/dev/block/") + QString::fromLatin1(mount.device)).canonicalFilePath();
    return isRemovableBlockDevice(folder);
}

void runOnHelperThread(std::function<void()> work)
{
    Helpers &h = helpers();
    {
        std::lock_guard lock(h.mutex);
        // Each thread that waits takes one work; any more make a thread.
        if (h.waiting > qsizetype(h.work.size())) {
            h.work.push_back(std::move(work));
            h.arrived.notify_one();
            return;
        }
    }
    std::thread(helperThread, std::move(work)).detach();
}

namespace {

QList<Volume> askVolumesAs(const QStringList &paths, int limitMs, Ask::Look look)
{
    auto ask = std::make_shared<Ask>();
    ask->look = look;
    ask->answers.resize(std::size_t(paths.size()));
    {
        std::lock_guard lock(ask->mutex);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (paths.indexOf(paths.at(i)) < i)
                continue; // the same path twice: one ask, one answer
            {
                // An ask of it under way elsewhere (another thread's at the
                // same moment) is given a moment to answer; one still under
                // way after it is held by the mount since an earlier ask.
                std::unique_lock o(outstanding().mutex);
                const auto notAsked = [&] { return !outstanding().paths.contains(paths.at(i)); };
                if (!outstanding().answered.wait_for(o, std::chrono::milliseconds(std::min(kQuietWaitMs, limitMs)),
                                                     notAsked))
                    continue;
                outstanding().paths.insert(paths.at(i));
            }
            try {
                runOnHelperThread([ask, i, path = paths.at(i)] { answer(ask, std::size_t(i), path); });
                ++ask->left;
            } catch (const std::system_error &) {
                std::lock_guard o(outstanding().mutex);
                outstanding().paths.remove(paths.at(i));
            }
        }
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::unique_lock lock(ask->mutex);
    const auto quietEnd = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuietWaitMs));
    ask->done.wait_until(lock, quietEnd, [&] { return ask->left == 0; });
    const bool onMainThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (ask->left > 0 && onMainThread) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (rest.count() > 0) {
            QEventLoop loop;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(int(rest.count()));
            ask->waiter = &loop;
            lock.unlock();
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
            ask->waiter = nullptr;
        }
    } else if (ask->left > 0) {
        ask->done.wait_until(lock, deadline, [&] { return ask->left == 0; });
    }
    QList<Volume> answers(ask->answers.begin(), ask->answers.end());
    for (qsizetype i = 0; i < paths.size(); ++i)
        answers[i] = answers.at(paths.indexOf(paths.at(i)));
    return answers;
}

} // namespace

QList<Volume> askVolumes(const QStringList &paths, int limitMs)
{
    return askVolumesAs(paths, limitMs, Ask::Look::Whole);
}

Volume askVolume(const QString &path, int limitMs)
{
    return askVolumes({path}, limitMs).value(0);
}

bool answers(const QString &path, int limitMs)
{
    return askVolumesAs({path}, limitMs, Ask::Look::Answers).value(0).answered;
}

QList<Volume> askFolders(const QStringList &paths, int limitMs)
{
    return askVolumesAs(paths, limitMs, Ask::Look::Folder);
}

Volume askFolder(const QString &path, int limitMs)
{
    return askFolders({path}, limitMs).value(0);
}

QString firstRemovableMedium(const QList<Mount> &table, const QString &sys)
{
    QStringList media;
    for (const Mount &m : table)
        if (m.folder != u"/" && isUserVolume(m) && isRemovableMedium(m, sys))
            media << m.folder;
    const QList<Volume> answers = askVolumes(media);
    for (qsizetype i = 0; i < media.size(); ++i) {
        const Volume &v = answers.at(i);
        if (v.answered && v.valid && v.ready && v.bytesTotal > 0)
            return media.at(i);
    }
    return {};
}

QStringList volumeFolders(const QList<Mount> &table)
{
    QStringList folders;
    for (const Mount &m : table)
        if (isUserVolume(m))
            folders << m.folder;
    const QList<Volume> answers = askVolumes(folders);
    QStringList listed;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const Volume &v = answers.at(i);
        if (!v.answered || (v.valid && (v.bytesTotal > 0 || folders.at(i) == u"/")))
            listed << folders.at(i);
    }
    return listed;
}

Place placeIn(const QString &folder, const QList<Mount> &table)
{
    Place place;
    place.folder = folder;
    const Mount *on = nullptr;
    for (const Mount &m : table) {
        const bool holds = m.folder == u"/" ? folder.startsWith(u'/') : isUnder(folder, m.folder);
        if (holds && (!on || m.folder.size() >= on->folder.size()))
            on = &m; // a later mount at the same folder hides the earlier one
    }
    if (on) {
        place.mountFolder = on->folder;
        place.device = on->device;
        place.medium = on->folder != u"/";
    }
    return place;
}

Place placeOf(const QString &folder, int limitMs)
{
    if (folder.trimmed().isEmpty())
        return {};
    const QString written = QDir::cleanPath(QDir(folder).absolutePath());
    const Volume v = askVolume(folder, limitMs);
    return placeIn(v.answered && !v.canonicalPath.isEmpty() ? v.canonicalPath : written, mountTable());
}

bool stillThere(const Place &place, const QList<Mount> &table)
{
    if (place.folder.isEmpty() || place.mountFolder.isEmpty() || table.isEmpty())
        return true;
    const Place now = placeIn(place.folder, table);
    return now.mountFolder == place.mountFolder && (place.medium || now.device == place.device);
}

bool stillThere(const Place &place)
{
    return place.folder.isEmpty() || stillThere(place, mountTable());
}

FixedFolder::FixedFolder(const QString &folderPath) : path(folderPath), place(placeOf(folderPath)) {}

} // namespace lum::mounts
