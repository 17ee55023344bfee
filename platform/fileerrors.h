#pragma once

#include <QFileDevice>
#include <QString>

// The error numbers that the report, exchange and print handlers test,
// mapped from what the file system and the printer tell us.
namespace lum::err {

enum Number : int {
    None = 0,
    FileNotFound = 53,
    DiskFull = 61, // no room left, or a file-size limit reached
    DeviceUnavailable = 68,
    PermissionDenied = 70, // also a file in use: another program holds it open or locked
    DiskNotReady = 71,
    PathFileAccess = 75,
    PathNotFound = 76,
    PrinterError = 482,
};

// What a user reads of a full disk (61), where a message gives a reason
// rather than the number alone.
inline const QString kDiskFullText = QStringLiteral("Megtelt a lemez, szabadítson fel helyet, majd próbálja újra!");

// What a user reads of a file step the system refused, by its errno: no
// permission, a read-only file system, a full disk (kDiskFullText), a file
// another program holds, a medium taken out, a folder that does not answer
// (ETIMEDOUT); empty where the number tells the user as much.
inline const QString kNoPermissionText = QStringLiteral("Nincs jogosultság a fájl vagy a mappa írásához!");
inline const QString kReadOnlyFileSystemText = QStringLiteral("A lemez (fájlrendszer) csak olvasható, nem írható!");
inline const QString kFileInUseText = QStringLiteral("A fájlt egy másik program használja, próbálja újra később!");
// A medium taken out (or a folder otherwise gone) while its files were written.
inline const QString kMediumRemovedText = QStringLiteral("A lemezt eltávolították, vagy nem érhető el!");
// What a user reads of a file not found (53) or a file or folder that could
// not be used (75) where the system told nothing more.
inline const QString kFileNotFoundText = QStringLiteral("A fájl nem található, vagy közben eltávolították!");
inline const QString kPathFileAccessText = QStringLiteral("A fájl vagy a mappa nem érhető el!");
// A folder not found (76): the output folder chosen earlier, deleted or
// renamed since.
inline const QString kPathNotFoundText = QStringLiteral("A mappa nem található, vagy közben eltávolították!");
// A folder whose volume did not answer in time (a network share whose server
// went away): asked beside the window, it was given up rather than waited for.
inline const QString kNoAnswerText = QStringLiteral("A mappa nem válaszol (a hálózati meghajtó vagy megosztás nem "
                                                    "érhető el), próbálja újra később!");
QString reasonOf(int errnoValue);

// From a C errno value (ENOENT, EACCES, ...).
int fromErrno(int errnoValue, bool pathExpectedToExist = true);
// From a Qt file error; the path tells a missing file from a missing folder,
// and a write that failed on a volume without room left is a full disk.
int errorNumberFor(QFileDevice::FileError error, const QString &path);

} // namespace lum::err

namespace lum::text {
using lum::err::errorNumberFor;
}
