// The key chest room: nine chests, three openings per round of keys, coins
// counted one per step, a video refill, and a room closed mid-count.

#include <algorithm>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "boot/SavedKeys.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/RewardedBox.h"
#include "screens/UI_Handler.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Drives the key room with simulated taps and stepped frames, then checks the saved coins and
// keys, the labels and which objects show. The constructor builds a complete room with 100 coins
// and 3 keys saved and opens it, so tests start from a room already set up. Tests tap with Click,
// let the coins run out with FinishCount and read the result through the small predicates. The
// order matters: other chests are disabled while coins are counted, so a tap made too early opens
// nothing.
class ChestRoomTest : public test::GameFixture {
  protected:
    ChestRoomTest() {
        // The expected sums in the tests build on these two values, for example 100 + 10 = 110
        // after chest 0.
        store.SetInt(keys::Coin, 100);
        store.SetInt(keys::Key, 3);

        pb::SceneObject& audioObject = Object("Audio");
        // Kept inactive until the sound list is filled, because ChestSound later reads the source
        // of sounds[0], which the fixture itself never assigns.
        audioObject.SetActive(false);
        audio = &Add<AudioManager>(audioObject);
        Sound chestOpen;
        chestOpen.SoundName = "ChestOpen";
        // Long enough to be still playing one frame after a tap, when the tests ask for the sound.
        chestOpen.clip.length = 5;
        audio->sounds.push_back(chestOpen);
        audioObject.SetActive(true);

        ui = &Add<UI_Handler>(Object("UI"));
        ui->cointext = &Add<pb::Text>(Object("CoinText"));
        ui->keytext = &Add<pb::Text>(Object("KeyText"));
        ui->chestboxpanel = &panel;

        panel.SetActive(false);  // the room is set up when the panel first shows
        room = &Add<RewardedBox>(panel);
        // The tests expect chest i to pay the value at position i: chest 4 pays 50, chest 5 pays
        // nothing.
        room->BoxValue = {10, 20, 30, 40, 50, 0, 5, 1, 2};
        for (int i = 0; i < 3; ++i) {
            room->Keys.emplace_back(&Object("Key" + std::to_string(i), &panel));
            // Hidden at first, so an icon seen after set-up can only have been switched on by the
            // room.
            room->Keys.back()->SetActive(false);
        }
        room->watchVideoBtn = &Object("WatchVideo", &panel);
        room->watchVideoBtn->SetActive(false);
        for (int i = 0; i < RewardedBox::kChests; ++i) {
            // The closed chest is the parent of its button, so hiding it takes the button out of
            // reach too. Closed relies on this parent link.
            pb::SceneObject& closed = Object("Chest" + std::to_string(i), &panel);
            auto& button = Add<pb::Button>(Object("Button", &closed));
            // Each button hands over its own index, which is how one method serves the nine
            // chests.
            button.onClick.push_back({room, "Btn_Click", pb::OpArg::Int(i)});
            room->LockChest.emplace_back(&button);
            auto& open = Add<pb::Image>(Object("Open" + std::to_string(i), &panel));
            open.object().SetActive(false);
            room->UnLockChest.emplace_back(&open);
        }
        // Activated only now that the lists are complete; the frame after it lets the room finish
        // its start.
        panel.SetActive(true);
        Frames(1);
    }

    // Taps through the input system, so a disabled or hidden button swallows the tap. Tests that
    // want to get past the button call Btn_Click themselves.
    void Click(int chest) {
        world.input().Click(room->LockChest[static_cast<std::size_t>(chest)]->object());
        Frames(1);
    }
    void FinishCount() {
        // The limit of 1000 frames turns a count that never ends into a failure instead of a hang.
        for (int i = 0; i < 1000 && room->counting(); ++i) {
            Frames(1);
        }
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_FALSE(room->counting());
    }
    bool KeyShown(int i) const { return room->Keys[static_cast<std::size_t>(i)]->activeSelf(); }
    bool Closed(int i) const {
        return room->LockChest[static_cast<std::size_t>(i)]->object().parent()->activeSelf();
    }
    bool Open(int i) const {
        return room->UnLockChest[static_cast<std::size_t>(i)]->object().activeSelf();
    }
    // Needs both conditions: an opened chest fails through its hidden parent, while one that waits
    // for a count fails through its disabled button.
    bool Tappable(int i) const {
        const pb::Button& b = *room->LockChest[static_cast<std::size_t>(i)];
        return b.enabled() && b.object().activeInHierarchy();
    }
    bool ChestSound() const { return audio->sounds[0].source->isPlaying(); }

    // Member initialisers run before the constructor body, so the panel exists when the body hangs
    // objects on it.
    pb::SceneObject& panel = Object("ChestBoxPanel");
    AudioManager* audio = nullptr;
    UI_Handler* ui = nullptr;
    RewardedBox* room = nullptr;
};

TEST_F(ChestRoomTest, SetUpGivesThreeOpeningsAndShowsTheKeys) {
    EXPECT_EQ(RewardedBox::instance.get(), room);
    EXPECT_EQ(room->openingsLeft(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(KeyShown(i)) << "key icon " << i;
    }
    ASSERT_EQ(room->GetValue.size(), room->BoxValue.size());
    // The values are drawn, so the test can only ask that each one occurs in BoxValue, not which
    // one stands where.
    for (int v : room->GetValue) {
        EXPECT_NE(std::find(room->BoxValue.begin(), room->BoxValue.end(), v), room->BoxValue.end())
            << v << " is not a chest value";
    }
}

TEST_F(ChestRoomTest, ThreeKeysOpenThreeChestsLastIconFirst) {
    struct Opening {
        int chest;
        int keysLeft;
        int coins;
        bool icons[3];
    };
    // The coins are a running sum of chest values: 100 + 10 = 110, + 20 = 130, + 30 = 160. The
    // icons go out from index 2 down to 0.
    const Opening openings[] = {{0, 2, 110, {true, true, false}},
                                {1, 1, 130, {true, false, false}},
                                {2, 0, 160, {false, false, false}}};
    for (const Opening& o : openings) {
        Click(o.chest);
        EXPECT_EQ(store.GetInt(keys::Key), o.keysLeft);
        EXPECT_EQ(ui->keytext->text(), std::to_string(o.keysLeft));
        EXPECT_FALSE(Closed(o.chest));
        EXPECT_TRUE(Open(o.chest));
        EXPECT_TRUE(ChestSound());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(KeyShown(i), o.icons[i]) << "icon " << i << " after chest " << o.chest;
        }
        // The count has to end before the next row's tap, since the remaining chests are disabled
        // until then.
        FinishCount();
        EXPECT_EQ(store.GetInt(keys::Coin), o.coins);
    }
    EXPECT_TRUE(room->watchVideoBtn->activeSelf());
    for (int i = 3; i < RewardedBox::kChests; ++i) {
        EXPECT_FALSE(Tappable(i)) << "chest " << i;
    }
    room->Btn_Click(3);  // even called directly: no opening left
    Frames(2);
    EXPECT_EQ(store.GetInt(keys::Coin), 160);
    EXPECT_TRUE(Closed(3));
}

// Openings, not keys, set the limit here: 5 keys less 3 openings leaves 2 that cannot be used in
// this round.
TEST_F(ChestRoomTest, FiveKeysStillOpenOnlyThreeChests) {
    store.SetInt(keys::Key, 5);
    for (int chest : {6, 7, 8}) {
        Click(chest);
        FinishCount();
    }
    EXPECT_EQ(store.GetInt(keys::Key), 2);
    EXPECT_TRUE(room->watchVideoBtn->activeSelf());
    // The tap tests the button and the direct call tests the method's own check; neither may take
    // a key or open the chest.
    Click(0);
    room->Btn_Click(0);
    Frames(2);
    EXPECT_EQ(store.GetInt(keys::Key), 2);
    EXPECT_TRUE(Closed(0));
    EXPECT_EQ(store.GetInt(keys::Coin), 100 + 5 + 1 + 2);
}

TEST_F(ChestRoomTest, FiftyCoinsCountOneByOneWithEveryLabelValue) {
    Click(4);
    EXPECT_EQ(ui->cointext->text(), "100") << "no coin in the frame of the tap";
    std::vector<std::string> shown;
    // Steps one frame at a time so that no label value can slip by between two looks.
    while (room->counting()) {
        EXPECT_FALSE(Tappable(0)) << "other chests wait for the count";
        Frames(1);
        // Stores the label only when it changes, since a value may stay for several frames. A
        // skipped or repeated step would make the list differ from 101 to 150.
        if (shown.empty() || shown.back() != ui->cointext->text()) {
            shown.push_back(ui->cointext->text());
        }
    }
    std::vector<std::string> expected;
    for (int c = 101; c <= 150; ++c) {
        expected.push_back(std::to_string(c));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(store.GetInt(keys::Coin), 150);
    EXPECT_TRUE(Tappable(0)) << "openings are left";
    EXPECT_FALSE(Tappable(4)) << "the opened chest is gone";
}

// A value of 0 still costs a key and opens the chest, but the count is over within the frame of
// the tap. The other chests must not be left disabled by a count that had no coin to pay.
TEST_F(ChestRoomTest, ChestWorthNothingEndsItsCountAtOnce) {
    Click(5);
    EXPECT_FALSE(room->counting());
    EXPECT_EQ(store.GetInt(keys::Coin), 100);
    EXPECT_EQ(store.GetInt(keys::Key), 2);
    EXPECT_TRUE(Open(5));
    for (int i : {0, 4, 8}) {
        EXPECT_TRUE(Tappable(i)) << "chest " << i << " must stay tappable";
    }
    Click(0);
    FinishCount();
    EXPECT_EQ(store.GetInt(keys::Coin), 110);
}

TEST_F(ChestRoomTest, TapsThatDoNothing) {
    // 9 is one past the last chest and -1 is below the first; both must return before a key is
    // taken.
    room->Btn_Click(9);
    room->Btn_Click(-1);
    EXPECT_EQ(store.GetInt(keys::Key), 3) << "positions outside 0..8";
    // Without a key the tap must leave the number of openings alone as well, not just the chest.
    store.SetInt(keys::Key, 0);
    Click(0);
    EXPECT_TRUE(Closed(0)) << "no key";
    EXPECT_FALSE(ChestSound());
    EXPECT_EQ(room->openingsLeft(), 3);
    store.SetInt(keys::Key, 3);
    // Chest 4 has 50 coins to count, so its count is still running when chest 1 is tapped a frame
    // later. Only one key goes, from 3 to 2.
    Click(4);
    Click(1);  // disabled while counting
    EXPECT_TRUE(Closed(1));
    EXPECT_EQ(store.GetInt(keys::Key), 2);
}

TEST_F(ChestRoomTest, WatchedVideoRefillsTheRoom) {
    for (int chest : {0, 1, 2}) {
        Click(chest);
        FinishCount();
    }
    room->WatchVideo();
    EXPECT_TRUE(ui->clickKey);
    // -1 is not a chest value, so one left over would show a position that was not drawn again.
    room->GetValue.assign(9, -1);
    room->OnComplete();  // the pay-out of a video watched to the end
    EXPECT_EQ(store.GetInt(keys::Key), 3);
    EXPECT_EQ(ui->keytext->text(), "3");
    EXPECT_FALSE(room->watchVideoBtn->activeSelf());
    EXPECT_EQ(room->openingsLeft(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(KeyShown(i));
    }
    for (int i = 0; i < RewardedBox::kChests; ++i) {
        EXPECT_TRUE(Closed(i)) << "chest " << i;
        EXPECT_FALSE(Open(i)) << "chest " << i;
        EXPECT_TRUE(Tappable(i)) << "chest " << i;
    }
    EXPECT_EQ(std::count(room->GetValue.begin(), room->GetValue.end(), -1), 0)
        << "values are drawn again";
    Click(0);
    FinishCount();
    EXPECT_EQ(store.GetInt(keys::Key), 2);
    // The three openings brought 160; chest 0 is closed again and pays its 10 a second time.
    EXPECT_EQ(store.GetInt(keys::Coin), 170);
}

TEST_F(ChestRoomTest, ClosingTheRoomMidCountPaysTheRestAtOnce) {
    Click(4);
    // Far enough to pay some of the 50 coins but not the whole sum. The test checks bounds only,
    // so it does not depend on the exact step length.
    Frames(10);
    ASSERT_TRUE(room->counting());
    const int paid = store.GetInt(keys::Coin) - 100;
    EXPECT_GT(paid, 0);
    EXPECT_LT(paid, 50);
    // No frame runs between this call and the checks, so the rest must be paid inside Nothanks
    // itself.
    room->Nothanks();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(store.GetInt(keys::Coin), 150);
    EXPECT_EQ(ui->cointext->text(), "150");
    EXPECT_FALSE(room->counting());
    // One second at 60 frames, enough for a count that was still alive to add coins.
    Frames(60);
    EXPECT_EQ(store.GetInt(keys::Coin), 150) << "the stopped count pays nothing more";

    panel.SetActive(true);  // the room kept its state
    Frames(1);
    // Two openings, not three: showing the panel again does not repeat the set-up, and the chest
    // opened earlier stays counted.
    EXPECT_EQ(room->openingsLeft(), 2);
    EXPECT_TRUE(Tappable(0));
    Click(0);
    FinishCount();
    EXPECT_EQ(store.GetInt(keys::Coin), 160);
}

}  // namespace
}  // namespace pullback
