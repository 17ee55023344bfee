#pragma once

// Registers the exchange and conversion windows with the shell and the
// practice-system transfer with the save.
namespace lum::exchange {

void registerWindows();

} // namespace lum::exchange
