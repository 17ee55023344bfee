#pragma once

// Registers the network windows with the shell and the online check with the
// entry window and its save.
namespace lum::network {

void registerWindows();

} // namespace lum::network
