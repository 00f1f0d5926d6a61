/*
 * Passes text to and from the desktop clipboard through SDL; a failed write is only logged, and a
 * failed read gives an empty string.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

#include <cstdio>

namespace sdl {

void setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        std::fprintf(stderr, "zephyra: cannot use the clipboard: %s\n", SDL_GetError());
}

std::string clipboardText() {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL allocated this text, so SDL must free it, after the copy.
    SDL_free(text);
    return copy;
}

}  // namespace sdl
