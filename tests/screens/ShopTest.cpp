// The car shop: the refresh at each opening, the 400-coin unlock with its
// stepping border and uniform draw, the selection, a shop closed mid-draw and
// a shop with every car owned.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "boot/SavedKeys.h"
#include "platform/core/WorldObserver.h"
#include "platform/effects/SoundSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/Shop.h"
#include "screens/UI_Handler.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Counts sound starts.
class SoundCounter : public pb::WorldObserver {
  public:
    // Counts starts and ignores stops, and only for the source shown as Random, so other sounds
    // cannot disturb the number.
    void SoundChanged(const pb::SoundSource& source, bool playing) override {
        if (playing && source.displayName() == "Random") {
            ++starts;
        }
    }
    int starts = 0;
};

// Builds the coin label, the panels, the sound and a car with its bodies, but leaves the shop out.
// Tests first save coins, a selection or owned cars and then call Open, because the shop reads the
// store when its panel activates. The list helpers return car indices, so one comparison covers
// the nine cars.
class ShopTest : public test::GameFixture {
  protected:
    ShopTest() {
        world.SetObserver(&sounds);
        pb::SceneObject& audioObject = Object("Audio");
        audioObject.SetActive(false);
        AudioManager& audio = Add<AudioManager>(audioObject);
        Sound random;
        random.SoundName = "Random";
        random.clip.name = "Random";
        // Shorter than the 0.2 s of a border step, so the sound has ended before the next step and
        // each step gives a start of its own.
        random.clip.length = 0.08f;
        audio.sounds.push_back(random);
        audioObject.SetActive(true);

        ui = &Add<UI_Handler>(Object("UI"));
        ui->cointext = &Add<pb::Text>(Object("CoinText"));
        ui->startPanel = &Object("StartPanel");
        ui->Shoppanel = &Object("ShopPanel");

        pb::SceneObject& carObject = Object("Car");
        // Inactive until the bodies are in CARS, so the car does not start with an empty list.
        carObject.SetActive(false);
        car = &Add<PlayerCar>(carObject);
        for (int i = 0; i < Shop::kCars; ++i) {
            car->CARS.emplace_back(&Object("Body" + std::to_string(i), &carObject));
            car->CARS.back()->SetActive(false);
        }
        carObject.SetActive(true);
    }

    // The shop on its panel; `owned` cars (besides car 0) hold their flag.
    void Open(const std::vector<int>& owned = {}) {
        // The flags must be saved before the panel activates, since the shop sorts cars into owned
        // and locked at that moment.
        for (int n : owned) {
            store.SetInt(keys::IsItemPurchased(n), 1);
        }
        pb::SceneObject& panel = *ui->Shoppanel;
        panel.SetActive(false);
        shop = &Add<Shop>(panel);
        for (int i = 0; i < Shop::kCars; ++i) {
            pb::SceneObject& button = Object("CarButton" + std::to_string(i), &panel);
            shop->Blackbtn.emplace_back(
                &Add<pb::Image>(Object("Cover" + std::to_string(i), &button)));
            shop->Borderbtn.emplace_back(
                &Add<pb::Image>(Object("Border" + std::to_string(i), &button)));
            // Hidden, so a border seen later was switched on by the shop.
            shop->Borderbtn.back()->object().SetActive(false);
        }
        shop->UnlockUiBtn = &Add<pb::Button>(Object("UnlockButton", &panel));
        panel.SetActive(true);
        Frames(1);
    }
    // The frame between hiding and showing lets the closing take effect before the shop refreshes
    // again.
    void Reopen() {
        ui->Shoppanel->SetActive(false);
        Frames(1);
        ui->Shoppanel->SetActive(true);
        Frames(1);
    }

    // Goes by the cover image being enabled, not by its object being active; the won car is
    // checked through the object instead.
    std::vector<int> Covered() const {
        std::vector<int> out;
        for (int i = 0; i < Shop::kCars; ++i) {
            if (shop->Blackbtn[static_cast<std::size_t>(i)]->enabled()) {
                out.push_back(i);
            }
        }
        return out;
    }
    std::vector<int> Bordered() const {
        std::vector<int> out;
        for (int i = 0; i < Shop::kCars; ++i) {
            if (shop->Borderbtn[static_cast<std::size_t>(i)]->object().activeSelf()) {
                out.push_back(i);
            }
        }
        return out;
    }
    std::vector<int> Bodies() const {
        std::vector<int> out;
        for (int i = 0; i < Shop::kCars; ++i) {
            if (car->CARS[static_cast<std::size_t>(i)]->activeSelf()) {
                out.push_back(i);
            }
        }
        return out;
    }
    // The cars `Lock` holds, by their cover's index.
    std::vector<int> Locked() const {
        std::vector<int> out;
        // Walks the entries of Lock in their own order, so a car entered twice comes out twice.
        // The reopening test depends on that.
        for (const auto& cover : shop->Lock) {
            for (int i = 0; i < Shop::kCars; ++i) {
                if (&shop->Blackbtn[static_cast<std::size_t>(i)]->object() == cover.get()) {
                    out.push_back(i);
                }
            }
        }
        return out;
    }
    // Indices come out ascending and car 0 is owned from the first opening, so after one draw from
    // a fresh store owned[1] is the won car.
    std::vector<int> Owned() const {
        std::vector<int> out;
        for (int i = 0; i < Shop::kCars; ++i) {
            if (store.GetInt(keys::IsItemPurchased(i)) == 1) {
                out.push_back(i);
            }
        }
        return out;
    }
    bool UnlockOn() const { return shop->UnlockUiBtn->interactable; }

    SoundCounter sounds;
    UI_Handler* ui = nullptr;
    PlayerCar* car = nullptr;
    Shop* shop = nullptr;
};

using Cars = std::vector<int>;

TEST_F(ShopTest, FirstActivationOnAFreshStore) {
    Open();
    EXPECT_EQ(store.GetInt(keys::IsItemPurchased(0)), 1);
    // A missing key and a saved 0 could read alike, so the test asks for the key itself.
    EXPECT_TRUE(store.HasKey(keys::Item));
    EXPECT_EQ(store.GetInt(keys::Item), 0);
    EXPECT_EQ(Covered(), (Cars{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Locked(), (Cars{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Bordered(), Cars{0});
    // On although no coins were saved: the button follows whether a car is still locked, not
    // whether the price can be paid.
    EXPECT_TRUE(UnlockOn());
    EXPECT_EQ(Shop::Instance.get(), shop);
}

TEST_F(ShopTest, ASavedSelectionSurvivesInit) {
    store.SetInt(keys::Item, 4);
    Open({4});
    EXPECT_EQ(store.GetInt(keys::Item), 4);
    EXPECT_EQ(Bordered(), Cars{4});
    EXPECT_EQ(Covered(), (Cars{1, 2, 3, 5, 6, 7, 8}));
}

// Locked keeps duplicates, so a list that grew at each opening instead of being rebuilt would fail
// here.
TEST_F(ShopTest, ReopeningsKeepOneLockEntryPerLockedCar) {
    Open({2, 5});
    for (int i = 0; i < 3; ++i) {
        Reopen();
        EXPECT_EQ(Locked(), (Cars{1, 3, 4, 6, 7, 8})) << "opening " << i + 2;
    }
}

TEST_F(ShopTest, UnlockNeedsFourHundredCoins) {
    // One coin short of the price.
    store.SetInt(keys::Coin, 399);
    Open();
    shop->UnlockBtn();
    // Longer than a full draw of 8 x 0.2 = 1.6 s, so a draw started by mistake would have ended
    // and shown up.
    Seconds(3);
    EXPECT_EQ(store.GetInt(keys::Coin), 399);
    EXPECT_EQ(Owned(), Cars{0});
    EXPECT_EQ(sounds.starts, 0);
    EXPECT_TRUE(UnlockOn());
}

TEST_F(ShopTest, UnlockAtFourHundredStepsOverEightButtonsThenOwnsAndSelectsOneCar) {
    store.SetInt(keys::Coin, 400);
    Open();
    shop->UnlockBtn();
    EXPECT_EQ(store.GetInt(keys::Coin), 0) << "paid when the draw starts";
    EXPECT_EQ(ui->cointext->text(), "0");
    EXPECT_FALSE(UnlockOn());
    shop->UnlockBtn();  // a second press mid-draw is refused
    EXPECT_EQ(store.GetInt(keys::Coin), 0);

    // The border walks over buttons 0 to 7, 0.2 s each.
    for (int k = 0; k < 8; ++k) {
        // At k = 0 no frame has run yet, so the first border and the first sound belong to the
        // button press itself.
        EXPECT_EQ(Bordered(), Cars{k}) << "step " << k;
        EXPECT_EQ(sounds.starts, k + 1);
        // 12 frames at 60 per second make the 0.2 s of one step.
        Frames(12);
    }
    EXPECT_EQ(sounds.starts, 8);
    EXPECT_FALSE(shop->drawing());
    const Cars owned = Owned();
    // Car 0 and the one just won.
    ASSERT_EQ(owned.size(), 2u);
    const int won = owned[1];
    EXPECT_GE(won, 1);
    EXPECT_EQ(store.GetInt(keys::Item), won);
    EXPECT_EQ(Bordered(), Cars{won});
    EXPECT_EQ(Bodies(), Cars{won});
    EXPECT_FALSE(shop->Blackbtn[static_cast<std::size_t>(won)]->object().activeSelf());
    // Eight cars were locked and one has left the list.
    EXPECT_EQ(Locked().size(), 7u);
    EXPECT_TRUE(UnlockOn());
}

TEST_F(ShopTest, TheDrawIsUniformAmongLockedCars) {
    // Many draws on fresh shops: every locked car comes up, car 0 never.
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        // Fixed seeds give the same 60 draws on each run.
        world.random().Seed(seed);
        store.SetInt(keys::Coin, 400);
        // Takes back the car won in the previous round, so each draw again has cars 1 to 8 to
        // choose from. Car 0 keeps its flag.
        for (int i = 1; i < Shop::kCars; ++i) {
            store.SetInt(keys::IsItemPurchased(i), 0);
        }
        // The shop is added once; later rounds reopen it, which makes it read the cleared flags.
        if (shop == nullptr) {
            Open();
        } else {
            Reopen();
        }
        shop->UnlockBtn();
        Seconds(2);
        const Cars owned = Owned();
        ASSERT_EQ(owned.size(), 2u);
        seen.insert(owned[1]);
    }
    // The set shows which cars came up, not how often.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ShopTest, WithOneCarLockedOneStepOnTheFirstButtonWinsIt) {
    store.SetInt(keys::Coin, 1000);
    Open({1, 2, 3, 4, 5, 7, 8});
    shop->UnlockBtn();
    // The walk starts at button 0 even though car 6 is the only prize: the border shows progress,
    // not the cars that can be won.
    EXPECT_EQ(Bordered(), Cars{0});
    // 11 frames are about 0.183 s; the twelfth completes the 0.2 s.
    Frames(11);
    EXPECT_EQ(Owned().size(), 8u) << "not before 0.2 s";
    Frames(1);
    EXPECT_EQ(Owned().size(), 9u);
    EXPECT_EQ(store.GetInt(keys::Item), 6);
    EXPECT_EQ(Bodies(), Cars{6});
    EXPECT_EQ(sounds.starts, 1);
    // 1000 less the price of 400. One locked car makes the draw shorter, not cheaper.
    EXPECT_EQ(store.GetInt(keys::Coin), 600);
    EXPECT_TRUE(Locked().empty());
    EXPECT_FALSE(UnlockOn()) << "nothing left to draw";
}

TEST_F(ShopTest, WithEveryCarOwnedTheUnlockTakesNothing) {
    store.SetInt(keys::Coin, 1000);
    Open({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(UnlockOn());
    shop->UnlockBtn();
    Seconds(1);
    EXPECT_EQ(store.GetInt(keys::Coin), 1000);
    EXPECT_EQ(sounds.starts, 0);
}

TEST_F(ShopTest, ClosingTheShopMidDrawStillHandsOverACar) {
    store.SetInt(keys::Coin, 450);
    Open();
    shop->UnlockBtn();
    // In the third of eight steps, so the draw is well short of its end.
    Seconds(0.5);
    // The checks follow without a frame between, so the hand-over has to happen while the panel is
    // being deactivated.
    ui->Shoppanel->SetActive(false);
    EXPECT_EQ(store.GetInt(keys::Coin), 50);
    const Cars owned = Owned();
    ASSERT_EQ(owned.size(), 2u) << "the paid draw is made at once";
    EXPECT_EQ(store.GetInt(keys::Item), owned[1]);
    EXPECT_EQ(Bodies(), Cars{owned[1]});
    Seconds(2);
    // Waits past the time the draw would have ended by itself, to show that it does not award a
    // second car.
    EXPECT_EQ(Owned(), owned) << "and only once";
    ui->Shoppanel->SetActive(true);
    Frames(1);
    EXPECT_EQ(Locked().size(), 7u);
    EXPECT_EQ(Bordered(), Cars{owned[1]});
    EXPECT_TRUE(UnlockOn());
}

// As a load would, this removes the shop and the car together. The coins are already spent, so the
// new car's flag must reach the store even though both objects go away.
TEST_F(ShopTest, ALoadMidDrawStillHandsOverACar) {
    store.SetInt(keys::Coin, 400);
    Open();
    shop->UnlockBtn();
    Seconds(0.3);
    world.Destroy(*ui->Shoppanel);
    world.Destroy(car->object());
    Frames(1);
    EXPECT_EQ(store.GetInt(keys::Coin), 0);
    EXPECT_EQ(Owned().size(), 2u);
}

// The car asked for and the selection expected afterwards, which differ when the request is
// refused.
struct SelectCase {
    int car;
    int item;
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    // A minus sign is not allowed in a GoogleTest name, so -1 gets a word instead.
    if (c.car < 0) {
        *os << "Negative";
    } else {
        *os << "Car" << c.car;
    }
}

class ShopSelect : public ShopTest, public ::testing::WithParamInterface<SelectCase> {};

// Starts from saved car 3 with cars 0, 3 and 5 owned. A refused request must still leave the body
// and border of car 3 showing.
TEST_P(ShopSelect, ShowsTheBodyAndBorderOfTheSavedSelection) {
    store.SetInt(keys::Item, 3);
    Open({3, 5});
    shop->SelectCar(GetParam().car);
    EXPECT_EQ(store.GetInt(keys::Item), GetParam().item);
    EXPECT_EQ(Bodies(), Cars{GetParam().item});
    EXPECT_EQ(Bordered(), Cars{GetParam().item});
}

// Owned cars 5 and 0 are taken; 9 and -1 lie outside the nine cars, so the selection stays 3.
INSTANTIATE_TEST_SUITE_P(Cars, ShopSelect,
                         ::testing::Values(SelectCase{5, 5}, SelectCase{0, 0}, SelectCase{9, 3},
                                           SelectCase{-1, 3}),
                         pb::test::CaseName());

TEST_F(ShopTest, OpenShopReplacesTheStartPanel) {
    Open();
    // Open leaves the panel showing, so it is hidden first to make OpenShop do the work.
    ui->Shoppanel->SetActive(false);
    shop->OpenShop();
    EXPECT_TRUE(ui->Shoppanel->activeSelf());
    EXPECT_FALSE(ui->startPanel->activeSelf());
    ui->Btn_Click("Back");
    EXPECT_FALSE(ui->Shoppanel->activeSelf());
    EXPECT_TRUE(ui->startPanel->activeSelf());
}

}  // namespace
}  // namespace pullback
