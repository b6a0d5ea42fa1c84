// Pickups count for the run (stars are saved at once), the praise banner,
// and the finish: what it banks, the panel it starts and where it parks the car.

#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "car/CarRig.h"
#include "support/CaseName.h"
#include "world/ObjectRotate.h"

namespace pullback::test {
namespace {

// Fixture for pickups and the praise banner. Tests either let the car drive into a row built ahead
// of it or move the row aside and hand a pickup to Enter, which gives one contact at a known
// moment.
class CarPickups : public CarRig {
  protected:
    // A row template's copy: the sparkle on the row, pickups as its children.
    pb::SceneObject& Row(const std::string& tag, int count, float firstZ) {
        pb::SceneObject& row = Object(tag + "Row");
        // The effect sits on the row and not on a pickup, so it outlives the coins and can be
        // checked after they are gone. Each call overwrites the pointer, so check it before
        // building another row.
        rowSparkle = &Add<pb::ParticleEffect>(row);
        for (int i = 0; i < count; ++i) {
            pb::SceneObject& pickup = Object(tag, &row);
            pickup.SetTag(tag);
            // Pickups stand 3 apart along z: count 3 and firstZ 6 give 6, 9 and 12.
            pickup.SetPosition({kCarStart.x, kCarStart.y, firstZ + 3.0f * static_cast<float>(i)});
            Add<pb::BoxCollider>(pickup).SetTrigger(true);
        }
        return row;
    }
    pb::ParticleEffect* rowSparkle = nullptr;
};

// The label shows saved plus collected, 120 + 3 = 123, while the store keeps 120 during the run.
TEST_F(CarPickups, CoinsCountForTheRunAndShowOnTopOfTheBalance) {
    store.SetInt(keys::Coin, 120);
    StartRun();
    body->velocity = {0, 0, 20};
    pb::SceneObject& row = Row("Coin", 3, 6);
    Seconds(1);

    EXPECT_EQ(car->coinCounter, 3);
    EXPECT_EQ(Text(cointext), "123");
    EXPECT_EQ(store.GetInt(keys::Coin), 120) << "coins are banked only at the finish";
    EXPECT_TRUE(row.children().empty()) << "every coin picked up is destroyed";
    EXPECT_TRUE(rowSparkle->isPlaying());
    EXPECT_TRUE(Playing("Coin"));
}

TEST_F(CarPickups, StarsAreSavedAtOnceAndKeysUseTheStarSound) {
    store.SetInt(keys::Star, 4);
    store.SetInt(keys::Key, 2);
    StartRun();
    pb::SceneObject& stars = Row("Star", 1, 0);
    // Moving the row moves its star out of the car's way, so the Enter call below is the contact
    // that counts.
    stars.SetPosition(kAside);
    Seconds(0.5);
    const pb::SoundSource* starSound = Source("Star");

    Enter(*stars.children().front());
    EXPECT_EQ(store.GetInt(keys::Star), 5);
    EXPECT_EQ(Text(startext), "5");
    EXPECT_TRUE(starSound->isPlaying());
    EXPECT_EQ(starSound->playedFor(), 0) << "started from the beginning";

    // Lets the star sound run on for half a second, so that a position of 0 after the key proves a
    // restart and not a leftover from the star.
    Seconds(0.5);
    pb::SceneObject& keyRow = Row("Key", 1, 0);
    keyRow.SetPosition(kAside);
    Enter(*keyRow.children().front());
    // Unlike a star, a key stays in the static run counter: the label shows 2 + 1 = 3 but the
    // saved value remains 2.
    EXPECT_EQ(PlayerCar::KeyCollect, 1);
    EXPECT_EQ(Text(keytext), "3");
    EXPECT_EQ(store.GetInt(keys::Key), 2);
    EXPECT_EQ(starSound->playedFor(), 0) << "a key restarts the star sound";
    // No frame has run since Enter, so the key is still a child of its row and is just marked for
    // destruction.
    EXPECT_TRUE(keyRow.children().front()->destroyPending());
}

TEST_F(CarPickups, PickupWithoutARowStillGoes) {
    StartRun();
    pb::SceneObject& coin = Zone("Coin", "Coin");
    // The object goes away during the next frame, after which the plain reference dangles; the Ref
    // turns false instead and can still be tested.
    const pb::Ref<pb::SceneObject> ref(&coin);
    Enter(coin);
    EXPECT_EQ(car->coinCounter, 1);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(CarPickups, OnePraiseBannerPerScene) {
    StartRun();
    Enter(Zone("Untagged", "GoodJobText"));
    Enter(Zone("Untagged", "GoodJobText"));
    // Counts the visible banners because the test leaves open which one is picked; two zones must
    // still give exactly one.
    int shown = 0;
    for (const pb::SceneObject* b : banners) {
        shown += Shown(b) ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(car->textonce);
}

// ---------------------------------------------------------------- the finish

class CarFinish : public CarRig {
  protected:
    CarFinish() {
        // Neither marker is handed to the car, so the tests also prove that the car finds them in
        // the scene by itself. The chest template is the one object assigned directly.
        winPoint = &Object("PlayerWinPoint");
        winPoint->SetPosition({1.17f, -3.62f, 1500});
        chestPoint = &Object("ChestPoint");
        chestPoint->SetPosition({0, 5, 1510});
        // The marker is turned by 90 degrees so that an unrotated chest copy can be told from one
        // that took over the marker's rotation.
        chestPoint->SetRotation(pb::Quat::FromEuler({0, 90, 0}));
        chest = &Object("LevelChest");
        chest->SetPosition(kAside);
        // The inactive template stays in the scene under the same name as its copies, which
        // matters for Chests.
        chest->SetActive(false);
        car->chestboxObj.root = chest;
    }
    void Saved(int tutorial, int level, int coin, int key, int spin) {
        store.SetInt(keys::Tutorial, tutorial);
        store.SetInt(keys::Level, level);
        store.SetInt(keys::Coin, coin);
        store.SetInt(keys::Key, key);
        store.SetInt(keys::Spin, spin);
    }
    // Gives the car speed and running engine sounds first, so that the finish has something to
    // stop. Each call creates a new finish zone, so a test can cross more than once.
    void Cross() {
        body->velocity = {0, 0, 40};
        PlayAll({"CarRun", "CarSlowDown", "Boost"});
        Enter(Zone("Finish"));
    }
    // Subtracts the template made in the constructor, leaving the number of dropped copies.
    int Chests() const { return CountNamed("LevelChest") - 1; }

    pb::SceneObject* winPoint = nullptr;
    pb::SceneObject* chestPoint = nullptr;
    pb::SceneObject* chest = nullptr;
};

// With the tutorial value at 0, the finish sets it to 1 and leaves the 4 coins and the key
// unbanked, so coins stay at 50 and level at 1. Parking and the chest drop do not depend on
// banking.
TEST_F(CarFinish, TutorialFinishOnlyEndsTheTutorialAndStillParksTheCar) {
    Saved(0, 1, 50, 1, 1);
    Levels(10);
    StartRun();
    car->coinCounter = 4;
    PlayerCar::KeyCollect = 1;
    Cross();

    EXPECT_EQ(store.GetInt(keys::Tutorial), 1);
    EXPECT_EQ(store.GetInt(keys::Coin), 50);
    EXPECT_EQ(store.GetInt(keys::Key), 1);
    EXPECT_EQ(store.GetInt(keys::Spin), 1);
    EXPECT_EQ(store.GetInt(keys::Level), 1);
    EXPECT_EQ(carObj->position(), winPoint->position());
    EXPECT_EQ(Chests(), 1);
    // Three seconds outlast both panel delays, 0.5 s and 2 s, so a late panel would be caught.
    Seconds(3);
    EXPECT_FALSE(Shown(chestPanel));
    EXPECT_FALSE(Shown(spinPanel));
}

TEST_F(CarFinish, ParksTheCarAtTheWinPointAndDropsTheChest) {
    Saved(1, 2, 0, 0, 0);
    Levels(10);
    pb::SceneObject& turntableHolder = *carObj;
    if (registry.Find(typeid(ObjectRotate)) == nullptr) {
        registry.Register<ObjectRotate>("ObjectRotate");
    }
    auto& turntable = Add<ObjectRotate>(turntableHolder);
    // The turntable and, below, the camera are switched off beforehand, so finding them enabled
    // proves that the finish did it.
    turntable.SetEnabled(false);
    StartRun();
    camera->SetEnabled(false);
    Cross();

    // No frame runs between Cross and these checks, so all of this must happen within the contact
    // itself and not in a later update.
    EXPECT_TRUE(GameManager::checkComplete);
    EXPECT_FALSE(GameManager::Live());
    EXPECT_FALSE(Shown(gamePanel));
    EXPECT_TRUE(car->once);
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(camera->offset, (pb::Vec3{0, 10, -26}));
    EXPECT_EQ(body->velocity, pb::Vec3{});
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(car->carpoint.get(), winPoint);
    EXPECT_EQ(carObj->position(), winPoint->position());
    EXPECT_EQ(world.settings().bendPivot.get(), winPoint);
    EXPECT_TRUE(turntable.enabled());
    EXPECT_EQ(car->ChestPoint.get(), chestPoint);
    ASSERT_EQ(Chests(), 1);
    const pb::SceneObject* copy = Newest("LevelChest");
    EXPECT_NE(copy, chest);
    EXPECT_EQ(copy->position(), chestPoint->position());
    EXPECT_EQ(copy->rotation(), pb::Quat::Identity()) << "the chest is dropped unrotated";
    EXPECT_TRUE(Playing("Complete"));
    for (const char* engine : {"CarRun", "CarSlowDown", "Boost"}) {
        EXPECT_FALSE(Playing(engine)) << engine;
    }
}

// One finish with its saved values, the keys picked up in the run, the expected saves and the
// panel that should open. At most one of chestRoom and wheel is true.
struct BankCase {
    const char* id;
    int key, spin;  // saved before
    int keysPicked;
    int keyAfter, spinAfter;
    bool chestRoom, wheel;
};

// Test names and failure lines show the case by its id.
void PrintTo(const BankCase& c, std::ostream* os) { *os << c.id; }

// Saved and picked keys are added first. A sum of 3 or more opens the chest room and leaves spin
// alone: 2 + 1 = 3, spin stays 1. Below 3 the spin value decides: 0 becomes 1 without a wheel,
// while the rows with 1 and 3 bring the wheel and reset it to 0.
const BankCase kBankCases[] = {
    {"ThirdKeyOpensTheChestRoom", 2, 1, 1, 3, 1, true, false},
    {"MoreKeysOpenItToo", 5, 0, 0, 5, 0, true, false},
    {"FirstFinishNoWheel", 0, 0, 0, 0, 1, false, false},
    {"SecondFinishBringsTheWheel", 0, 1, 0, 0, 0, false, true},
    {"TwoKeysAreNotEnough", 1, 3, 1, 2, 0, false, true},
};

class CarFinishBanking : public CarFinish, public ::testing::WithParamInterface<BankCase> {};

TEST_P(CarFinishBanking, BanksTheRunAndPicksTheChestRoomOrTheWheel) {
    const BankCase& c = GetParam();
    // Level 3 of 10 is not the last, so the run is banked: coins 100 + 7 = 107 and level 4.
    Saved(1, 3, 100, c.key, c.spin);
    Levels(10);
    StartRun();
    car->coinCounter = 7;
    PlayerCar::KeyCollect = c.keysPicked;
    Cross();

    EXPECT_EQ(store.GetInt(keys::Coin), 107);
    EXPECT_EQ(Text(cointext), "107");
    EXPECT_EQ(store.GetInt(keys::Key), c.keyAfter);
    EXPECT_EQ(Text(keytext), std::to_string(c.keyAfter));
    EXPECT_EQ(store.GetInt(keys::Spin), c.spinAfter);
    EXPECT_EQ(store.GetInt(keys::Level), 4);

    // The steps add up to 0.45, 0.55, 1.90 and 2.00 s, which brackets the chest panel's delay of
    // 0.5 s and the wheel's of 2 s. Changing one step shifts all later checks.
    Seconds(0.45);
    EXPECT_FALSE(Shown(chestPanel)) << "not before 0.5 s";
    Seconds(0.1);
    EXPECT_EQ(Shown(chestPanel), c.chestRoom);
    Seconds(1.35);
    EXPECT_FALSE(Shown(spinPanel)) << "not before 2 s";
    Seconds(0.1);
    EXPECT_EQ(Shown(spinPanel), c.wheel);
    // Checked again at 2 s, so the wheel's moment neither opens nor closes the chest room.
    EXPECT_EQ(Shown(chestPanel), c.chestRoom);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarFinishBanking, ::testing::ValuesIn(kBankCases),
                         pb::test::CaseName());

TEST_F(CarFinish, LastLevelAndBeyondBankNothingButStillPark) {
    Levels(10);
    StartRun();
    // Level 10 is the last of 10 and 11 lies beyond it. The 2 + 3 keys would be enough for the
    // chest room on an earlier level, so the hidden panels show that this choice is skipped too.
    for (int level : {10, 11}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Saved(1, level, 100, 2, 1);
        car->once = false;  // as the fresh car of the next scene
        car->coinCounter = 5;
        PlayerCar::KeyCollect = 3;
        // Moves the car off the win point; otherwise the second round would pass the parking check
        // with the position left by the first.
        carObj->SetPosition({0, 0, 1400});
        Cross();
        EXPECT_EQ(store.GetInt(keys::Level), level);
        EXPECT_EQ(store.GetInt(keys::Coin), 100);
        EXPECT_EQ(store.GetInt(keys::Key), 2);
        EXPECT_EQ(store.GetInt(keys::Spin), 1);
        EXPECT_EQ(carObj->position(), winPoint->position());
        Seconds(2.5);
        EXPECT_FALSE(Shown(chestPanel));
        EXPECT_FALSE(Shown(spinPanel));
    }
}

// Saves the game itself never writes: sums hold at the limit, a level outside
// the catalogue plays as its nearest level.
struct LimitCase {
    const char* id;
    int level, coin, key, spin;
    int coinsPicked, keysPicked;
    int levelAfter, coinAfter, keyAfter, spinAfter;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.id; }

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Sums stop at the limit: kIntMax + 7 coins stays kIntMax, where a plain int addition would
// overflow, which is undefined behaviour. Levels 0 and kIntMin count as 1, so 2 is saved and 100 +
// 5 coins are banked. Level kIntMax counts as 10, the last, so nothing is banked and the odd saved
// level is left as it is.
const LimitCase kLimitCases[] = {
    {"CoinsAtTheLimitStayThere", 3, kIntMax, 0, 0, 7, 0, 4, kIntMax, 0, 1},
    {"KeysAtTheLimitStayThere", 3, 100, kIntMax, 0, 0, 2, 4, 100, kIntMax, 0},
    {"SpinAtTheLimitStaysThere", 3, 100, 0, kIntMax, 0, 0, 4, 100, 0, kIntMax},
    {"LevelZeroPlaysAsTheFirst", 0, 100, 0, 0, 5, 0, 2, 105, 0, 1},
    {"LowestLevelPlaysAsTheFirst", kIntMin, 100, 0, 0, 5, 0, 2, 105, 0, 1},
    {"HighestLevelPlaysAsTheLast", kIntMax, 100, 0, 0, 5, 0, kIntMax, 100, 0, 0},
};

class CarFinishAtTheLimits : public CarFinish, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CarFinishAtTheLimits, NeitherWrapsNorLeavesTheCatalogue) {
    const LimitCase& c = GetParam();
    Saved(1, c.level, c.coin, c.key, c.spin);
    Levels(10);
    StartRun();
    car->coinCounter = c.coinsPicked;
    PlayerCar::KeyCollect = c.keysPicked;
    Cross();

    EXPECT_EQ(store.GetInt(keys::Level), c.levelAfter);
    EXPECT_EQ(store.GetInt(keys::Coin), c.coinAfter);
    EXPECT_EQ(store.GetInt(keys::Key), c.keyAfter);
    EXPECT_EQ(store.GetInt(keys::Spin), c.spinAfter);
    EXPECT_EQ(carObj->position(), winPoint->position());
}

INSTANTIATE_TEST_SUITE_P(Cases, CarFinishAtTheLimits, ::testing::ValuesIn(kLimitCases),
                         pb::test::CaseName());

// Coin and key labels add the run's pickups to the saved balance, and a star is added to the save
// itself; each of these sums must stop at kIntMax.
TEST_F(CarPickups, PickupsOnTopOfABalanceAtTheLimitShowTheLimit) {
    store.SetInt(keys::Coin, kIntMax);
    store.SetInt(keys::Star, kIntMax);
    store.SetInt(keys::Key, kIntMax);
    StartRun();
    for (const char* tag : {"Coin", "Star", "Key"}) {
        pb::SceneObject& row = Row(tag, 1, 0);
        row.SetPosition(kAside);
        Enter(*row.children().front());
    }
    EXPECT_EQ(store.GetInt(keys::Star), kIntMax);
    EXPECT_EQ(Text(cointext), std::to_string(kIntMax));
    EXPECT_EQ(Text(startext), std::to_string(kIntMax));
    EXPECT_EQ(Text(keytext), std::to_string(kIntMax));
}

// Levels is deliberately not called here. The finish must cope without a level manager: saves stay
// as they were, yet the chest still drops.
TEST_F(CarFinish, WithoutALevelManagerNothingIsBanked) {
    Saved(1, 1, 100, 0, 0);
    StartRun();
    car->coinCounter = 5;
    Cross();
    EXPECT_EQ(store.GetInt(keys::Coin), 100);
    EXPECT_EQ(store.GetInt(keys::Level), 1);
    EXPECT_EQ(Chests(), 1);
}

TEST_F(CarFinish, SecondFinishOnlyEndsTheRunAgainAndPlaysTheSounds) {
    Saved(1, 1, 100, 0, 0);
    Levels(10);
    StartRun();
    car->coinCounter = 5;
    Cross();
    ASSERT_EQ(store.GetInt(keys::Coin), 105);

    // Undoes the visible results of the first finish, so that the checks below can be met just by
    // the second one.
    GameManager::checkComplete = false;
    gamePanel->SetActive(true);
    audio->stop("Complete");
    carObj->SetPosition({0, 0, 1400});
    // Banking again would give 105 + 9 = 114 coins, so an unchanged 105 shows that the car's once
    // flag holds the second finish back.
    car->coinCounter = 9;
    Cross();

    EXPECT_TRUE(GameManager::checkComplete);
    EXPECT_FALSE(Shown(gamePanel));
    EXPECT_TRUE(Playing("Complete"));
    EXPECT_FALSE(Playing("CarRun"));
    EXPECT_EQ(store.GetInt(keys::Coin), 105);
    EXPECT_EQ(store.GetInt(keys::Level), 2);
    EXPECT_EQ(store.GetInt(keys::Spin), 1);
    EXPECT_EQ(Chests(), 1);
    EXPECT_EQ(carObj->position(), (pb::Vec3{0, 0, 1400})) << "not parked again";
}

// Reaches the finish by driving instead of through Cross, so the contact comes from the
// simulation. At 20 units a second, half a second gives about 10 units of travel, with the zone
// centred at z 8.
TEST_F(CarFinish, ReachedOnTheRoad) {
    Saved(1, 1, 0, 0, 0);
    Levels(10);
    StartRun();
    body->velocity = {0, 0, 20};
    Zone("Finish", "FinishLine", {kCarStart.x, kCarStart.y, 8}, {10, 10, 1});
    Seconds(0.5);
    EXPECT_TRUE(GameManager::checkComplete);
    EXPECT_EQ(store.GetInt(keys::Level), 2);
    EXPECT_EQ(carObj->position(), winPoint->position());
    EXPECT_EQ(body->velocity, pb::Vec3{});
    EXPECT_EQ(Chests(), 1);
}

}  // namespace
}  // namespace pullback::test
