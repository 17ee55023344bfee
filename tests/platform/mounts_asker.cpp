// Asks the volume of the folder it is given and ends at once, whether the
// volume answered or not: 0 when it answered, 1 when it did not. With
// --work first, reads the folder's names beside its thread instead
// (mounts::runWhileAnswering) and ends as soon as that is over or given up.
#include "platform/folderwork.h"
#include "platform/mounts.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--work") {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        const auto end = lum::mounts::runWhileAnswering(folder, [folder](const std::atomic<bool> &) {
            (void)QDir(folder).entryList();
        });
        return end == lum::mounts::FolderWork::End::Done ? 0 : 1;
    }
    if (argc < 2)
        return 2;
    return lum::mounts::askVolume(QString::fromLocal8Bit(argv[1]), 500).answered ? 0 : 1;
}
