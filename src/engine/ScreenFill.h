#pragma once
#include "engine/Math.h"

namespace engine {

// A screen of another shape than the 1080 x 1920 canvas: the layout stays in the canvas,
// scaled to fit inside the screen's safe area, and what lies around it is drawn by stretching
// the pictures that touch the canvas's edges (the sky, the bottom bar, a dialog's dimmer) out
// to the screen's edges, so no band of one colour frames the game.
//
// `local` is an image's rectangle in its own space and `toCanvas` its transform to the canvas;
// `screen` is the whole screen in canvas units (it holds the canvas, 0 0 canvasSize).
// Returns `local` with each side that lies on the canvas's edge moved out to the screen's edge;
// a rotated or sheared picture, or one that only crosses an edge, keeps its rectangle.
Rect extendToScreen(const Rect& local, const Affine& toCanvas, Vec2 canvasSize, const Rect& screen);

}  // namespace engine
