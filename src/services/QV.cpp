#include "services/QV.h"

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
            t->text += kSeparator + std::to_string(logCounter) + " - " + p_text;
            ++logCounter;
        }
    }
    std::fputs(TerminalLine(p_text).c_str(), stderr);
}

std::string QV::TerminalLine(const std::string& text) {
    const std::string line = "QVINFO - \"" + text + "\"";
    return colourTerminal ? "\x1b[33m" + line + "\x1b[0m\n" : line + "\n";
}

void QV::LogError(const std::string& /*p_text*/) {
    (void)logView();
}

}  // namespace Quorvane
