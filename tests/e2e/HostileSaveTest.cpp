// Saves the game never writes itself, played on the real content: balances at
// the 32-bit limit and levels outside the catalogue neither break the run nor
// leave a scene without a road.

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "support/GameRun.h"

namespace {

using pullback::test::GameTrace;
using pullback::test::PlayScript;
using Json = GameTrace::Json;

// The trailing slash is needed, because file names are appended to this string directly.
const std::string kScripts = std::string(PULLBACK_CONTENT_DIR) + "/../tests/e2e/scripts/";

auto TextOf(const std::string& path) {
    return [=](const Json& l) { return l["type"] == "text" && l["path"] == path; };
}

// Later lines overwrite earlier ones, so the last text wins. The result is empty when the label
// never changed, which callers have to allow for.
std::string LastText(const GameTrace& t, const std::string& path) {
    std::string text;
    for (const Json& l : t.lines) {
        if (TextOf(path)(l)) {
            text = l["text"];
        }
    }
    return text;
}

TEST(HostileSave, ChestCoinsOnTopOfTheLargestBalanceStayAtIt) {
    // The balance is set ahead of the script, so the chest's coins land on a full purse. The sum
    // would be past INT_MAX, and both the store and the label must stay at the limit.
    const GameTrace t = PlayScript("set Coin 2147483647\n" +
                                   pullback::test::ReadFile(kScripts + "tutorial_finish.txt"));
    ASSERT_EQ(t.code, 0) << t.err;
    ASSERT_GE(t.Find("spawn", "template", "ChestBox"), 0) << "the tutorial was not finished";
    EXPECT_EQ(t.End()["store"]["Coin"], INT_MAX);
    EXPECT_EQ(LastText(t, "Canvas/TopBar/CoinText"), std::to_string(INT_MAX));
    EXPECT_EQ(t.Find("log", "level", "error"), -1) << t.err;
}

TEST(HostileSave, LevelOutsideTheCatalogueIsPlayedAsItsNearestLevel) {
    struct Case {
        const char* saved;
        bool first;  // the nearest level is the first, else the last
    };
    // Two values below the catalogue and two above it, with the ends of the 32-bit range among
    // them. All of them fit an int, as the std::stoi further down needs.
    const Case cases[] = {
        {"0", true}, {"-2147483648", true}, {"2147483647", false}, {"1000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.saved);
        const GameTrace t = PlayScript(std::string("set Tutorial 1\nset level ") + c.saved +
                                       "\nwait 1.5\nclick PlayButton\nwait 0.5\n");
        ASSERT_EQ(t.code, 0) << t.err;
        const int game = t.Find("scene", "index", 2);
        ASSERT_GE(game, 0);
        EXPECT_GE(t.Find("spawn", "template", "Chunk_Finish", game), 0) << "the road was laid";
        // Counts only errors that name "level" in quotes, so the check is on this one report and
        // not on other messages.
        const int errors = t.Count([](const Json& l) {
            return l["type"] == "log" && l["level"] == "error" &&
                   l["text"].get<std::string>().find("\"level\"") != std::string::npos;
        });
        EXPECT_EQ(errors, 1) << "reported once";
        // The labels start as "1" and "2" in the content; only changes are traced.
        std::string current = LastText(t, "Canvas/GamePanel/ProgressBar/CurrentLevelText");
        std::string next = LastText(t, "Canvas/GamePanel/ProgressBar/NextLevelText");
        current = current.empty() ? "1" : current;
        next = next.empty() ? "2" : next;
        const int shown = std::stoi(current);
        if (c.first) {
            EXPECT_EQ(shown, 1);
        } else {
            // The number of levels is not written here, so the catalogue can grow without a change
            // to the test, as long as its last level stays below 1000.
            EXPECT_GT(shown, 1);
            EXPECT_LT(shown, 1000);
        }
        EXPECT_EQ(next, std::to_string(shown + 1));
        // The nearest level is used for play alone: a save of 1000 shows a smaller number on the
        // label but is still 1000 in the store.
        EXPECT_EQ(t.End()["store"]["level"], std::stoi(c.saved)) << "the save keeps its value";
        EXPECT_EQ(t.End()["flags"]["checkstart"], true);
    }
}

}  // namespace
