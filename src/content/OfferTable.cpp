/*
 * Turns the JSON list of daily video limits into an OfferTable, or into nothing plus one message
 * about the first fault met. Loading reads the file and hands its text to the parser, which checks
 * entries in file order and then looks for shop offers left out. The table is returned only after
 * both passes, so a caller doesn't get a partial one.
 */
#include "content/OfferTable.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>

#include "content/JsonFile.h"
#include "progression/ShopManager.h"

namespace content {

using namespace content::jsonfile;

namespace {

std::string knownOffers() {
    std::string s;
    for (const char* name : Zephyra::ShopManager::kVideoOffers)
        s += (s.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return s;
}

}  // namespace

std::optional<OfferTable> parseOfferTable(std::string_view text, const std::string& file,
                                          std::string* error) {
    std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json* list = topList(*doc, "offers", file, error);
    if (!list) return std::nullopt;
    OfferTable table;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        // `what` carries its own punctuation: ".offer: missing" for entry 1 ends in
        // "offers[1].offer: missing", while ": must be an object" faults the entry itself.
        auto fail = [&](const std::string& what) {
            if (error) *error = file + ": offers[" + std::to_string(i) + "]" + what;
            return std::nullopt;
        };
        if (!e.is_object()) return fail(": must be an object");
        if (std::string p = unknownField(e, {"offer", "videosPerDay"}); !p.empty())
            return fail("." + p);
        auto offer = e.find("offer");
        if (offer == e.end()) return fail(".offer: missing");
        if (!offer->is_string()) return fail(".offer: must be a text");
        const std::string name = offer->get<std::string>();
        const auto& known = Zephyra::ShopManager::kVideoOffers;
        // The std::string comparison matches characters; comparing two `const char*` would compare
        // addresses.
        if (std::find_if(std::begin(known), std::end(known),
                         [&](const char* k) { return name == k; }) == std::end(known))
            return fail(".offer: " + quote(*offer) + " is not an offer (known: " + knownOffers() +
                        ")");
        // The table holds just the entries before this one, so the later duplicate is reported.
        for (const auto& [seen, n] : table.videosPerDay)
            if (seen == name) return fail(".offer: " + quote(*offer) + " is listed twice");
        auto per = e.find("videosPerDay");
        if (per == e.end()) return fail(".videosPerDay: missing");
        int64_t n = 0;
        // `n` is range-checked as 64 bits, before the cast to int below: 1 and 50 pass, 0 and 51
        // are refused.
        if (!wholeNumber(*per, &n) || n < 1 || n > kMostVideosPerDay)
            return fail(".videosPerDay: " + quote(*per) + " is not a whole number from 1 to " +
                        std::to_string(kMostVideosPerDay));
        table.videosPerDay.emplace_back(name, static_cast<int>(n));
    }
    // With unknown and repeated names already refused, passing this leaves exactly one entry per
    // shop offer.
    for (const char* name : Zephyra::ShopManager::kVideoOffers) {
        bool listed = false;
        for (const auto& [seen, n] : table.videosPerDay) listed = listed || seen == name;
        if (!listed) {
            if (error)
                *error = file + ": offers: \"" + name +
                         "\" is missing (every offer watched for has a daily limit)";
            return std::nullopt;
        }
    }
    return table;
}

std::optional<OfferTable> loadOfferTable(const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    // Messages carry the bare file name: "data/offers.json" gives "offers.json".
    return parseOfferTable(text, std::filesystem::path(path).filename().string(), error);
}

}  // namespace content
