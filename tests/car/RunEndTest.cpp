// The end of a run: the revive bought by a video, the declined revive, and
// the panels that follow a finish one after another.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "car/CarRig.h"
#include "screens/Shop.h"
#include "support/CaseName.h"

namespace pullback::test {
namespace {

// Stands in for the ad manager: records the rewarded videos asked for.
class FakeAds : public AdsManager {
  public:
    // Priorities in the order of the requests, so a test sees both how many came and which.
    std::vector<int> asked;
    void Show(int priority) { asked.push_back(priority); }
    // Binds the manager's rewarded-video operation to Show, which is how a request made to an
    // AdsManager ends up in asked.
    static void Declare(pb::Declaration<FakeAds>& d) {
        d.Op(AdsManager::Ops::ShowRewardedVideoOnPriority, &FakeAds::Show);
    }
};

// The level chest as far as ActiveComplete cares: a behaviour to run it on.
class ChestHost : public pb::Behaviour {};

class CarRunEnd : public CarRig {
  protected:
    // Registers the two component types of this file by name before a test body adds them.
    CarRunEnd() {
        registry.Register<FakeAds>("FakeAds");
        registry.Register<ChestHost>("ChestHost");
    }
    // The car crashed into `tag` at z, off the lane and turned, then taken out.
    pb::SceneObject& CrashAt(const char* tag, float z) {
        // Position and rotation differ from what a revive sets, so the later checks on both cannot
        // pass with a car that was left alone.
        carObj->SetPosition({7, 2, z});
        carObj->SetRotation(pb::Quat::FromEuler({0, 30, 5}));
        body->velocity = {0, 0, 20};
        pb::SceneObject& hazard = Zone(tag, "Hazard");
        Enter(hazard);
        // The crash takes the car out one frame later, so without this frame it would still be
        // active.
        Frames(1);
        EXPECT_FALSE(carObj->activeSelf()) << "the crash takes the car out";
        return hazard;
    }
};

struct ReviveCase {
    const char* tag;
    // The z expected after the revive from a crash at 250: 250 - 30 = 220, and for a gap 250 - 30
    // - 150 = 70.
    float reviveZ;
};

TEST_F(CarRunEnd, ReviveGoesBackThirtyAndAnotherHundredFiftyAfterAGap) {
    StartRun();
    // Coins and keys get values other than 0, so a revive that cleared them would show.
    car->coinCounter = 3;
    PlayerCar::KeyCollect = 1;
    for (const ReviveCase c : {ReviveCase{"Hurdle", 220}, ReviveCase{"emptyspace", 70}}) {
        SCOPED_TRACE(c.tag);
        pb::SceneObject& hazard = CrashAt(c.tag, 250);
        car->resetcar();

        EXPECT_EQ(carObj->position(), (pb::Vec3{1.17f, -3.62f, c.reviveZ}));
        EXPECT_EQ(carObj->rotation(), pb::Quat::Identity());
        EXPECT_FALSE(GameManager::checkOver);
        EXPECT_TRUE(GameManager::Live()) << "checkstart is still set";
        EXPECT_TRUE(hazard.Get<pb::BoxCollider>()->isTrigger()) << "the car may pass it now";
        EXPECT_FALSE(Shown(revivePanel));
        EXPECT_EQ(Locks(), locks::Road) << Describe(Locks());
        EXPECT_TRUE(carObj->activeSelf());
        EXPECT_TRUE(camera->enabled());
        // What the crash left stays: the car waits for the next launch.
        EXPECT_TRUE(body->isKinematic);
        EXPECT_FALSE(body->useGravity);
        EXPECT_EQ(car->coinCounter, 3);
        EXPECT_EQ(PlayerCar::KeyCollect, 1);
    }
    // The gap was the last case of the loop, and a gap turns the ground into a trigger, so the
    // revive must have turned it back.
    EXPECT_FALSE(groundBox->isTrigger()) << "the revive stands the car on solid road again";

    // Once the car has fallen into a gap, every later revive goes back further.
    CrashAt("Punch", 400);
    // This hazard is no gap, yet the extra distance still counts: 400 - 30 - 150 = 220.
    car->resetcar();
    EXPECT_EQ(carObj->position(), (pb::Vec3{1.17f, -3.62f, 220}));
}

TEST_F(CarRunEnd, ReviveAfterATakeOffAndAGapLeavesACarThatCanLaunch) {
    StartRun();
    Enter(Zone("InAir"));
    // Asserted, as is the ground trigger below, because the checks after the revive mean nothing
    // unless both states were really set first.
    ASSERT_TRUE(car->InAir);
    CrashAt("emptyspace", 250);
    ASSERT_TRUE(groundBox->isTrigger());
    car->resetcar();

    EXPECT_FALSE(car->InAir) << "touches count again";
    EXPECT_FALSE(groundBox->isTrigger()) << "a launched car stays on the road";
    EXPECT_TRUE(body->isKinematic) << "the rest of the reset is as before: it waits";
}

TEST_F(CarRunEnd, RevivedCarIsInPlayAgain) {
    StartRun();
    CrashAt("Hurdle", 250);
    car->resetcar();
    // Two more frames would let a take-out left over from the crash hide the car again, or let a
    // car that is not kinematic move away.
    Frames(2);
    EXPECT_TRUE(carObj->activeInHierarchy());
    EXPECT_EQ(carObj->position(), (pb::Vec3{1.17f, -3.62f, 220})) << "kinematic: it waits";
    EXPECT_FALSE(GameManager::checkOver);
}

TEST_F(CarRunEnd, ReviveButtonAsksForAPlexaVideo) {
    StartRun();
    CrashAt("Hurdle", 250);

    car->ResetPlayerPos();  // no ad manager: the request is dropped
    EXPECT_TRUE(ui->clickRevive);
    EXPECT_FALSE(carObj->activeSelf()) << "only the video's pay-out revives";

    // Cleared so that the second press has to set it again by itself.
    ui->clickRevive = false;
    pb::SceneObject& o = Object("Ads");
    auto& ads = Add<FakeAds>(o);
    // The request goes to the manager in this slot. With the slot filled, the same call that was
    // dropped above now reaches the fake.
    AdsManager::instance = &ads;
    car->ResetPlayerPos();
    EXPECT_TRUE(ui->clickRevive);
    // A single entry also shows that the first press, made without a manager, was not kept and
    // sent later.
    EXPECT_EQ(ads.asked, (std::vector<int>{static_cast<int>(AdsManager::Priority::Plexa)}));
    EXPECT_FALSE(carObj->activeSelf());
}

TEST_F(CarRunEnd, DecliningTheReviveLeavesExactlyTheFailPanel) {
    StartRun();
    // The three low bits of shown stand for the panels, which covers all eight mixtures: 5 is 1 +
    // 4, so the revive and game panels start shown and the fail panel hidden.
    for (int shown = 0; shown < 8; ++shown) {
        SCOPED_TRACE("panels before: " + std::to_string(shown));
        revivePanel->SetActive((shown & 1) != 0);
        failPanel->SetActive((shown & 2) != 0);
        gamePanel->SetActive((shown & 4) != 0);
        car->ReviveMiss();
        EXPECT_FALSE(Shown(revivePanel));
        EXPECT_TRUE(Shown(failPanel));
        EXPECT_FALSE(Shown(gamePanel));
    }
}

// ---------------------------------------------------------------- panels after the finish

struct ShopCase {
    const char* id;
    bool shop;
    // Each number names one cover object put into Shop::Lock; an empty list means that no car is
    // left to buy.
    std::vector<int> locked;
    // Coins in the store before the run starts.
    int coin;
    bool shopPanel;
};

// Test names and failure lines show the case by its id.
void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.id; }

// The limit lies at 500, with 499 just below it. The first two cases have 900 coins, so a lack of
// money cannot be what keeps the shop away there.
const ShopCase kShopCases[] = {
    {"NoShop", false, {}, 900, false},
    {"EveryCarOwned", true, {}, 900, false},
    {"OneCoinShort", true, {4}, 499, false},
    {"Affordable", true, {4, 7}, 500, true},
};

class CarCompletePanel : public CarRunEnd, public ::testing::WithParamInterface<ShopCase> {};

// The checks sit on both sides of two moments: 2.95 s and 3.05 s around the complete panel at 3 s,
// then 3.95 s and 4.05 s around the shop panel at 4 s.
TEST_P(CarCompletePanel, FollowsTheChestAndBringsTheShopWhenACarIsAffordable) {
    const ShopCase& c = GetParam();
    store.SetInt(keys::Coin, c.coin);
    if (c.shop) {
        pb::SceneObject& o = Object("Shop");
        auto& shop = Add<Shop>(o);
        for (int locked : c.locked) {
            shop.Lock.emplace_back(&Object("Cover" + std::to_string(locked)));
        }
        // In the NoShop case this is skipped, and the sequence has to cope without a shop.
        Shop::Instance = &shop;
    }
    StartRun();
    pb::SceneObject& chest = Object("Chest");
    // The car supplies the sequence but the chest runs it, so it lives as long as the chest and
    // can outlast the car.
    Add<ChestHost>(chest).StartSequence("ActiveComplete", car->ActiveComplete());

    Seconds(2.95);
    EXPECT_FALSE(Shown(completePanel)) << "not before 3 s";
    Seconds(0.1);
    EXPECT_TRUE(Shown(completePanel));
    Seconds(0.9);
    EXPECT_FALSE(Shown(shopPanel)) << "not before 1 s after the complete panel";
    Seconds(0.1);
    EXPECT_EQ(Shown(shopPanel), c.shopPanel);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarCompletePanel, ::testing::ValuesIn(kShopCases),
                         pb::test::CaseName());

TEST_F(CarRunEnd, CompletePanelGoesWithTheChest) {
    StartRun();
    pb::SceneObject& chest = Object("Chest");
    Add<ChestHost>(chest).StartSequence("ActiveComplete", car->ActiveComplete());
    Seconds(1);
    // Destroyed at 1 s, two seconds before the panel is due. The wait then runs on to 4 s, well
    // past that moment.
    world.Destroy(chest);
    Seconds(3);
    EXPECT_FALSE(Shown(completePanel));
}

TEST_F(CarRunEnd, CompletePanelComesAloneWhenTheCarIsGone) {
    // With 900 coins and one locked car the shop would come up, so the missing car is the one
    // thing that can hold it back.
    store.SetInt(keys::Coin, 900);
    pb::SceneObject& o = Object("Shop");
    auto& shop = Add<Shop>(o);
    shop.Lock = {&Object("Cover1")};
    Shop::Instance = &shop;
    StartRun();
    pb::SceneObject& chest = Object("Chest");
    Add<ChestHost>(chest).StartSequence("ActiveComplete", car->ActiveComplete());
    Seconds(1);
    world.Destroy(*carObj);
    // Reaches 4.5 s in all, past the 4 s at which the shop panel would follow.
    Seconds(3.5);
    EXPECT_TRUE(Shown(completePanel));
    EXPECT_FALSE(Shown(shopPanel));
}

TEST_F(CarRunEnd, FinishPanelsStopWithTheCar) {
    StartRun();
    // Unlike the chest sequence above, these two run on the car itself, so switching the car off
    // ends them.
    car->StartSequence("ActiveChestPanel", car->ActiveChestPanel());
    car->StartSequence("ActiveSpinPanel", car->ActiveSpinPanel());
    Seconds(0.25);
    carObj->SetActive(false);
    Seconds(3);
    EXPECT_FALSE(Shown(chestPanel));
    EXPECT_FALSE(Shown(spinPanel));
}

}  // namespace
}  // namespace pullback::test
