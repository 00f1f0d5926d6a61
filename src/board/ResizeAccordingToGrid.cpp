/*
 * Applies the layout's current picture size on each activation; coinciding anchors make sizeDelta
 * the full size.
 */
#include "board/ResizeAccordingToGrid.h"

#include "board/CustomGridLayout.h"

namespace Zephyra {

void ResizeAccordingToGrid::onEnable() {
    engine::RectTransform& r = rect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.sizeDelta = CustomGridLayout::CURRENT_ELEMENTSIZE();
    r.anchoredPosition = {0, 0};
}

}  // namespace Zephyra
