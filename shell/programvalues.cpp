#include "shell/programvalues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace lum::shell {
namespace {
bool g_attunesBe = false;
QString g_kimenetiUtvonal;

// Linux marks removable block devices in sysfs; a partition's flag sits on
// its parent device.
bool isRemovableDevice(const QByteArray &device)
{
    if (!device.startsWith("/dev/"))
        return false;
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).fileName();
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty())
        return false;
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(sys).absolutePath();
    QFile flag(sys + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}
} // namespace

bool attunesBe() { return g_attunesBe; }
void setAttunesBe(bool on) { g_attunesBe = on; }

QString kimenetiUtvonal() { return g_kimenetiUtvonal; }
void setKimenetiUtvonal(const QString &folder) { g_kimenetiUtvonal = folder; }

QString defaultOutputFolder()
{
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isRoot())
            continue;
        const QString root = volume.rootPath();
        const bool mediaMount = root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/"));
        if (mediaMount || isRemovableDevice(volume.device()))
            return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    }
    return {};
}

} // namespace lum::shell
