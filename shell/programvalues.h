#pragma once

#include "platform/mounts.h"

#include <QString>

// Program-wide values of the shell that other windows read or write.
namespace lum::shell {

// The program's version, shown in the main window's caption and as the first
// entry of the about box's history.
inline const QString kVersion = QStringLiteral("v2.25");

// AttunesBe: the transparency switch of the current activation of the main
// window. While it is on, the main window is dimmed while a window opened from
// it is open. False until the first activation.
bool attunesBe();
void setAttunesBe(bool on);

// KimenetiUtvonal: the output folder of the fund and sick-pay reports. The
// report windows set it when they load (see defaultOutputFolder()) and the
// path picker sets it to the chosen folder followed by "/". Setting it fixes
// what lies there too (fixedOutputFolder(): a medium's mount, or a folder of
// a disk), so that a run writes only where the window showed its folder.
QString kimenetiUtvonal();
void setKimenetiUtvonal(const QString &folder);
lum::mounts::FixedFolder fixedOutputFolder();

// The folder the report windows start from (the diskette drive of old): the
// mount point of the first mounted removable medium, followed by "/"; the
// empty text when there is none, and the caller shows kNincsFloppy where it
// would show the diskette. A medium that does not answer within
// lum::mounts::kAnswerLimitMs is passed over, and no other mount is asked.
QString defaultOutputFolder();
inline const QString kNincsFloppy = QStringLiteral("Nincs floppy!");

} // namespace lum::shell
