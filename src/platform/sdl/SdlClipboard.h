#pragma once
#include <string>

namespace sdl {

// The desktop's clipboard (SDL2's; needs SDL's video started, see SdlWindow::start).
void setClipboardText(const std::string& text);
std::string clipboardText();

}  // namespace sdl
