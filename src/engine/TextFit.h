#pragma once
#include <string>
#include <vector>

namespace engine {

// How a platform's font measures text at a pixel size, for fitText.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // Width of one line of `s` at `px`.
    virtual float width(const std::string& s, int px, bool bold) = 0;
    // Distance from one line's top to the next one's, and one line's own height, at `px`.
    virtual float lineSkip(int px, bool bold) = 0;
    virtual float lineHeight(int px, bool bold) = 0;
};

// A text laid out in its box: the size it is drawn at and its lines with their widths.
struct FittedText {
    int px = 0;
    std::vector<std::string> lines;
    std::vector<float> widths;
    float blockHeight = 0;
    bool fits = true;  // false: even at the floor size it runs past the box
};

// Lays `text` out in a box `boxW` x `boxH` (the same units as the measure's), as a best-fit
// label does: at `px` when it fits, else at the largest size down to `minPx` that fits, else at
// `minPx`. Lines break at newlines and, with `wrap`, at spaces; a paragraph that needs several
// lines gets lines of even length (the narrowest width that still takes that many lines), so no
// lone word is left on the last one. A text fits when every line is within the width and, when
// it has several lines, the block is within the height (a single line may be taller than a
// small box: it is centred over it as before). A word wider than the box stays whole.
FittedText fitText(const std::string& text, int px, int minPx, float boxW, float boxH, bool wrap,
                   bool bold, TextMeasure& measure);

}  // namespace engine
