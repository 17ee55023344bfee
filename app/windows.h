#pragma once

namespace lum::app {

// Registers the windows of every subsystem with the main window's openings,
// so that their menu items, toolbar buttons and links open them.
void registerAllWindows();

} // namespace lum::app
