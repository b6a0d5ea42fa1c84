/*
 * Drives a WebStore as a frame does: some writes, then EndFrame, then TakeChange, which says
 * whether there is a new record for the page, with values() holding that record as JSON. The first
 * test runs its cases on one store, so each case starts from what the one before left. The other
 * two use fresh stores to check that awkward keys are escaped and that the record matches the JSON
 * library's output.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WebStore.h"

namespace pb::web {
namespace {

// What one frame does to the store, and what the page must be told at its end.
struct FrameCase {
    const char* what;
    std::function<void(WebStore&)> writes;
    bool changed;
    // Left empty, and not compared, when `changed` is false.
    std::string values;  // the record's values when changed
};

// The order of the cases matters: "level" goes from 3 to 4, then to 5 and back, and "coins" exists
// only from the fifth case on. A case put in between can change what later ones expect.
TEST(WebStore, TellsThePageOncePerFrameThatChangedAValue) {
    const std::vector<FrameCase> cases = {
        {"restoring the saved record is no change",
         [](WebStore& s) {
             s.Restore("level", 3);
             s.Restore("Tutorial", 1);
         },
         false, ""},
        {"rewriting the values already held is no change",
         [](WebStore& s) {
             s.SetInt("level", 3);
             s.SetInt("Tutorial", 1);
         },
         false, ""},
        {"a new value is written whole, keys in order", [](WebStore& s) { s.SetInt("level", 4); },
         true, R"({"Tutorial":1,"level":4})"},
        {"a frame without writes is no change", [](WebStore&) {}, false, ""},
        {"a new key, even at 0, is a change", [](WebStore& s) { s.SetInt("coins", 0); }, true,
         R"({"Tutorial":1,"coins":0,"level":4})"},
        {"many writes in a frame are one change",
         [](WebStore& s) {
             // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit
             // an int before the minus sign is applied.
             s.SetInt("coins", 1);
             s.SetInt("coins", 2);
             s.SetInt("coins", -2147483647 - 1);
         },
         true, R"({"Tutorial":1,"coins":-2147483648,"level":4})"},
        {"a value written and put back within the frame is still saved",
         [](WebStore& s) {
             // A write that differs from the value held marks the frame as changed, even though
             // the record ends up equal to the last one.
             s.SetInt("level", 5);
             s.SetInt("level", 4);
         },
         true, R"({"Tutorial":1,"coins":-2147483648,"level":4})"},
    };
    WebStore store;
    for (const FrameCase& c : cases) {
        c.writes(store);
        store.EndFrame();
        EXPECT_EQ(store.TakeChange(), c.changed) << c.what;
        // The first call uses up the change, so asking again before another frame gives false.
        EXPECT_FALSE(store.TakeChange()) << c.what << ": told only once";
        if (c.changed) {
            EXPECT_EQ(store.values(), c.values) << c.what;
        }
    }
    EXPECT_EQ(store.GetInt("level"), 4);
    EXPECT_TRUE(store.HasKey("coins"));
    EXPECT_FALSE(store.HasKey("stars"));
}

TEST(WebStore, KeysWithQuotesStayValidJson) {
    WebStore store;
    store.SetInt("a \"quoted\" key\\", 1);
    store.EndFrame();
    ASSERT_TRUE(store.TakeChange());
    EXPECT_EQ(store.values(), R"({"a \"quoted\" key\\":1})");
}

// The record is written by hand for plain keys (no allocation in play):
// it must be what the JSON library writes, whatever the keys.
TEST(WebStore, TheRecordIsWhatTheJsonLibraryWrites) {
    // Plain keys, a control character, UTF-8 beyond ASCII, a byte that is not valid UTF-8, and the
    // empty key beside the first and last printable ASCII characters. Some sets are out of order,
    // so sorting is checked too.
    const std::vector<std::vector<std::string>> keySets = {
        {"level"},
        {"Tutorial", "coins", "level", "stars", "z"},
        {"tab\there", "level"},
        {"caf\xc3\xa9", "level"},
        {"bad \xff byte"},
        {"", " ", "~"},
    };
    for (const auto& keys : keySets) {
        WebStore store;
        nlohmann::json expected = nlohmann::json::object();
        std::int32_t value = 2147483647;
        for (const std::string& key : keys) {
            store.SetInt(key, value);
            expected[key] = value;
            // Gives each key a different number of varying length: 2147483647, then 714827882,
            // then 237275960.
            value = value / 3 - 1000000;
        }
        store.EndFrame();
        ASSERT_TRUE(store.TakeChange()) << keys.front();
        // With its default handler, dump throws on invalid UTF-8; `replace` writes the replacement
        // character instead, and the store must do the same.
        EXPECT_EQ(store.values(),
                  expected.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << keys.front();
    }
}

}  // namespace
}  // namespace pb::web
