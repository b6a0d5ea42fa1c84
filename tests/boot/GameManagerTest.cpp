// The play scene's start (run flags, level labels, sky, music, banner) and
// the hints the touch relays drive on the first five levels.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "boot/SavedKeys.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/UI_Handler.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Stands in for the ad manager: counts the banner requests it gets.
class BannerCounter : public AdsManager {
  public:
    // Reset by hand between rounds in the banner test, so it holds the requests of one round at a
    // time.
    int banners = 0;
    void Banner() { ++banners; }
    // Binds the ShowBanner operation to Banner, so a request made through AdsManager lands in the
    // counter above.
    static void Declare(pb::Declaration<BannerCounter>& d) {
        d.Op(AdsManager::Ops::ShowBanner, &BannerCounter::Banner);
    }
};

// Registers BannerCounter while the fixture is built, so the type is known before Ads() adds one.
// Managers made by NewManager stay in the world, so a test that loops has several of them side by
// side.
class GameManagerTest : public test::GameFixture {
  protected:
    GameManagerTest() { registry.Register<BannerCounter>("BannerCounter"); }

    // A manager that has had Init; Begin comes with the next frame.
    GameManager& NewManager() { return Add<GameManager>(Object("GameManager")); }

    pb::Text& Label(const std::string& name) { return Add<pb::Text>(Object(name)); }

    // Puts the counter in the AdsManager slot by hand. A test that leaves this call out runs
    // without the counter.
    BannerCounter& Ads() {
        BannerCounter& ads = Add<BannerCounter>(Object("Ads"));
        AdsManager::instance = &ads;
        return ads;
    }

    // Builds a registry with one looping sound called soundName. The object is switched back on
    // only after the entry is in the list, because Init makes the players from what it finds
    // there.
    AudioManager& Registry(const std::string& soundName) {
        pb::SceneObject& o = Object("Audio");
        o.SetActive(false);  // sounds must be set before Init runs
        AudioManager& audio = Add<AudioManager>(o);
        Sound bg;
        bg.SoundName = soundName;
        bg.clip = {"music", 30, ""};
        bg.loop = true;
        audio.sounds.push_back(bg);
        o.SetActive(true);
        return audio;
    }
};

// All three flags are raised before the frame, so reading false afterwards proves that the scene
// start cleared them. The labels have to be set between NewManager and Frames(1), as Begin writes
// them during that frame.
TEST_F(GameManagerTest, SceneStartClearsTheRunFlagsAndShowsTheLevelAndTheNext) {
    struct Case {
        int level;
        const char* current;
        const char* next;
    };
    // The second label is the saved level plus one: 12 is saved, "12" and "13" are shown.
    const Case cases[] = {{1, "1", "2"}, {7, "7", "8"}, {12, "12", "13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        store.SetInt(keys::Level, c.level);
        GameManager::checkstart = GameManager::checkOver = GameManager::checkComplete = true;
        // Managers from earlier rounds still exist here, and the first one holds the instance
        // slot. The new manager is expected to clear and label at its own Begin all the same.
        GameManager& gm = NewManager();
        gm.Currentleveltext = &Label("Current");
        gm.Nextleveltext = &Label("Next");
        Frames(1);
        EXPECT_FALSE(GameManager::checkstart);
        EXPECT_FALSE(GameManager::checkOver);
        EXPECT_FALSE(GameManager::checkComplete);
        EXPECT_EQ(gm.Currentleveltext->text(), c.current);
        EXPECT_EQ(gm.Nextleveltext->text(), c.next);
    }
}

// Checks both that the result is one of the materials and that the choice varies. If the draws are
// even and independent, 30 of them miss at least one of three materials about once in 64,000 runs.
TEST_F(GameManagerTest, SkyIsDrawnFromTheMaterials) {
    const std::set<std::string> materials = {"Dawn", "Dusk", "Night"};
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        GameManager& gm = NewManager();
        gm.skybox_Mat.assign(materials.begin(), materials.end());
        // Put back to a name outside the set in each round; otherwise the material drawn in the
        // round before would pass the check even if this Begin drew nothing.
        world.settings().sky = "SceneSky";
        Frames(1);
        EXPECT_EQ(materials.count(world.settings().sky), 1u) << world.settings().sky;
        seen.insert(world.settings().sky);
    }
    EXPECT_EQ(seen, materials) << "30 draws should reach every material";
}

TEST_F(GameManagerTest, NoSkyMaterialsKeepsTheSceneSkyQuietly) {
    world.settings().sky = "SceneSky";
    NewManager();
    Frames(1);
    EXPECT_EQ(world.settings().sky, "SceneSky");
    // The streamed message is evaluated only when the check fails, so front() is not reached while
    // the log is empty.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(GameManagerTest, SceneStartPlaysBgWhenThereIsARegistry) {
    AudioManager& audio = Registry("Bg");
    NewManager();
    Frames(1);
    // An ASSERT, since the next line goes through this pointer: without a player the test must
    // stop here.
    ASSERT_NE(audio.sounds[0].source.get(), nullptr);
    EXPECT_TRUE(audio.sounds[0].source->isPlaying());
}

// Level 4 is high enough for a banner, so the start gets as far as the ad step with no counter set
// up. Nextleveltext is left unset as well, and the other label must still be written.
TEST_F(GameManagerTest, SceneStartWithoutRegistryOrAdManagerStillClearsAndLabels) {
    store.SetInt(keys::Level, 4);
    GameManager::checkOver = true;
    GameManager& gm = NewManager();
    gm.Currentleveltext = &Label("Current");
    Frames(1);
    EXPECT_FALSE(GameManager::checkOver);
    EXPECT_EQ(gm.Currentleveltext->text(), "4");
}

TEST_F(GameManagerTest, BannerFromLevelThreeOn) {
    struct Case {
        int level;
        int banners;
    };
    // The cases sit on both sides of the change: 2 gives no request and 3 gives one. The count is
    // compared exactly, so a Begin that ran again on a manager from an earlier round would show up
    // as 2.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {20, 1}};
    BannerCounter& ads = Ads();
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ads.banners = 0;
        store.SetInt(keys::Level, c.level);
        NewManager();
        Frames(1);
        EXPECT_EQ(ads.banners, c.banners);
    }
}

// No frame is run, so the slot must already be taken when the first manager is added, before any
// Begin.
TEST_F(GameManagerTest, ASecondManagerDoesNotTakeTheSlot) {
    GameManager& first = NewManager();
    NewManager();
    EXPECT_EQ(GameManager::instance.get(), &first);
}

// Pull hint shown by "Play", stop hint hidden: what the relays meet at the
// first press of a run.
class GameManagerHintTest : public GameManagerTest {
  protected:
    // Both labels are set straight after the handler is added. They are not put into their
    // starting state here; each hint test calls ResetHints before its first relay.
    GameManagerHintTest() {
        UI_Handler& ui = Add<UI_Handler>(Object("UI"));
        ui.pulltext = &Label("Pull");
        ui.stoptext = &Label("Stop");
    }
    bool PullShown() const { return UI_Handler::instance->pulltext->object().activeSelf(); }
    bool StopShown() const { return UI_Handler::instance->stoptext->object().activeSelf(); }
    // Restores the state before the first press. The loops need it because a round leaves the pull
    // hint hidden and the handler is shared by all rounds.
    void ResetHints() {
        UI_Handler::instance->pulltext->object().SetActive(true);
        UI_Handler::instance->stoptext->object().SetActive(false);
    }
};

// Levels 1 and 5 are the ends of the range and 3 its middle. Each round makes a new manager, which
// gets its own single showing; the second press and release check that this manager does not show
// the hint again.
TEST_F(GameManagerHintTest, OnLevelsOneToFiveTheStopHintComesAtTheFirstReleaseOnly) {
    for (int level : {1, 3, 5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        store.SetInt(keys::Level, level);
        ResetHints();
        GameManager& gm = NewManager();

        // Called by name, the way a touch area's listeners refer to the relays, so a relay that
        // lost its name would fail here.
        ASSERT_TRUE(gm.Call("BtnDown"));
        EXPECT_FALSE(PullShown()) << "first press hides the pull hint";
        EXPECT_FALSE(StopShown());
        ASSERT_TRUE(gm.Call("BtnMove"));
        ASSERT_TRUE(gm.Call("BtnUp"));
        EXPECT_TRUE(StopShown()) << "first release shows the stop hint";
        ASSERT_TRUE(gm.Call("BtnMoveStop"));

        ASSERT_TRUE(gm.Call("BtnDown"));
        EXPECT_FALSE(StopShown()) << "next press hides it";
        ASSERT_TRUE(gm.Call("BtnUp"));
        EXPECT_FALSE(StopShown()) << "it does not come back in the same scene";
    }
}

// Levels 0 and 6 lie just outside the range. The second round matters because on a hint level the
// stop hint comes with a release and goes with the press after it, so one round would not cover
// both changes.
TEST_F(GameManagerHintTest, OutsideLevelsOneToFiveTheRelaysLeaveTheHintsAlone) {
    for (int level : {0, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        store.SetInt(keys::Level, level);
        ResetHints();
        GameManager& gm = NewManager();
        for (int round = 0; round < 2; ++round) {
            gm.BtnDown();
            gm.BtnMove();
            gm.BtnUp();
            EXPECT_TRUE(PullShown());
            EXPECT_FALSE(StopShown());
        }
    }
}

TEST_F(GameManagerHintTest, StopHintWaitsForAReleaseOnAHintLevel) {
    // A release on level 6 must not use up the one showing.
    store.SetInt(keys::Level, 6);
    ResetHints();
    GameManager& gm = NewManager();
    gm.BtnUp();
    // The level changes under the same manager, so the relay has to read the saved value at the
    // time of the release and not keep the one from its start.
    store.SetInt(keys::Level, 2);
    gm.BtnUp();
    EXPECT_TRUE(StopShown());
}

TEST_F(GameManagerTest, RelaysReachTheCarInTheOrderPressMoveRelease) {
    // The drag line is the car's: shown while a finger is down.
    pb::SceneObject& dragLine = Object("GragLine");
    // Hidden to begin with, so seeing it after BtnDown can only mean that the press arrived.
    dragLine.SetActive(false);
    PlayerCar& car = Add<PlayerCar>(Object("Car"));
    car.GragLine = &dragLine;
    GameManager& gm = NewManager();
    // Begin clears checkstart, so no run is live below. The drag line follows press and release
    // even then, which lets this test check the relays without starting a run.
    Frames(1);
    ASSERT_EQ(PlayerCar::instance.get(), &car);

    gm.BtnDown();
    EXPECT_TRUE(dragLine.activeSelf()) << "press reached the car";
    gm.BtnMove();
    gm.BtnMoveStop();
    EXPECT_TRUE(dragLine.activeSelf());
    gm.BtnUp();
    EXPECT_FALSE(dragLine.activeSelf()) << "release reached the car";
}

TEST_F(GameManagerTest, ReloadAfterAFailOrAFinishStartsWaitingForPlay) {
    world.SetContentDir(std::string(PULLBACK_FIXTURE_DIR) + "/boot");
    // Walks over the two end flags by address, so the same steps run once with a fail and once
    // with a finish.
    for (bool* endFlag : {&GameManager::checkOver, &GameManager::checkComplete}) {
        SCOPED_TRACE(endFlag == &GameManager::checkOver ? "after a fail" : "after a finish");
        ASSERT_TRUE(world.LoadSceneNow(2));
        Frames(1);
        // The click is handed to the input state and takes effect in the next frame, hence the
        // Frames(1) before checkstart is read.
        world.input().Click(*world.Find("PlayButton"));
        Frames(1);
        ASSERT_TRUE(GameManager::checkstart) << "the fixture's play button starts the run";
        *endFlag = true;

        // Unlike LoadSceneNow above, this asks for a load that happens as frames run. The two
        // frames leave room for the load and for the new scene's Begins, which clear the flags.
        world.LoadScene(2);
        Frames(2);
        EXPECT_FALSE(GameManager::checkstart);
        EXPECT_FALSE(GameManager::checkOver);
        EXPECT_FALSE(GameManager::checkComplete);
        ASSERT_NE(world.Find("Start"), nullptr) << "start panel up again";
        // A null result stands for a panel that is switched off: the lookup by name is expected to
        // pass over inactive objects.
        EXPECT_EQ(world.Find("Game"), nullptr) << "game panel down again";
        // Reads the name through the slot, so the slot must hold a manager after the reload and
        // not be left empty by the old scene.
        EXPECT_EQ(GameManager::instance->object().name(), "GameManager");
        EXPECT_EQ(world.FindPath("HUD/Current")->Get<pb::Text>()->text(), "1");
    }
}

}  // namespace
}  // namespace pullback
