#pragma once

// The window of the weekly sick-pay report, `Levform_tappenz`.
namespace lum::sickpay {

// Registers the window with the main window's child-window protocol.
void registerWindows();

} // namespace lum::sickpay
