#pragma once

namespace lum::statistics {

// Registers the statistics window with the child-window protocol.
void registerWindows();

} // namespace lum::statistics
