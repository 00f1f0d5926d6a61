/*
 * Reads an ad server's XML answer into optional fields, element by element in a fixed order. A
 * required element that is missing or malformed ends the parse early: the fields read before it
 * stay set, and stoppedAt tells where it ended. Numbers go through parseInt32, which refuses
 * anything but a whole 32-bit value.
 */
#include "services/QVAdControlAnswer.h"

#include <cstdint>
#include <pugixml.hpp>

namespace Quorvane {

std::optional<int32_t> parseInt32(std::string_view t) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Ten digits are enough for 2147483647 and cannot overflow the 64-bit sum. Leading zeros count
    // towards the ten.
    if (t.empty() || t.size() > 10) return std::nullopt;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    // Negated in 64 bits before the range check, so -2147483648 is accepted while 2147483648 is
    // refused.
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

QVAdControlAnswer QVAdControlAnswer::parse(std::string_view xml) {
    QVAdControlAnswer a;
    pugi::xml_document doc;
    pugi::xml_parse_result ok = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!ok) {
        a.stoppedAt = std::string("not XML: ") + ok.description();
        return a;
    }
    // Each read names the element it stopped at, so the log says what the server got wrong.
    auto text = [&](const char* name) -> std::optional<std::string> {
        std::string path = std::string("/AdNetwork/") + name;
        pugi::xpath_node n = doc.select_node(path.c_str());
        if (!n.node()) {
            a.stoppedAt = std::string(name) + ": missing";
            return std::nullopt;
        }
        // An element that is present but empty gives an empty string, which does not count as
        // missing.
        return std::string(n.node().text().get());
    };
    auto number = [&](const char* name) -> std::optional<int32_t> {
        auto t = text(name);
        if (!t) return std::nullopt;
        auto v = parseInt32(*t);
        if (!v) a.stoppedAt = std::string(name) + ": not a whole number: \"" + *t + "\"";
        return v;
    };

    a.interstitialRate = number("interstitialRateGameOver");
    if (!a.interstitialRate) return a;
    auto show = text("showCrossPromo");
    if (!show) return a;
    // Compared as text: "01" means false here, whereas isConsistent is read as a number, so "01"
    // there equals 1.
    a.showCrossPromo = *show == "1";
    if (*a.showCrossPromo) {
        CrossPromoGame g;
        auto type = text("crossPromoAdType");
        if (!type) return a;
        auto name = text("crossPromoGameName");
        if (!name) return a;
        auto bundle = text("crossPromoGameBundle");
        if (!bundle) return a;
        auto ios = text("crossPromoGameIOSID");
        if (!ios) return a;
        auto cons = number("isConsistent");
        if (!cons) return a;
        a.consistent = *cons == 1;
        auto image = text("crossPromoBannerImageName");
        if (!image) return a;
        auto video = text("promoVideoName");
        if (!video) return a;
        g.Name = *name;
        g.Bundle = *bundle;
        g.appID = *ios;
        g.ImageURL = *image;
        g.videoName = *video;
        // Set only once every promo element has been read, so a promo is never half filled.
        a.promo = std::move(g);
        a.promoType = crossPromoAdTypeFromText(*type);
    }
    // Read last and not required: without it the other fields stand, though stoppedAt names it.
    a.customVariable = text("customVariable");
    return a;
}

}  // namespace Quorvane
