#pragma once

// The message and input boxes drawn as Qt dialogs. The program installs them
// once at start; on the offscreen platform they never block (they answer like
// an unanswered script).
namespace lum::ui {

void installWidgetDialogs();

} // namespace lum::ui
