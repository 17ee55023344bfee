// Asks the volume of the folder it is given and ends at once, whether the
// volume answered or not: 0 when it answered, 1 when it did not.
#include "platform/mounts.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    return lum::mounts::askVolume(QString::fromLocal8Bit(argv[1]), 500).answered ? 0 : 1;
}
