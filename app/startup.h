#pragma once

namespace lum::app {

// The program's start-up steps before its main window (shell::runProgram's
// beforeWindow): an installation's Access files are converted into the
// program's format once, before anything opens them; a folder stored by an
// earlier version gets the links of its closing sheets to the sick-pay cases
// they closed, once (a folder that has them costs one look at its schema).
void startUpSteps();

} // namespace lum::app
