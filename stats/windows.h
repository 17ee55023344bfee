#pragma once

namespace lum::stats {

// Registers the statistics window with the child-window protocol.
void registerWindows();

} // namespace lum::stats
