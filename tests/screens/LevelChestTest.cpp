// The level chest: comes to rest on the road's ground collider, and its
// first tap opens it, counts 20 coins and brings the complete panel.

#include "boot/SavedKeys.h"
#include "platform/effects/Animation.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/ui/Text.h"
#include "screens/ChestBox.h"
#include "screens/UI_Handler.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Drops a chest onto a ground box, taps it and follows the timed results: coin particles, 20 coins
// and the complete panel. The constructor hangs the chest in the air with its animation off; each
// test then adds the ground it needs and waits two seconds for the landing before it taps. The
// time checks sit just before and just after each expected moment, so added frames or waits shift
// them.
class LevelChestTest : public test::GameFixture {
  protected:
    LevelChestTest() {
        // Not zero, so the result 27 shows that the 20 coins are added to the saved ones.
        store.SetInt(keys::Coin, 7);
        ui = &Add<UI_Handler>(Object("UI"));
        ui->cointext = &Add<pb::Text>(Object("CoinText"));
        ui->completepanel = &Object("CompletePanel");
        ui->completepanel->SetActive(false);

        sparkle = &Add<pb::ParticleEffect>(Object("ItemSparkleYellow"));
        Add<PlayerCar>(Object("Car"));  // the complete panel is the car's sequence

        // Starts 5 up and falls. Along z, 50 lies well within the ground, which reaches 100 to
        // each side of its centre.
        chestObject.SetPosition({0, 5, 50});
        body = &Add<pb::PhysicsBody>(chestObject);
        Add<pb::BoxCollider>(chestObject);
        opening = &Add<pb::Animation>(chestObject);
        // Off at first, so finding it enabled later proves that the tap started it.
        opening->SetEnabled(false);
        chest = &Add<ChestBox>(chestObject);
        chest->Boxcoinparticle = &Add<pb::ParticleEffect>(Object("Coins", &chestObject));
    }

    // The name decides the outcome: the same box stops the chest as WholeGroundCollider but not as
    // Road.
    pb::SceneObject& Ground(const char* name) {
        pb::SceneObject& ground = Object(name);
        Add<pb::BoxCollider>(ground).size = {20, 1, 200};
        return ground;
    }
    void Tap() {
        world.input().TapObject(chestObject);
        Frames(1);
    }
    int Coins() const { return store.GetInt(keys::Coin); }

    UI_Handler* ui = nullptr;
    pb::ParticleEffect* sparkle = nullptr;
    pb::SceneObject& chestObject = Object("ChestBox");
    pb::PhysicsBody* body = nullptr;
    pb::Animation* opening = nullptr;
    ChestBox* chest = nullptr;
};

TEST_F(LevelChestTest, RestsWhereItLandsOnTheGroundUntilAndAfterTheTap) {
    Ground("WholeGroundCollider");
    Seconds(2);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    const pb::Vec3 rest = chestObject.position();
    // The ground is 1 high and centred on the origin, so its top is at 0.5; the chest's centre
    // rests another 0.5 above that.
    EXPECT_NEAR(rest.y, 1, 0.05) << "on top of the ground";
    Seconds(1);
    EXPECT_EQ(chestObject.position(), rest);
    Tap();
    Seconds(3);
    EXPECT_TRUE(body->isKinematic);
    // Compared exactly, so even a small drift after the tap fails.
    EXPECT_EQ(chestObject.position(), rest);
}

TEST_F(LevelChestTest, OtherContactsDoNotStopIt) {
    Ground("Road");
    Seconds(2);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
}

TEST_F(LevelChestTest, FirstTapOpensAndPays20CoinsOnce) {
    Ground("WholeGroundCollider");
    Seconds(2);
    Tap();
    EXPECT_TRUE(chest->opened());
    EXPECT_TRUE(opening->enabled()) << "the opening animation plays";
    EXPECT_EQ(sparkle->plays(), 1);
    Tap();
    EXPECT_EQ(sparkle->plays(), 1) << "the second tap is ignored";

    // Checks at about 0.4 s and 0.6 s enclose the 0.5 s at which the coins start to fly.
    Seconds(0.4);
    EXPECT_FALSE(chest->Boxcoinparticle->isPlaying());
    Seconds(0.2);
    EXPECT_TRUE(chest->Boxcoinparticle->isPlaying()) << "coins fly 0.5 s after the tap";
    Seconds(1.8);  // 2.4 s after the tap
    EXPECT_LT(Coins(), 27) << "the last coin comes 2.5 s after the tap at the earliest";
    // Passes the 2.5 s mark, so the last coin is in: 7 + 20 = 27.
    Seconds(0.2);
    EXPECT_EQ(Coins(), 27);
    EXPECT_EQ(ui->cointext->text(), "27");
    Seconds(3);
    EXPECT_EQ(Coins(), 27) << "20 coins, once";
}

TEST_F(LevelChestTest, CompletePanelComesOnce3SecondsAfterTheFirstTap) {
    Ground("WholeGroundCollider");
    Seconds(2);
    Tap();
    Tap();
    // Just short of the 3 s; the next 0.3 s go past them.
    Seconds(2.8);
    EXPECT_FALSE(ui->completepanel->activeSelf());
    Seconds(0.3);
    ASSERT_TRUE(ui->completepanel->activeSelf());
    ui->completepanel->SetActive(false);
    Seconds(1);
    EXPECT_FALSE(ui->completepanel->activeSelf()) << "a second tap started a second panel";
}

}  // namespace
}  // namespace pullback
