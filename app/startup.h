#pragma once

#include "shell/lumindul.h"

namespace lum::app {

// The program's start-up steps (shell::runProgram): before the main window,
// the report files of a run that was killed are settled and its temporary
// files removed, an installation's Access files are converted into the
// program's format once, before anything opens them, and a report delivered
// whose sheets were not flagged (its run killed in between) is told; with
// the main window on the screen, a
// folder stored by an earlier version gets the links of its closing sheets to
// the sick-pay cases they closed, once (a folder that has them costs one look
// at its schema). Until that work-out is over nothing else of the program
// reads the sheets: the user's input waits, and so do the main window's
// activation checks; a correction loaded later works out what is still to be
// worked out itself.
lum::shell::StartUpSteps startUpSteps();

} // namespace lum::app
