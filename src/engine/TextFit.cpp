/*
 * Finds the font size and line breaks for a text in a box by trial layouts. fitText tries the
 * wanted size, then the floor size, then halves the range between them. Each trial goes through
 * layoutAt, which breaks paragraphs with splitWords and greedy, evens the lines out and records
 * whether the result fits. All sizes come from the caller's TextMeasure, and nothing is kept
 * between calls.
 */
#include "engine/TextFit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Runs of spaces yield no empty words, so a wrapped paragraph loses its extra spaces, while one
// that fits on a line keeps them.
std::vector<std::string> splitWords(const std::string& para) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < para.size()) {
        std::size_t j = para.find(' ', i);
        if (j == std::string::npos) j = para.size();
        if (j > i) words.push_back(para.substr(i, j - i));
        i = j + 1;
    }
    return words;
}

// Greedy lines of `words` within `w`; a word wider than `w` has a line of its own.
std::vector<std::string> greedy(const std::vector<std::string>& words, float w, int px, bool bold,
                                TextMeasure& m) {
    std::vector<std::string> out;
    std::string line;
    for (const std::string& word : words) {
        std::string candidate = line.empty() ? word : line + ' ' + word;
        if (line.empty() || m.width(candidate, px, bold) <= w) {
            line = std::move(candidate);
        } else {
            out.push_back(std::move(line));
            line = word;
        }
    }
    // Also runs when there are no words, so the result always holds at least one line.
    out.push_back(std::move(line));
    return out;
}

FittedText layoutAt(const std::string& text, int px, float boxW, float boxH, bool wrap, bool bold,
                    TextMeasure& m) {
    FittedText out;
    out.px = px;
    std::size_t start = 0;
    // The <= lets empty text, or text ending in a newline, give a final empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!wrap || boxW <= 0 || m.width(para, px, bold) <= boxW) {
            out.lines.push_back(para);
        } else {
            const std::vector<std::string> words = splitWords(para);
            std::vector<std::string> lines = greedy(words, boxW, px, bold, m);
            if (lines.size() > 1) {
                // The narrowest width that keeps the same number of lines evens them out.
                float lo = 0;
                // The widest word is the lower bound. If it already reaches the box width, the
                // search is skipped and the greedy lines stay.
                for (const std::string& w : words) lo = std::max(lo, m.width(w, px, bold));
                float hi = boxW;
                if (lo < hi) {
                    // hi always keeps the line count, so the final layout uses hi, not the last
                    // mid tried.
                    for (int k = 0; k < 12 && hi - lo > 1; ++k) {
                        const float mid = (lo + hi) / 2;
                        if (greedy(words, mid, px, bold, m).size() <= lines.size())
                            hi = mid;
                        else
                            lo = mid;
                    }
                    lines = greedy(words, hi, px, bold, m);
                }
            }
            for (std::string& l : lines) out.lines.push_back(std::move(l));
        }
        start = end + 1;
    }
    float widest = 0;
    for (const std::string& l : out.lines) {
        out.widths.push_back(l.empty() ? 0 : m.width(l, px, bold));
        widest = std::max(widest, out.widths.back());
    }
    // There is at least one line here, so the subtraction cannot wrap round. Three lines with a
    // skip of 20 and a height of 24 make 64.
    out.blockHeight = static_cast<float>(out.lines.size() - 1) * m.lineSkip(px, bold) +
                      m.lineHeight(px, bold);
    // Half a unit of slack: widths are whole pixels, boxes need not be.
    out.fits = widest <= boxW + 0.5f || boxW <= 0;
    if (out.lines.size() > 1 && boxH > 0) out.fits = out.fits && out.blockHeight <= boxH + 0.5f;
    return out;
}

}  // namespace

FittedText fitText(const std::string& text, int px, int minPx, float boxW, float boxH, bool wrap,
                   bool bold, TextMeasure& measure) {
    px = std::max(1, px);
    // px must be raised to 1 first, since clamp needs its lower bound not above its upper one.
    minPx = std::clamp(minPx, 1, px);
    FittedText best = layoutAt(text, px, boxW, boxH, wrap, bold, measure);
    if (best.fits || minPx == px) return best;
    FittedText floor = layoutAt(text, minPx, boxW, boxH, wrap, bold, measure);
    if (!floor.fits) return floor;
    // The largest size that fits, between the floor (fits) and px (does not).
    int lo = minPx, hi = px;
    best = std::move(floor);
    // Stops when lo and hi are neighbours, with best holding the layout at lo. From 20 to 40 with
    // 33 the largest that fits, it tries 30, 35, 32, 33 and 34, and returns 33.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        FittedText at = layoutAt(text, mid, boxW, boxH, wrap, bold, measure);
        if (at.fits) {
            lo = mid;
            best = std::move(at);
        } else {
            hi = mid;
        }
    }
    return best;
}

}  // namespace engine
