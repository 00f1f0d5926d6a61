#pragma once
#include "content/ServiceSettings.h"
#include "engine/Scene.h"

namespace content {

// The studio's service hub, a root of its own kept across scene loads: the consent question,
// the promotion banner's nine places and the promotion video, the pre-loader, the library's
// message popup, the logo overlay and (with settings.logView) the on-screen log view.
void buildServiceHub(engine::Scene& s, const ServiceSettings& settings);

// A promotion place on a screen: the promotion shows while `screen` is shown. The main screen
// has one; the unit store's page takes one too.
engine::GameObject* buildCrossPromoPlace(engine::Scene& s, engine::GameObject* screen);

// "Button_PrivacyPolicyLinkClicked": a link to the studio's privacy page, placed from the top
// centre of `parent` (the consent card has one, the settings screen another).
void addPrivacyPolicyLink(engine::Scene& s, engine::GameObject* parent, engine::Vec2 pos,
                          float fontSize);

}  // namespace content
