#pragma once
#include <cstdint>
#include <string_view>

namespace Quorvane::UI {

// Every screen of the game. The values are fixed: saved reports and other modules name screens
// by them.
enum class ScreenName : int32_t {
    MainMenu = 0,
    Store = 1,
    Settings = 2,
    NewUnit = 3,
    MessagePanel = 4,
    DoubleCoin = 5,
    EarningOnStart = 6,
    MystryGiftBox = 7,
    StarterPack = 8,
    Shop = 9,
    WelcomeBack = 10,
    GiftBoxSuccess = 11,
    AutoLandFill = 12,
    Loader = 13,
    LandFillTUT = 14,
    LevelUp = 15,
    CoinsShop = 16,
    Achievements = 17,
    AchievementUnlocked = 18,
    RateUs = 19,
};

inline constexpr int kScreenNameCount = 20;

// The text form of a screen: its name exactly as written above. Panels are named by it and
// screen reports carry it. Empty for a value outside the enumeration.
constexpr std::string_view screenNameText(ScreenName n) {
    switch (n) {
        case ScreenName::MainMenu: return "MainMenu";
        case ScreenName::Store: return "Store";
        case ScreenName::Settings: return "Settings";
        case ScreenName::NewUnit: return "NewUnit";
        case ScreenName::MessagePanel: return "MessagePanel";
        case ScreenName::DoubleCoin: return "DoubleCoin";
        case ScreenName::EarningOnStart: return "EarningOnStart";
        case ScreenName::MystryGiftBox: return "MystryGiftBox";
        case ScreenName::StarterPack: return "StarterPack";
        case ScreenName::Shop: return "Shop";
        case ScreenName::WelcomeBack: return "WelcomeBack";
        case ScreenName::GiftBoxSuccess: return "GiftBoxSuccess";
        case ScreenName::AutoLandFill: return "AutoLandFill";
        case ScreenName::Loader: return "Loader";
        case ScreenName::LandFillTUT: return "LandFillTUT";
        case ScreenName::LevelUp: return "LevelUp";
        case ScreenName::CoinsShop: return "CoinsShop";
        case ScreenName::Achievements: return "Achievements";
        case ScreenName::AchievementUnlocked: return "AchievementUnlocked";
        case ScreenName::RateUs: return "RateUs";
    }
    return {};
}

}  // namespace Quorvane::UI
