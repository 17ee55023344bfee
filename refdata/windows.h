#pragma once

// The windows of the reference data and settings: the table browser
// `karbform`, the institution window `intad`, the workstation identifier
// window `gepazonform` and the other parameters window `Egyebparform`.
namespace lum::refdata {

// Registers the windows with the main window's child-window protocol, and
// fixes the path of setup.ini (the working folder must be set before).
void registerWindows();

} // namespace lum::refdata
