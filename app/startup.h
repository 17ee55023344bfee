#pragma once

#include "shell/lumindul.h"

#include <QString>

namespace lum::app {

// The start's settle of the report files of runs that were killed: a set
// killed between its names is settled and the temporary files of a killed
// run removed, a report delivered whose sheets were not flagged (its run
// killed in between) is told; a folder outside the working folder is asked
// first as the windows ask a volume, and one that does not answer waits.
void settleReportFiles();

// The program's start-up steps (shell::runProgram): before the main window,
// an installation's Access files are converted into the program's format
// once, before anything opens them; with the main window on the screen, the
// report files of killed runs are settled (settleReportFiles), then a
// folder stored by an earlier version gets the links of its closing sheets to
// the sick-pay cases they closed, once (a folder that has them costs one look
// at its schema). Until that work-out is over nothing else of the program
// reads the sheets: the user's input waits, and so do the main window's
// activation checks; a correction loaded later works out what is still to be
// worked out itself.
lum::shell::StartUpSteps startUpSteps();
// What the start's small window says while each of those steps on the screen lasts.
inline const QString kSettlingText = QStringLiteral("A megszakadt jelentéskészítések fájljainak rendezése...");
inline const QString kClosingLinksText =
    QStringLiteral("A lezáró adatlapok és a táppénzes esetek kapcsolatainak előkészítése...");

} // namespace lum::app
