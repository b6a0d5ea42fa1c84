// The advert flows as a player meets them, on the real content through
// `pullback run`: a revive bought by a video (finished or skipped), the coin
// video from either service, and the full-screen adverts of "Restart".

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Trace = pullback::test::GameTrace;
using pullback::test::ExpectCompleteRun;
using pullback::test::OnLevelStartingWith;
using pullback::test::ReadFile;
using pullback::test::Set;
using pullback::test::Ui;

// Joins script files into one session, plays it through the program and checks the trace that
// comes back. Ad and Log build conditions on trace lines, which Find and Count then search for.
// The tests pass the index one Find returned as the start of the next, so they check the order of
// events as well as their presence; -1 means that no line matched. The end line then gives the
// flags, the car and the store as the run left them.
const fs::path kScripts = fs::path(PULLBACK_CONTENT_DIR) / ".." / "tests" / "e2e" / "scripts";

// The scripts one after another after `prefix`, on a fresh store; `options` such as --ad.
Trace Play(const std::vector<std::string>& scripts, const std::string& prefix = "",
           const std::vector<std::string>& options = {}) {
    // The prefix goes in as it is, so it has to bring its own line break, as "set Coin
    // 2147483647\n" does. Each script gets one added, so a file without a final newline cannot run
    // into the next.
    std::string text = prefix;
    for (const auto& s : scripts) {
        text += ReadFile(kScripts / s) + "\n";
    }
    return pullback::test::PlayScript(text, options);
}

auto Ad(const std::string& what) {
    // The text is captured by copy, since callers pass a temporary that is gone before the search
    // runs. The type is tested first because other kinds of line may have no "what", and reading
    // an absent key of a const Json is undefined.
    return [=](const Json& l) { return l["type"] == "ad" && l["what"] == what; };
}
auto Log(const std::string& text) {
    return [=](const Json& l) { return l["type"] == "log" && l["text"] == text; };
}

// The first crusher's near face is at z 397 and the car's box reaches 2 ahead
// of its centre: the car meets it with its centre between 395 and one physics
// step (3.2 units) further.
constexpr double kCrashZ = 397 - 2;
constexpr double kStep = 3.2;

TEST(AdFlow, ACrashRevivedByAFinishedVideoPutsTheCarBackAndTheRunGoesOn) {
    const Trace t =
        Play({"crash_crusher.txt", "revive_finish.txt"}, OnLevelStartingWith("Chunk_Crusher"));
    ExpectCompleteRun(t);

    const int crash = t.Find("zone", "tag", "UpDown");
    ASSERT_GE(crash, 0) << "the shot missed the crusher";
    const int offer = t.Find(Ui("Canvas/RevivePanel", true), crash);
    ASSERT_GT(offer, 0);
    const int shown = t.Find(Ad("show rewardedVideo"), offer);
    ASSERT_GT(shown, offer) << "the revive button asks for the rewarded placement";
    const int paid = t.Find(Log("The ad was successfully shown."), shown);
    ASSERT_GT(paid, shown);
    EXPECT_GT(t.Find(Ui("Canvas/RevivePanel", false), paid), paid);
    // Searched without a start index, unlike the steps above: the fail panel may not appear at any
    // point of this run.
    EXPECT_EQ(t.Find(Ui("Canvas/FailPanel", true)), -1);

    const Json& end = t.End();
    EXPECT_EQ(end["flags"]["checkstart"], true);
    EXPECT_EQ(end["flags"]["checkOver"], false) << "the run is live again";
    ASSERT_TRUE(end["car"].is_object()) << end.dump();
    const double z = end["car"]["position"][2].get<double>();
    // With the crash between 395 and 398.2, the car belongs between 364 (395 - 30 - 1) and 368.2
    // (398.2 - 30).
    EXPECT_LE(z, kCrashZ + kStep - 30) << "30 units back from the crash";
    EXPECT_GE(z, kCrashZ - 30 - 1) << "30 units back from the crash, less a frame's roll";
}

TEST(AdFlow, ARevivedCarDrivesOnPastTheHazardThatStoppedIt) {
    const Trace t = Play({"crash_crusher.txt", "revive_finish.txt", "shot.txt"},
                         OnLevelStartingWith("Chunk_Crusher"));
    ExpectCompleteRun(t);
    EXPECT_EQ(t.End()["flags"]["checkOver"], false);
    // The crash left the car's centre at 398.2 at most, so a car stopped by the same crusher again
    // could not reach 403.
    EXPECT_GT(t.End()["car"]["position"][2].get<double>(), 403) << "past the crusher";
}

TEST(AdFlow, ASkippedReviveVideoLeavesTheFailPathOpen) {
    const Trace t =
        Play({"crash_crusher.txt", "revive_skip.txt"}, OnLevelStartingWith("Chunk_Crusher"));
    ExpectCompleteRun(t);

    const int skipped = t.Find(Ad("rewardedVideo skipped"));
    ASSERT_GE(skipped, 0);
    EXPECT_GT(t.Find(Log("The ad was skipped before reaching the end."), skipped), skipped);
    EXPECT_EQ(t.Find(Log("The ad was successfully shown.")), -1);
    const int failed = t.Find(Ui("Canvas/FailPanel", true), skipped);
    ASSERT_GT(failed, skipped) << "the countdown still ends in the fail panel";
    EXPECT_GT(t.Find(Ui("Canvas/RevivePanel", false), skipped), skipped);
    // The search starts at the fail panel, so the level's first load, which came earlier, cannot
    // satisfy it.
    EXPECT_GT(t.Find("scene", "index", 2, failed), failed) << "Restart reloads the level";
}

TEST(AdFlow, TheCoinVideoPaysTwentyCoins) {
    const Trace t = Play({"coin_video.txt"});
    ExpectCompleteRun(t);
    const int finished = t.Find(Ad("rewardedVideo finished"));
    ASSERT_GE(finished, 0);
    // The payment is followed through three places: the write to the store, the label on screen
    // and the store at the end. The store starts fresh, so 20 is the whole balance.
    EXPECT_GT(t.Find(Set("Coin", 20), finished), finished);
    EXPECT_GT(t.Find("text", "text", "20", finished), finished) << "the coin label follows";
    EXPECT_EQ(t.End()["store"]["Coin"], 20);
}

TEST(AdFlow, TheCoinVideoOnAFullPurseKeepsItFull) {
    // The largest 32-bit signed value: adding 20 with wraparound would give -2147483629.
    const Trace t = Play({"coin_video.txt"}, "set Coin 2147483647\n");
    ExpectCompleteRun(t);
    // Without this check an unchanged purse could simply mean that no video had finished.
    ASSERT_GE(t.Find(Ad("rewardedVideo finished")), 0);
    EXPECT_EQ(t.End()["store"]["Coin"], 2147483647) << "held at the limit, never wrapped";
}

TEST(AdFlow, ANetworkCoinVideoReportingTwicePaysOnce) {
    const Trace t = Play({"coin_video_network.txt"}, "", {"--ad", "placement:video nofill"});
    ExpectCompleteRun(t);
    EXPECT_GE(t.Find(Ad("show rewarded")), 0) << "no video placement: the network's video";
    // The reward line and its log line each come twice, yet the store ends at 20, the same total
    // as one finished video gives in the test above.
    EXPECT_EQ(t.Count(Ad("rewarded reward: coins 10")), 2);
    EXPECT_EQ(t.Count(Log("HandleRewardBasedVideoRewarded event received for 10 coins")), 2);
    EXPECT_EQ(t.End()["store"]["Coin"], 20);
}

TEST(AdFlow, RestartFromLevelThreeAlternatesFullScreenAdverts) {
    const Trace t = Play({"restart_alternate.txt"});
    ExpectCompleteRun(t);

    const int game = t.Find("scene", "index", 2);
    ASSERT_GE(game, 0);
    EXPECT_LT(t.Find(Ad("create banner")), game) << "asked for when the launch began";
    EXPECT_GT(t.Find(Ad("show banner")), game) << "shown at the scene start";

    std::vector<std::string> shows;
    for (const Json& l : t.lines) {
        // Only advert lines carry a text to compare; the others become an empty string, which
        // matches none of the names below.
        const std::string what = l["type"] == "ad" ? l["what"].get<std::string>() : "";
        if (what == "show interstitial" || what == "show video" ||
            what.rfind("create interstitial", 0) == 0) {
            // Cuts off what follows the advert's kind. The search starts at 7, just past "create
            // ", so a create line is cut at the space after "interstitial"; "show interstitial"
            // and "show video" have no space from there on and stay whole.
            shows.push_back(what.substr(0, what.find(' ', 7)));
        }
    }
    // The third turn finds the interstitial used up and only asks for another.
    EXPECT_EQ(shows,
              (std::vector<std::string>{"create interstitial", "show interstitial", "show video",
                                        "create interstitial", "show video", "show interstitial"}));
    // The first entry into the level and five returns to it.
    EXPECT_EQ(t.Count([](const Json& l) { return l["type"] == "scene" && l["index"] == 2; }), 6);
}

}  // namespace
