// Mounts a removable medium (removablemedium.h) and holds it until it is
// killed, as a test program ended by its limit with its medium mounted:
// what the fixtures' own test kills. Prints "mounted" once it is.
//   medium_holder fat|exfat <image> <folder>
#include "tests/support/removablemedium.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const auto kind = std::strcmp(argv[1], "exfat") == 0 ? lum::test::RemovableMedium::ExFat
                                                         : lum::test::RemovableMedium::Fat;
    lum::test::RemovableMedium medium(kind, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!medium.ok())
        return 1;
    std::printf("mounted\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
