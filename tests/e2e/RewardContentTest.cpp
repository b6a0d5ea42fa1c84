// The reward screens of the real game scene: every wheel segment lies under
// the pointer at its own angle and pays its own prize, the shop and its covers
// are wired for the draw, and the nine car bodies each look different.

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "boot/Scenes.h"
#include "platform/content/SceneList.h"
#include "platform/effects/Mesh.h"
#include "screens/Shop.h"
#include "screens/SpinWheel.h"
#include "screens/UI_Handler.h"
#include "screens/WeaponCaches.h"
#include "support/GameFixture.h"

namespace pullback::test {
namespace {

const std::string kContent = PULLBACK_CONTENT_DIR;

std::string GameSceneFile() {
    std::vector<pb::ContentError> errors;
    return kContent + "/" + pb::SceneList::Read(kContent, errors).FileName(scenes::Game);
}

class RewardContentTest : public GameFixture {
  protected:
    RewardContentTest() {
        store.SetInt("Tutorial", 1);
        const bool ok = world.LoadSceneFile(GameSceneFile(), scenes::Game);
        EXPECT_TRUE(ok);
        Frames(1);
    }
};

TEST_F(RewardContentTest, EachSegmentIsUnderThePointerAtItsAngleAndPaysItsPrize) {
    UI_Handler* ui = UI_Handler::instance.get();
    ASSERT_NE(ui, nullptr);
    ui->spinpanel->SetActive(true);
    Frames(1);
    SpinWheel* wheel = SpinWheel::instance.get();
    ASSERT_NE(wheel, nullptr);
    ASSERT_GE(wheel->segments(), 2);
    int coins = store.GetInt("Coin");
    for (int i = 0; i < wheel->segments(); ++i) {
        // As a spin leaves it: at i segments plus whole turns, stopped, unpaid.
        wheel->object().SetLocalEulerAngles({0, 0, wheel->angle() * static_cast<float>(i) + 720});
        wheel->rotateStop = true;
        Frames(4);  // the contact begins at one physics step, stays at the next
        coins += wheel->prize[static_cast<std::size_t>(i)];
        EXPECT_EQ(store.GetInt("Coin"), coins) << "segment " << i;
        EXPECT_FALSE(wheel->rotateStop) << "segment " << i;
        EXPECT_EQ(wheel->coinAnim->activeSelf(), i != 6) << "segment " << i;
        wheel->coinAnim->SetActive(false);
    }
}

TEST_F(RewardContentTest, TheShopKnowsItsLockedCarsFromTheStart) {
    Shop* shop = Shop::Instance.get();
    ASSERT_NE(shop, nullptr) << "the offer after a level needs the shop before it was opened";
    EXPECT_EQ(shop->Lock.size(), 8u);
    EXPECT_EQ(store.GetInt("IsItem0Purchased"), 1);
    ASSERT_EQ(shop->Blackbtn.size(), 9u);
    for (std::size_t i = 0; i < shop->Blackbtn.size(); ++i) {
        // The cover lies over its car's button.
        EXPECT_EQ(shop->Blackbtn[i]->object().parent(), shop->Borderbtn[i]->object().parent());
    }
}

TEST_F(RewardContentTest, NineCarBodiesEachWithItsOwnLook) {
    PlayerCar* car = PlayerCar::instance.get();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->CARS.size(), 9u);
    std::set<std::tuple<float, float, float, float, float, float>> looks;
    for (const auto& body : car->CARS) {
        const auto* mesh = body->Get<pb::Mesh>();
        ASSERT_NE(mesh, nullptr) << body->name();
        looks.insert({mesh->color.r, mesh->color.g, mesh->color.b, mesh->size.x, mesh->size.y,
                      mesh->size.z});
        // Every body stands on the car box's floor.
        EXPECT_NEAR(body->localPosition().y - mesh->size.y / 2, -0.6f, 1e-4) << body->name();
    }
    EXPECT_EQ(looks.size(), 9u);
}

}  // namespace
}  // namespace pullback::test
