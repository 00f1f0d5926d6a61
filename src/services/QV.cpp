/*
 * Writes diagnostic lines to stderr and, while the hub's scene has the log view, to its label as
 * well. Text passes through Printable first and is then framed, for the view with a separator and
 * number, for the terminal by TerminalLine. Printable and ShortName walk UTF-8 text by the same
 * character lengths, one limiting bytes and the other characters. The colour switch and the line
 * counter are static state shared by all callers.
 */
#include "services/QV.h"

#include <algorithm>
#include <cstdio>

#include "engine/Graphic.h"
#include "engine/Scene.h"
#include "services/QVUtilities.h"

namespace Quorvane {

namespace {
engine::GameObject* logView() {
    QVUtilities* hub = QVUtilities::Instance.get();
    return hub ? hub->scene().find("QVLogScrollView") : nullptr;
}
}  // namespace

void QV::Log(const std::string& p_text) {
    if (engine::GameObject* view = logView()) {
        // The text label sits on the first child of the view's first child (its content).
        engine::GameObject* content = view->childCount() > 0 ? view->child(0) : nullptr;
        engine::GameObject* line =
            content && content->childCount() > 0 ? content->child(0) : nullptr;
        if (engine::Text* t = line ? line->getComponent<engine::Text>() : nullptr) {
            t->text += kSeparator + std::to_string(logCounter) + " - " + Printable(p_text);
            // Counted after an append, so lines logged without a view leave no gap in the numbers.
            ++logCounter;
        }
    }
    // Printable has to run before TerminalLine: the other way round it would spell out the colour
    // codes as text.
    std::fputs(TerminalLine(Printable(p_text)).c_str(), stderr);
}

std::string QV::TerminalLine(const std::string& text) {
    const std::string line = "QVINFO - \"" + text + "\"";
    return colourTerminal ? "\x1b[33m" + line + "\x1b[0m\n" : line + "\n";
}

namespace {
// The length of the UTF-8 character starting with `lead` (1 for a stray byte).
std::size_t charLength(unsigned char lead) {
    if (lead >= 0xf0 && lead < 0xf8) return 4;
    // Bytes from 0xf8 up fall through to here and count as one.
    if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}
}  // namespace

std::string QV::Printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    // In a text cut at maxBytes, the spare 16 hold the overrun: a C1 pair is admitted as two bytes
    // but written as eight, and the dots add three.
    out.reserve(std::min(text.size(), maxBytes) + 16);
    static const char* hex = "0123456789abcdef";
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Clamped to what is left, so a character cut short at the end is not read past it.
        const std::size_t n = std::min(charLength(c), text.size() - i);
        if (out.size() + n > maxBytes) {
            out += "...";
            break;
        }
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            escape(c);
        } else if (c == 0xc2 && n == 2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // The C1 controls (a terminal takes U+009B as the start of an escape code).
            escape(c);
            escape(static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string QV::ShortName(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0, i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = std::min(charLength(c), text.size() - i);
        // Tested before the next character is taken: 40 characters at a limit of 40 get no dots,
        // 41 give 40 and the dots.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const bool c1 = c == 0xc2 && n == 2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (c < 0x20 || c == 0x7f || c1) {
            out += ' ';  // one line: breaks and other controls become spaces
        } else {
            out.append(text.substr(i, n));
        }
        ++chars;
        i += n;
    }
    return out;
}

void QV::LogError(const std::string& /*p_text*/) {
    (void)logView();
}

}  // namespace Quorvane
