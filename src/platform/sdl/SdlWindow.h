#pragma once
// The desktop window: SDL2's video, the window and its renderer, and the window's events as the
// game's input.

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "automation/InputQueue.h"
#include "engine/Scene.h"
#include "platform/sdl/Renderer.h"

namespace sdl {

class SdlWindow {
  public:
    // What the window tells the program.
    struct Event {
        enum class Kind { Quit, Pause, Resume, Input, Screenshot } kind = Kind::Quit;
        automation::InputEvent input{};  // Input: in canvas units
    };

    // Starts SDL's video and events. Make the window first, so that it is also the last to go:
    // the sound and the game go before it. False (with *why) when there is no display.
    bool start(std::string* why);
    ~SdlWindow();

    // Opens the window and its renderer (the screen's refresh if it can, else the software
    // one), hidden until show(): the game may still fail to start behind it. False (with *why)
    // when either cannot be made or a font cannot be opened.
    bool open(const char* title, int width, int height, SpriteLookup sprites, MipLookup mips,
              const FontPaths& fonts, std::string* why);
    void show();
    // Texts laid out and drawn ahead for the first frame (Renderer::prepareText).
    void adoptText(Renderer::PreparedText text) {
        if (renderer_) renderer_->adoptText(std::move(text));
    }

    // The next event; false when there is none. With `wait`, waits up to 100 ms for one.
    bool poll(Event& out, bool wait);
    // Draws the scene over the whole window, letterboxed.
    void draw(engine::Scene& scene);
    // The frame drawn last as PNG. Call after draw() and before present(): the back buffer is
    // undefined after presenting.
    bool savePng(const std::string& path, std::string* why);
    void present();
    // Without the screen's refresh to wait for, sleeps out the rest of a 1/60 s frame that
    // took `spent`.
    void pace(std::chrono::steady_clock::duration spent);

    // The system's message boxes: a warning over the window, an error without one.
    void showWarning(const std::string& text);
    static void showError(const std::string& text);

  private:
    engine::Vec2 toCanvas(float wx, float wy) const;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool started_ = false;
    bool vsync_ = false;
    void (*finish_)() = nullptr;  // glFinish, where presents must wait for their frames
    bool presented_ = false;      // a frame has been shown
};

}  // namespace sdl
