#pragma once

// The windows of the reports to the fund: the monthly report window
// `levForm` and the report-flag reset window `flujForm`.
namespace lum::fundreport {

// Registers the windows with the main window's child-window protocol.
void registerWindows();

} // namespace lum::fundreport
