// The weapon and health store: purchases from "TotalCoins" with their alerts,
// flags and log lines, refused indexes and owned items, the health order
// table, the labels at the start and the page switch.

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "boot/SavedKeys.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/WeaponCaches.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

using ::testing::ElementsAre;

// Assembles the store screen with every button wired as a scene would do it. Tests write saved
// coins and purchases first, then call `Build`, because the labels are filled from the store at
// the start. After that they either `Press` a button, which goes through the click handling, or
// call a purchase method directly to reach arguments no button carries.
class WeaponCachesTest : public test::GameFixture {
  protected:
    WeaponCachesTest() {
        // The page flags are plain statics that outlive the world, and the base fixture does not
        // clear them. Clearing on both sides keeps a test from inheriting a page switch or leaving
        // one behind.
        WeaponCaches::IsHealth = false;
        WeaponCaches::IsWeapon = false;
    }
    ~WeaponCachesTest() override {
        WeaponCaches::IsHealth = false;
        WeaponCaches::IsWeapon = false;
    }

    void Build() {
        pb::SceneObject& root = Object("WeaponStore");
        // The root stays off until all lists and panels are in place; the store then starts on a
        // complete screen when it is switched on below.
        root.SetActive(false);
        store_ = &Add<WeaponCaches>(root);
        store_->gos_Menu = &Object("Menu", &root);
        store_->gos_WeaponSystem = &Object("Weapons", &root);
        store_->gos_HealthSystem = &Object("Health", &root);
        store_->gos_HealthSystem->SetActive(false);
        store_->AttachmentSystem = &Object("Attachments", &root);
        store_->buyAlert = &Add<pb::Text>(Object("Alert", &root));
        // The last weapon index is itself valid, so this bound is inclusive: 0 to 16. The health
        // loop below stops before its count, giving packs 0 to 2.
        for (int i = 0; i <= WeaponCaches::kLastWeapon; ++i) {
            pb::SceneObject& button =
                Object("Weapon" + std::to_string(i), store_->gos_WeaponSystem.get());
            Add<pb::Button>(button).onClick.push_back(
                {store_, "PurchaseWeapons", pb::OpArg::Text(std::to_string(i))});
            store_->WeaponText.emplace_back(&Add<pb::Text>(Object("Label", &button)));
            // Index 0 costs nothing and index 16 costs 1600.
            store_->WeaponPrice.push_back(i * 100);
        }
        for (int i = 0; i < WeaponCaches::kHealthPacks; ++i) {
            pb::SceneObject& button =
                Object("Pack" + std::to_string(i), store_->gos_HealthSystem.get());
            Add<pb::Button>(button).onClick.push_back(
                {store_, "PurchaseHealths", pb::OpArg::Text(std::to_string(i))});
            store_->HealthText.emplace_back(&Add<pb::Text>(Object("Label", &button)));
            store_->HealthPrice.push_back(50 + 50 * i);
        }
        // Breaks the pattern, which would give 300, so that the purchase cases have a price of
        // their own: 800 coins leave 300, and 499 is one short.
        store_->WeaponPrice[3] = 500;
        // Loops over the addresses of the store's fields, so that the assignment reaches the store
        // itself and not a copy. Each field gets a separate object, although all share one name.
        for (auto* panel : {&store_->ak47panel, &store_->mp5panel, &store_->sniperpanel,
                            &store_->m4panel, &store_->shotgunPanel}) {
            *panel = &Object("Detail", &root);
            (*panel)->SetActive(false);
        }
        root.SetActive(true);
        // The first frame runs the store's start, which fills the labels.
        Frames(1);
    }

    pb::SceneObject& WeaponButton(int i) {
        // Each label was created as a child of its button, so the button is the label's parent.
        return *store_->WeaponText[static_cast<std::size_t>(i)]->object().parent();
    }
    pb::SceneObject& PackButton(int i) {
        return *store_->HealthText[static_cast<std::size_t>(i)]->object().parent();
    }
    // A press on a button as the player makes it: it becomes the selected object.
    void Press(pb::SceneObject& button) {
        world.input().Click(button);
        // The click takes effect in the frame that follows, not in the call above.
        Frames(1);
    }
    std::string Alert() const { return store_->buyAlert->text(); }
    std::string WeaponLabel(int i) const {
        return store_->WeaponText[static_cast<std::size_t>(i)]->text();
    }

    WeaponCaches* store_ = nullptr;
};

struct WeaponCase {
    const char* id;
    int totalCoins;
    int alreadyOwned;  // a weapon flag set before, or 0
    const char* arg;
    int totalAfter;
    // Expected right after the call and for the next 59 frames.
    const char* alert;
    bool bought;  // isWeapon3Purchased and Gun 3
    std::vector<std::string> log;
};

void PrintTo(const WeaponCase& c, std::ostream* os) { *os << c.id; }

// The index is logged as soon as the text parses and before range or ownership is looked at, so
// "17" and "-1" leave a line while "3a" leaves none. Weapon 0 costs nothing but is not bought: no
// flag, no alert. A purchase adds a second line with the name of the selected object.
const WeaponCase kWeaponCases[] = {
    {"NoCash", 0, 0, "3", 0, "Not Enough Cash!", false, {"Weapon Index:3"}},
    {"OneShort", 499, 0, "3", 499, "Not Enough Cash!", false, {"Weapon Index:3"}},
    {"Bought",
     800,
     0,
     "3",
     300,
     "Buy Successfully!",
     true,
     {"Weapon Index:3", "Clicked on : Weapon3"}},
    {"AlreadyOwned", 800, 3, "3", 800, "", false, {"Weapon Index:3"}},
    {"WeaponZeroIsFree", 800, 0, "0", 800, "", false, {"Weapon Index:0"}},
    {"PastTheLast", 800, 0, "17", 800, "", false, {"Weapon Index:17"}},
    {"Negative", 800, 0, "-1", 800, "", false, {"Weapon Index:-1"}},
    {"NotANumber", 800, 0, "3a", 800, "", false, {}},
};

class WeaponPurchase : public WeaponCachesTest, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponPurchase, PaysFromTheStoresOwnBalance) {
    const WeaponCase& c = GetParam();
    store.SetInt(keys::TotalCoins, c.totalCoins);
    // More than any weapon costs, so a purchase paid from the wrong balance would go through in
    // the "NoCash" row and be noticed.
    store.SetInt(keys::Coin, 5000);
    // Must come before `Build`, or the label would still show the price.
    if (c.alreadyOwned != 0) {
        store.SetInt(keys::isWeaponPurchased(c.alreadyOwned), 1);
    }
    Build();
    logLines.clear();
    // The method is called without a press, so the selection is set by hand; a purchase takes from
    // it the button to disable and the name to log.
    world.input().selected = &WeaponButton(3);
    store_->PurchaseWeapons(c.arg);

    EXPECT_EQ(store.GetInt(keys::TotalCoins), c.totalAfter);
    EXPECT_EQ(store.GetInt(keys::Coin), 5000) << "the game's coins are not the store's";
    EXPECT_EQ(Alert(), c.alert);
    // The condition groups as (bought or owned) ? 1 : 0, since || binds tighter than the
    // conditional operator.
    EXPECT_EQ(store.GetInt(keys::isWeaponPurchased(3)), c.bought || c.alreadyOwned == 3 ? 1 : 0);
    EXPECT_EQ(store.GetInt(keys::Gun), c.bought ? 3 : 0);
    // A missing Gun also reads as 0, so this check is what shows that a refusal writes nothing.
    EXPECT_EQ(store.HasKey(keys::Gun), c.bought);
    // Only a purchase disables the button; for a weapon owned beforehand it stays enabled.
    EXPECT_EQ(WeaponButton(3).Get<pb::Button>()->enabled(), !c.bought);
    EXPECT_EQ(WeaponLabel(3), c.bought || c.alreadyOwned == 3 ? "Purchased" : "500");
    EXPECT_EQ(logLines, c.log);
    // 59 frames fall just short of a second and 61 just past it; frame 60 itself is left
    // unchecked, as the exact edge depends on rounding.
    Frames(59);
    EXPECT_EQ(Alert(), c.alert) << "shown for a second";
    Frames(2);
    EXPECT_EQ(Alert(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponPurchase, ::testing::ValuesIn(kWeaponCases),
                         pb::test::CaseName());

TEST_F(WeaponCachesTest, LabelsAtTheStartShowFreePricesAndPurchases) {
    // One weapon and one pack are marked as owned before the start; their neighbours must still
    // show prices.
    store.SetInt(keys::isWeaponPurchased(2), 1);
    store.SetInt(keys::isHealthPurchased(1), 1);
    Build();
    EXPECT_EQ(WeaponLabel(0), "Free");
    EXPECT_EQ(WeaponLabel(1), "100");
    EXPECT_EQ(WeaponLabel(2), "Purchased");
    EXPECT_EQ(WeaponLabel(3), "500");
    EXPECT_EQ(WeaponLabel(16), "1600");
    EXPECT_EQ(store_->HealthText[0]->text(), "50");
    EXPECT_EQ(store_->HealthText[1]->text(), "Purchased");
    EXPECT_EQ(store_->HealthText[2]->text(), "150");
}

TEST_F(WeaponCachesTest, APressedBuyButtonIsDisabledAndASecondPressOnlyLogs) {
    store.SetInt(keys::TotalCoins, 800);
    Build();
    Press(WeaponButton(3));
    EXPECT_EQ(store.GetInt(keys::TotalCoins), 300);
    EXPECT_FALSE(WeaponButton(3).Get<pb::Button>()->enabled());
    logLines.clear();
    Press(WeaponButton(3));
    EXPECT_TRUE(logLines.empty()) << "a disabled button does nothing";
    // The direct call goes round the disabled button, and the store stops after logging the index.
    store_->PurchaseWeapons("3");
    EXPECT_EQ(store.GetInt(keys::TotalCoins), 300);
    EXPECT_THAT(logLines, ElementsAre("Weapon Index:3"));
}

TEST_F(WeaponCachesTest, APurchaseWithNothingSelectedLogsIt) {
    store.SetInt(keys::TotalCoins, 800);
    Build();
    // With no selection there is no button to disable. The purchase is still saved and the problem
    // only logged; the "error: " prefix comes from the fixture's log sink.
    world.input().selected = {};
    logLines.clear();
    store_->PurchaseWeapons("1");
    EXPECT_EQ(store.GetInt(keys::isWeaponPurchased(1)), 1);
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_EQ(logLines[1], "error: WeaponCaches: no object is selected");
}

struct HealthCase {
    std::vector<int> packs;
    int health;
    int totalAfter;
};

// Joins the packs in press order, so {1, 0} becomes Packs10 and {0, 1} Packs01, and the names stay
// distinct.
void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << "Packs";
    for (int p : c.packs) {
        *os << p;
    }
}

class HealthOrder : public WeaponCachesTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthOrder, PackZeroSetsTenTheOthersAdd) {
    store.SetInt(keys::TotalCoins, 1000);
    Build();
    // The pack buttons sit under the health page, which `Build` leaves hidden, so the page is
    // opened first and given a frame to switch.
    store_->Btn_Controller("Health");
    Frames(1);
    for (int pack : GetParam().packs) {
        Press(PackButton(pack));
    }
    EXPECT_EQ(store.GetInt(keys::Health), GetParam().health);
    EXPECT_EQ(store.GetInt(keys::TotalCoins), GetParam().totalAfter);
    for (int pack : GetParam().packs) {
        EXPECT_EQ(store.GetInt(keys::isHealthPurchased(pack)), 1);
        EXPECT_EQ(store_->HealthText[static_cast<std::size_t>(pack)]->text(), "Purchased");
    }
}

// Pack 0 sets health to 10, pack 1 adds 30 and pack 2 adds 50. So {1, 0} ends at 10, because the
// later set discards the 30, while {0, 1} gives 40 and {0, 1, 2} gives 90. Prices are 50, 100 and
// 150: all three leave 700 of 1000. In {2, 2} the second press neither pays nor adds.
INSTANTIATE_TEST_SUITE_P(Orders, HealthOrder,
                         ::testing::Values(HealthCase{{1, 0}, 10, 850}, HealthCase{{0, 1}, 40, 850},
                                           HealthCase{{0, 1, 2}, 90, 700}, HealthCase{{2}, 50, 850},
                                           HealthCase{{2, 2}, 50, 850}),
                         pb::test::CaseName());

TEST_F(WeaponCachesTest, HealthOutOfRangeAndShortOfCash) {
    // Enough for pack 0 at 50 but not for pack 1 at 100, which is the one tried below.
    store.SetInt(keys::TotalCoins, 60);
    Build();
    logLines.clear();
    store_->PurchaseHealths("3");
    store_->PurchaseHealths("-1");
    store_->PurchaseHealths("x");
    EXPECT_THAT(logLines, ElementsAre("Health Index:3", "Health Index:-1"));
    EXPECT_EQ(Alert(), "");
    store_->PurchaseHealths("1");
    EXPECT_EQ(Alert(), "Not Enough Cash!");
    EXPECT_EQ(store.GetInt(keys::TotalCoins), 60);
    // The refusal must not even create the key, which a read of 0 would not reveal.
    EXPECT_FALSE(store.HasKey(keys::Health));
}

TEST_F(WeaponCachesTest, ThePageSwitchesFromTheNextFrame) {
    Build();
    pb::SceneObject& weapons = *store_->gos_WeaponSystem;
    pb::SceneObject& health = *store_->gos_HealthSystem;
    // The call only raises a static flag; the panels change when the next frame reads it.
    store_->Btn_Controller("Health");
    EXPECT_TRUE(weapons.activeSelf()) << "not at once";
    Frames(1);
    EXPECT_FALSE(weapons.activeSelf());
    EXPECT_TRUE(health.activeSelf());
    store_->Btn_Controller("Weapon");
    Frames(1);
    EXPECT_TRUE(weapons.activeSelf());
    EXPECT_FALSE(health.activeSelf());
    store_->Btn_Controller("Nonsense");
    Frames(1);
    EXPECT_TRUE(weapons.activeSelf());
    // Both flags set by hand: health wins this frame, then weapons is cleared.
    WeaponCaches::IsWeapon = true;
    WeaponCaches::IsHealth = true;
    Frames(1);
    EXPECT_TRUE(health.activeSelf());
    // Only the flag that was acted on is cleared. IsWeapon is still set when the test ends, and
    // the fixture's destructor resets it.
    EXPECT_TRUE(WeaponCaches::IsWeapon);
    EXPECT_FALSE(WeaponCaches::IsHealth);
}

TEST_F(WeaponCachesTest, BackAndTheDetailPanels) {
    Build();
    store_->gos_Menu->SetActive(false);
    store_->Btn_Controller("Back");
    // Unlike the page switch, Back takes effect within the call, so no frame is run.
    EXPECT_TRUE(store_->gos_Menu->activeSelf());
    EXPECT_FALSE(store_->AttachmentSystem->activeSelf());
    WeaponCaches& w = *store_;
    // Pairs each show and hide method with its panel. The lambdas hold `w` by reference, which is
    // fine as they are used only within this test.
    const struct {
        std::function<void()> show, hide;
        pb::SceneObject* panel;
    } kPanels[] = {
        {[&] { w.ak47(); }, [&] { w.Ak47Back(); }, w.ak47panel.get()},
        {[&] { w.mp5(); }, [&] { w.mp5Back(); }, w.mp5panel.get()},
        {[&] { w.m4(); }, [&] { w.m4Back(); }, w.m4panel.get()},
        {[&] { w.sniper(); }, [&] { w.sniperBack(); }, w.sniperpanel.get()},
        {[&] { w.shotgun(); }, [&] { w.shotgunBack(); }, w.shotgunPanel.get()},
    };
    for (const auto& p : kPanels) {
        // Fatal on purpose, since the lines below dereference the panel.
        ASSERT_NE(p.panel, nullptr);
        p.show();
        EXPECT_TRUE(p.panel->activeSelf());
        p.hide();
        EXPECT_FALSE(p.panel->activeSelf());
    }
}

}  // namespace
}  // namespace pullback
