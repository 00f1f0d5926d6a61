/*
 * Moves the log view between x = 0 and x = 1000, keeping its side in visible.
 */
#include "services/QVLogScrollViewScript.h"

namespace Quorvane {

void QVLogScrollViewScript::onEnable() {
    // Only the first enable places the view: visible starts true, so this toggle moves it to 1000
    // and leaves visible false. Later enables keep the player's choice.
    if (placed_) return;
    placed_ = true;
    Button_ShowHideLogClicked();
}

void QVLogScrollViewScript::Button_ShowHideLogClicked() {
    if (engine::GameObject* v = scrollview.get())
        v->rect().anchoredPosition = visible ? engine::Vec2{1000, 0} : engine::Vec2{0, 0};
    visible = !visible;
}

}  // namespace Quorvane
