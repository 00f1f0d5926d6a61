#include "services/QVCrossPromoBannerCanvasScript.h"

#include "engine/Scene.h"
#include "services/QVUtilities.h"

namespace Quorvane {

void QVCrossPromoBannerCanvasScript::awake() {
    // The canvas lives under the hub, which keeps it across loads; a canvas of its own root
    // is kept here.
    if (!gameObject()->parent()) scene().dontDestroyOnLoad(gameObject());
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void QVCrossPromoBannerCanvasScript::onDestroy() {
    instance.release(this);
}

void QVCrossPromoBannerCanvasScript::BannerClicked() {
    if (QVUtilities* hub = QVUtilities::Instance.get()) hub->ItemClicked();
}

}  // namespace Quorvane
