#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How often a day each of the shop's consumable offers may be watched for (data/offers.json;
// data/README.md gives its format). Every consumable the shop has must be listed, each with a
// whole number of videos a day, so a slip shows up at start as one message naming the file and
// the field rather than as an offer with no limit.
namespace content {

struct OfferTable {
    // Offer name (Zephyra::ShopManager::kVideoOffers) -> videos a day, in the file's order.
    std::vector<std::pair<std::string, int>> videosPerDay;
};

// The most videos a day the file may give an offer.
constexpr int kMostVideosPerDay = 50;

std::optional<OfferTable> parseOfferTable(std::string_view text, const std::string& file,
                                          std::string* error);
std::optional<OfferTable> loadOfferTable(const std::string& path, std::string* error);

}  // namespace content
