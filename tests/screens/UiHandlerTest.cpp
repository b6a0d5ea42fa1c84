// The interface hub: balance defaults and labels, the progress slider and
// the four buttons that lead back to play.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"
#include "platform/ui/Text.h"
#include "screens/UI_Handler.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Stands in for the ad manager: records what it was asked to show.
class AdRecorder : public AdsManager {
  public:
    std::vector<std::string> asked;
    void Rewarded(int priority) { asked.push_back("rewarded " + std::to_string(priority)); }
    void Alternate() { asked.push_back("alternate"); }
    static void Declare(pb::Declaration<AdRecorder>& d) {
        // Binds the two advert operations to the recorder's own methods, which is how a request
        // made through the manager ends up in `asked`.
        d.Op(AdsManager::Ops::ShowRewardedVideoOnPriority, &AdRecorder::Rewarded)
            .Op(AdsManager::Ops::ShowAlternateAd, &AdRecorder::Alternate);
    }
};

// Builds a handler by hand and reads the result of a button back as text. Tests put saved values
// in the store first, then call `Build`, then press by name; those about adverts call `Ads` before
// the press, because the handler finds the manager through its static slot.
class UiHandlerTest : public test::GameFixture {
  protected:
    UiHandlerTest() {
        // The recorder exists only in this file, so the game's own registration does not cover it.
        registry.Register<AdRecorder>("AdRecorder");
        // The restart tests load real scenes by index, and these come from the fixture directory.
        world.SetContentDir(std::string(PULLBACK_FIXTURE_DIR) + "/screens");
    }

    // A handler with every panel and label the buttons touch, in the state a
    // scene loads them: start panel up, the rest hidden.
    UI_Handler& Build() {
        // Some tests call this several times in one world. They work on the returned handler and
        // not on `UI_Handler::instance`, which stays with the first one.
        UI_Handler& ui = Add<UI_Handler>(Object("UI"));
        ui.startPanel = &Object("StartPanel");
        ui.gamePanel = &Panel("GamePanel");
        ui.Shoppanel = &Panel("ShopPanel");
        ui.keyShow = &Panel("KeyShow");
        ui.tutorialFirsttext = &Panel("TutorialFirst");
        ui.pulltext = &Label(Panel("PullHint"));
        ui.stoptext = &Label(Panel("StopHint"));
        ui.cointext = &Label(Object("CoinLabel"));
        ui.keytext = &Label(Object("KeyLabel"));
        ui.startext = &Label(Object("StarLabel"));
        // A marker no balance could produce, so a test can tell an untouched label from one that
        // was written.
        ui.startext->SetText("-");
        return ui;
    }
    pb::SceneObject& Panel(const std::string& name) {
        pb::SceneObject& o = Object(name);
        o.SetActive(false);
        return o;
    }
    pb::Text& Label(pb::SceneObject& o) { return Add<pb::Text>(o); }
    AdRecorder& Ads() {
        // Each call makes a new recorder with an empty list and moves the slot to it, so a row
        // does not see the requests of the row before.
        AdRecorder& ads = Add<AdRecorder>(Object("Ads"));
        AdsManager::instance = &ads;
        return ads;
    }
    // Which of the handler's objects are up, as one comparable text.
    static std::string Shown(const UI_Handler& ui) {
        std::string out;
        auto mark = [&out](const char* name, const pb::SceneObject* o) {
            // A missing object reads the same as a hidden one. Each entry ends in a space, so
            // expected texts need the trailing space too.
            out += std::string(name) + (o != nullptr && o->activeSelf() ? "+ " : "- ");
        };
        mark("start", ui.startPanel.get());
        mark("game", ui.gamePanel.get());
        mark("shop", ui.Shoppanel.get());
        mark("keyShow", ui.keyShow.get());
        mark("tutorialFirst", ui.tutorialFirsttext.get());
        // The two hints are reached through their labels, which must therefore be set, unlike the
        // panels above.
        mark("pull", &ui.pulltext->object());
        mark("stop", &ui.stoptext->object());
        return out;
    }
};

TEST_F(UiHandlerTest, BalanceDefaultsAreWrittenOnlyWhenMissing) {
    store.SetInt(keys::Coin, 250);
    Add<UI_Handler>(Object("UI"));
    EXPECT_EQ(store.GetInt(keys::Coin), 250) << "a stored balance is never reset";
    for (const char* key : {keys::Star, keys::Key}) {
        // A missing key also reads as 0, so only `HasKey` shows that the default was really
        // written. No frame has run: the handler writes it as soon as it is added.
        EXPECT_TRUE(store.HasKey(key)) << key;
        EXPECT_EQ(store.GetInt(key), 0) << key;
    }
}

TEST_F(UiHandlerTest, ASecondHandlerDoesNotTakeTheSlot) {
    UI_Handler& first = Add<UI_Handler>(Object("UI"));
    Add<UI_Handler>(Object("UI2"));
    EXPECT_EQ(UI_Handler::instance.get(), &first);
}

TEST_F(UiHandlerTest, SceneStartShowsCoinsAndKeysButNotStars) {
    store.SetInt(keys::Coin, 120);
    store.SetInt(keys::Key, 4);
    store.SetInt(keys::Star, 9);
    UI_Handler& ui = Build();
    Frames(1);
    EXPECT_EQ(ui.cointext->text(), "120");
    EXPECT_EQ(ui.keytext->text(), "4");
    EXPECT_EQ(ui.startext->text(), "-") << "the star label keeps its scene text";
}

TEST_F(UiHandlerTest, SceneStartWithoutACoinLabelStillShowsKeys) {
    store.SetInt(keys::Key, 2);
    UI_Handler& ui = Build();
    // Without the coin label the start must skip that one text and go on to the keys.
    ui.cointext.reset();
    Frames(1);
    EXPECT_EQ(ui.keytext->text(), "2");
}

TEST_F(UiHandlerTest, PlayStartsTheRunAndShowsThePromptsOfTheLevel) {
    struct Case {
        int tutorial;
        int level;
        bool firstPrompt;
        bool pullHint;
    };
    // The rows sit on the edges of both rules. The pull hint appears at levels 1, 3 and 5 but not
    // at 0 or 6, and the first prompt appears only while Tutorial is 0.
    const Case cases[] = {
        {0, 1, true, true},  {1, 6, false, false}, {1, 5, false, true},
        {2, 3, false, true}, {1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Tutorial " + std::to_string(c.tutorial) + ", level " +
                     std::to_string(c.level));
        store.SetInt(keys::Tutorial, c.tutorial);
        store.SetInt(keys::Level, c.level);
        // The flag is static and stays set after a row, so it is cleared to make each press prove
        // itself.
        GameManager::checkstart = false;
        UI_Handler& ui = Build();
        // Called by operation name, the way a button's click entry names its target, so the
        // declaration of `Btn_Click` is tested as well.
        ASSERT_TRUE(ui.Call("Btn_Click", pb::OpArg::Text("Play")));
        EXPECT_TRUE(GameManager::checkstart);
        const std::string expected = std::string("start- game+ shop- keyShow+ ") +
                                     (c.firstPrompt ? "tutorialFirst+ " : "tutorialFirst- ") +
                                     (c.pullHint ? "pull+ " : "pull- ") + "stop- ";
        EXPECT_EQ(Shown(ui), expected);
    }
}

TEST_F(UiHandlerTest, RestartLoadsTheTutorialOrTheGameAndAsksForAnAdvertFromLevelThree) {
    struct Case {
        int tutorial;
        int level;
        int scene;
        std::vector<std::string> ads;
    };
    // Tutorial 0 leads to scene 1 and any other value here to scene 2. An advert needs both a
    // finished tutorial and level 3 or more: {0, 3} and {1, 2} each miss one condition, {1, 3}
    // meets both.
    const Case cases[] = {
        {0, 1, 1, {}},
        {0, 3, 1, {}},
        {1, 2, 2, {}},
        {1, 3, 2, {"alternate"}},
        {1, 9, 2, {"alternate"}},
        {4, 3, 2, {"alternate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Tutorial " + std::to_string(c.tutorial) + ", level " +
                     std::to_string(c.level));
        // Starting each row from scene 9 keeps a scene left by the previous row from passing as
        // this row's load.
        ASSERT_TRUE(world.LoadSceneNow(9));  // the blank scene
        store.SetInt(keys::Tutorial, c.tutorial);
        store.SetInt(keys::Level, c.level);
        AdRecorder& ads = Ads();
        UI_Handler& ui = Build();
        ui.Btn_Click("Restart");
        // The advert is asked for during the press itself, before the load takes place.
        EXPECT_EQ(ads.asked, c.ads);
        EXPECT_EQ(world.sceneIndex(), 9) << "the load happens at the end of the frame";
        Frames(1);
        EXPECT_EQ(world.sceneIndex(), c.scene);
    }
}

TEST_F(UiHandlerTest, RestartWithoutAnAdManagerStillLoads) {
    store.SetInt(keys::Tutorial, 1);
    // Tutorial 1 at level 5 is a case that would ask for an advert, so the press does reach the
    // empty manager slot.
    store.SetInt(keys::Level, 5);
    Build().Btn_Click("Restart");
    Frames(1);
    EXPECT_EQ(world.sceneIndex(), 2);
}

TEST_F(UiHandlerTest, BackClosesTheShopAndReturnsToStartOnlyBeforePlay) {
    struct Case {
        bool started;
        const char* shown;
    };
    // The two rows differ only in the start panel: once a run has started, Back closes the shop
    // and leaves that panel down.
    const Case cases[] = {
        {false, "start+ game- shop- keyShow- tutorialFirst- pull- stop- "},
        {true, "start- game- shop- keyShow- tutorialFirst- pull- stop- "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started ? "after Play" : "before Play");
        GameManager::checkstart = c.started;
        UI_Handler& ui = Build();
        ui.startPanel->SetActive(false);  // the shop covers the screen
        ui.Shoppanel->SetActive(true);
        ui.Btn_Click("Back");
        EXPECT_EQ(Shown(ui), c.shown);
    }
}

TEST_F(UiHandlerTest, WatchVideoCoinFlagsTheCoinRewardAndAsksForAPlexaVideo) {
    AdRecorder& ads = Ads();
    UI_Handler& ui = Build();
    ui.Btn_Click("WatchVideoCoin");
    EXPECT_TRUE(ui.clickAdCoin);
    EXPECT_FALSE(ui.clickKey || ui.clickRevive || ui.clickSpin) << "only the coin flag";
    // The text also pins the priority the handler passes, 0.
    EXPECT_EQ(ads.asked, (std::vector<std::string>{"rewarded 0"}));
    EXPECT_EQ(store.GetInt(keys::Coin), 0) << "coins come only with a watched video";
}

TEST_F(UiHandlerTest, OtherNamesIncludingOtherLetterCaseDoNothing) {
    // With Tutorial 1 and level 3 a real "Restart" would both ask for an advert and load a scene,
    // so a name matched too loosely would show up in either check.
    store.SetInt(keys::Tutorial, 1);
    store.SetInt(keys::Level, 3);
    AdRecorder& ads = Ads();
    UI_Handler& ui = Build();
    // Lets the handler's start run first, so the snapshot below is of a settled screen.
    Frames(1);
    const std::string before = Shown(ui);
    // Near misses in letter case, a trailing space and a newline: names are compared exactly,
    // without trimming.
    for (const char* name : {"play", "PLAY", "restart", "Restart ", "back", "BACK",
                             "watchVideoCoin", "WatchVideocoin", "", "Shop", "Play\n"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        ui.Btn_Click(name);
        EXPECT_EQ(Shown(ui), before);
        EXPECT_FALSE(GameManager::checkstart);
        EXPECT_FALSE(ui.clickAdCoin);
        EXPECT_TRUE(ads.asked.empty());
    }
    const int scene = world.sceneIndex();
    // A scene load waits for the end of the frame, so one frame must pass before its absence means
    // anything.
    Frames(1);
    EXPECT_EQ(world.sceneIndex(), scene) << "no scene load was asked for";
}

TEST_F(UiHandlerTest, SliderFollowsTheCarOnlyWhileTheRunIsLive) {
    pb::SceneObject& car = Object("Car");
    // The car is found by its tag, the finish point by its object name.
    car.SetTag("Car");
    Object("PlayerWinPoint").SetPosition({10, 0, 500});
    UI_Handler& ui = Build();
    pb::Slider& slider = Add<pb::Slider>(Object("Progress"));
    ui.slider = &slider;
    Frames(1);
    // One frame plus six makes about 0.12 s, still before the look-up; the nine frames that follow
    // bring it to about 0.27 s, safely after.
    Seconds(0.1);
    EXPECT_EQ(slider.maxValue, 1) << "the look-up waits 0.2 s";
    Seconds(0.15);
    EXPECT_EQ(slider.maxValue, 500) << "maximum is the finish point's z";

    struct Step {
        const char* what;
        bool start, over, complete;
        float carZ;
        float value;
    };
    // The value moves only when the run is started, not over and not complete. The crash at z 80
    // leaves 60 standing, the revival at 90 catches up at once, and the finish at 120 leaves 90.
    const Step steps[] = {
        {"waiting for Play", false, false, false, 10, 0}, {"live", true, false, false, 50, 50},
        {"live, moving", true, false, false, 60, 60},     {"crashed", true, true, false, 80, 60},
        {"revived", true, false, false, 90, 90},          {"finished", true, false, true, 120, 90},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        GameManager::checkstart = s.start;
        GameManager::checkOver = s.over;
        GameManager::checkComplete = s.complete;
        car.SetPosition({0, 0, s.carZ});
        Frames(1);
        EXPECT_EQ(slider.value, s.value);
    }
}

TEST_F(UiHandlerTest, SliderKeepsItsSceneValuesWithoutAFinishPoint) {
    struct Case {
        const char* what;
        bool car;
        bool winPoint;
    };
    const Case cases[] = {{"no finish point", true, false}, {"no car", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has a world and store of its own; in a shared world the second row would find
        // the first row's tagged car.
        pb::MemoryProgressStore caseStore;
        pb::World w{registry, log, {&caseStore}};
        pb::SceneObject& car = w.CreateObject("Car");
        car.SetTag(c.car ? "Car" : "Untagged");
        w.CreateObject(c.winPoint ? "PlayerWinPoint" : "Elsewhere").SetPosition({0, 0, 500});
        UI_Handler& ui = w.AddComponent<UI_Handler>(w.CreateObject("UI"));
        pb::Slider& slider = w.AddComponent<pb::Slider>(w.CreateObject("Progress"));
        // Neither number is a slider default (1 and 0), so any write by the handler would be
        // visible.
        slider.maxValue = 7;
        slider.value = 3;
        ui.slider = &slider;
        GameManager::checkstart = true;
        // Thirty frames are half a second, well past the 0.2 s look-up. The car ends at z 29, so a
        // slider that followed it would not still read 3.
        for (int i = 0; i < 30; ++i) {
            car.SetPosition({0, 0, static_cast<float>(i)});
            w.Frame(1.0 / 60.0);
        }
        EXPECT_EQ(slider.maxValue, 7);
        EXPECT_EQ(slider.value, 3);
    }
}

TEST_F(UiHandlerTest, TimeRemuseSetsTheTimeScaleBackToOne) {
    UI_Handler& ui = Build();
    // Slowed down first, since a scale already at 1 would let a call that does nothing pass.
    world.SetTimeScale(0.25f);
    ASSERT_TRUE(ui.Call("time_remuse"));
    EXPECT_EQ(world.timeScale(), 1);
}

}  // namespace
}  // namespace pullback
