/*
 * Checks the service settings read from JSON: the shipped file has to load with the values the
 * game depends on, and each faulty text has to be refused with a reason that identifies the field.
 * Loading and parsing both return an empty result on refusal and write the reason to the string
 * passed in.
 */
#include <gtest/gtest.h>

#include "content/DataTables.h"
#include "content/ServiceSettings.h"

using content::parseServiceSettings;

namespace {

TEST(ServiceSettings, TheShippedFileIsSound) {
    std::string why;
    auto s = content::loadServiceSettings(content::dataDir() + "/services.json", &why);
    // Stops the test here on a failed load, since the lines below read through the result.
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->gameBundle, "com.quorvane.zephyra");
    EXPECT_EQ(s->baseUrl.back(), '/');
    EXPECT_NE(s->storeWebPage.find("{package}"), std::string::npos);
}

TEST(ServiceSettings, ABadFieldIsNamed) {
    // Fields without braces or a gameBundle, so each case closes the object itself and can leave
    // the bundle out, empty it or give it a wrong type. The cases with a bad baseUrl write the
    // whole object instead, which avoids giving that key twice.
    const std::string base =
        R"("baseUrl": "https://c.example/GSrvrsControl/", "domain": "Quorvane", "platform": "Android")";
    const struct {
        std::string text;
        const char* message;  // empty: accepted
    } cases[] = {
        {"{" + base + R"(, "gameBundle": "com.quorvane.zephyra"})", ""},
        {"{" + base + R"(, "gameBundle": ""})", ""},
        {"{" + base + "}", "s.json: gameBundle: missing"},
        {"{" + base + R"(, "gameBundle": "com.x; rm -rf"})",
         "s.json: gameBundle: \"com.x; rm -rf\" must be a package name"},
        {R"({"baseUrl": "ftp://c.example/", "gameBundle": "a", "domain": "d", "platform": "p"})",
         "s.json: baseUrl: \"ftp://c.example/\" must be an http:// or https:// address ending"},
        {R"({"baseUrl": "https://c.example", "gameBundle": "a", "domain": "d", "platform": "p"})",
         "must be an http:// or https:// address ending in \"/\""},
        {"{" + base + R"(, "gameBundle": "a", "privacyPolicyUrl": "http://x.example/p"})",
         "s.json: privacyPolicyUrl: \"http://x.example/p\" must be an https:// address"},
        {"{" + base + R"(, "gameBundle": "a", "storeWebPage": "https://s.example/d?id={package}"})",
         ""},
        {"{" + base + R"(, "gameBundle": "a", "storeWebPage": "http://s.example/d?id={package}"})",
         "s.json: storeWebPage: \"http://s.example/d?id={package}\" must be an https:// address"},
        {"{" + base + R"(, "gameBundle": "a", "storeWebPage": "https://s.example/d"})",
         "with {package} where the package name goes"},
        {"{" + base + R"(, "gameBundle": "a", "social": {"facebook": 3}})",
         "s.json: social.facebook: must be a text"},
        {"{" + base + R"(, "gameBundle": "a", "bundle": "b"})", "s.json: bundle: unknown field"},
        {"{" + base + R"(, "gameBundle": 7})", "s.json: gameBundle: 7 must be a text"},
    };
    for (const auto& c : cases) {
        std::string why;
        auto s = parseServiceSettings(c.text, "s.json", &why);
        // An empty message marks a text that must parse. An empty gameBundle is among these,
        // although a missing one is refused.
        if (!*c.message) {
            EXPECT_TRUE(s) << c.text << ": " << why;
            continue;
        }
        EXPECT_FALSE(s) << c.text;
        // Searched for anywhere in the reason, because some cases give only a fragment from its
        // middle or end.
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
    }
}

}  // namespace
