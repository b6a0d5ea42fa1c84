// The car's zone rules: the order of the entry rules, the crash variants and
// their panels, barriers, movement zones, oily road, red zones, ambient
// sounds and the tutorial triggers.

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "car/CarRig.h"
#include "support/CaseName.h"

namespace pullback::test {
namespace {

// Checks what the car does on entering, staying in or leaving a zone that has a tag or a name with
// a rule. Running prepares a moving car, Enter, Stay and Leave hand it a zone directly, and the
// test reads panels, locks, velocity, sounds and flags, running frames where an effect comes
// later. Two tables drive suites of their own: one puts a name rule and a tag rule on one object
// to prove their order, the other lists what each crash leaves behind. Other tests place the zone
// ahead and let the car drive into it.
const pb::Vec3 kCrashAt{7, 2, 250};
// Serves as the value to compare with, too: a velocity still equal to this one was left alone by
// the rule.
const pb::Vec3 kRunning{0, 0, 20};

class CarZoneRules : public CarRig {
  protected:
    // The car running down the road at z = 250, off the lane, engine sounding.
    void Running(int tutorial) {
        // A value of 0 means the tutorial is still going on and 1 that it is done; crashes choose
        // their panels by it.
        store.SetInt(keys::Tutorial, tutorial);
        StartRun();
        // Position, velocity and locks are set after StartRun, so the zone finds these values
        // whatever the start has put there.
        carObj->SetPosition(kCrashAt);
        body->velocity = kRunning;
        ApplyLocks(*body, locks::Road);
        // Started here so that a rule which stops them has something to stop.
        PlayAll({"CarRun", "CarSlowDown", "Boost"});
    }
    // A hazard with the child that "MoveUp" shows.
    pb::SceneObject& Hazard(const std::string& tag, const std::string& name) {
        pb::SceneObject& zone = Zone(tag, name);
        // Hidden at first, so that only a rule can have shown it. The checks reach it as the
        // zone's first child.
        Object("Popup", &zone).SetActive(false);
        return zone;
    }
};

// ---------------------------------------------------------------- entry order

// What one entry left behind, for the order cases to check.
struct Seen {
    // The locks left by the last rule that set them, which is what tells the order of two rules
    // that both do.
    LockSet locks;
    pb::Vec3 velocity;
    // The zone's child. MoveUp shows it while checkOver is still false, so it stays hidden if a
    // crash rule ran before.
    bool popupShown = false;
    bool touchPrompt = false;
    bool revive = false;
    bool fail = false;
    int tutorial = 0;
    int coins = 0;
    // How many of the praise banners are shown.
    int banners = 0;
    bool checkOver = false;
    bool checkComplete = false;
    // Copied from the car's hitemptyspace.
    bool gap = false;
    std::vector<std::string> playing;
    // Knows the names in kRigSounds alone; for another name it answers false even if that sound
    // plays.
    bool Plays(const std::string& s) const {
        return std::find(playing.begin(), playing.end(), s) != playing.end();
    }
};

struct OrderCase {
    const char* id;
    const char* tag;
    const char* name;
    int tutorial;
    // Gets the snapshot and not the rig, so a case judges the state right after the entry.
    std::function<void(const Seen&)> check;
};

// Test names and failure lines show the case by its id.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.id; }

// Tag rules all come between the tutorial triggers (first) and "MoveUp" and
// "GoodJobText" (last): a name rule and a tag rule on one object both run,
// and what the later one overwrites shows which ran first.
const OrderCase kOrderCases[] = {
    {"TutorialTriggerBeforeFinish", "Finish", "TouchTextActive", 0,
     [](const Seen& s) {
         EXPECT_TRUE(s.touchPrompt) << "the trigger must see Tutorial 0, before the finish ends it";
         // Written by the finish. In the other order the trigger would have read this 1 and left
         // the prompt hidden.
         EXPECT_EQ(s.tutorial, 1);
         EXPECT_TRUE(s.checkComplete);
     }},
    {"HurdleBeforeMoveUp", "Hurdle", "MoveUp", 1,
     [](const Seen& s) {
         EXPECT_FALSE(s.popupShown) << "MoveUp ran first: its popup needs checkOver still false";
         EXPECT_TRUE(s.revive);
         EXPECT_TRUE(s.Plays("Hurdle"));
     }},
    {"PunchBeforeMoveUp", "Punch", "MoveUp", 1,
     [](const Seen& s) {
         EXPECT_FALSE(s.popupShown);
         EXPECT_TRUE(s.Plays("PunchHit"));
         // Punch plays PunchHit, so the Hurdle sound can come from MoveUp alone.
         EXPECT_TRUE(s.Plays("Hurdle")) << "MoveUp must run too";
     }},
    {"UpDownBeforeMoveUp", "UpDown", "MoveUp", 1,
     [](const Seen& s) {
         // The other way round, UpDown would have had the last word and left no locks.
         EXPECT_EQ(s.locks, locks::Height) << "MoveUp's height locks come after UpDown's none";
         EXPECT_EQ(s.velocity, (pb::Vec3{0, 0, 5})) << "only the first crash sets the velocity";
         EXPECT_FALSE(s.popupShown);
     }},
    {"GapBeforeMoveUp", "emptyspace", "MoveUp", 1,
     [](const Seen& s) {
         EXPECT_TRUE(s.gap);
         // MoveUp stops the car when it is the first crash; here checkOver was already set by the
         // gap.
         EXPECT_EQ(s.velocity, kRunning) << "the gap leaves the velocity; MoveUp came too late";
         EXPECT_EQ(s.locks, locks::Height);
         EXPECT_FALSE(s.popupShown);
     }},
    {"BarrierBeforeMoveUp", "Breakable", "MoveUp", 1,
     [](const Seen& s) {
         // The barrier sets the speed to 8 and MoveUp sets it to 0, so a result of 8 would mean
         // that MoveUp ran first.
         EXPECT_EQ(s.velocity, pb::Vec3{}) << "MoveUp stops the car after the barrier slowed it";
         EXPECT_TRUE(s.popupShown);
     }},
    {"LandingBeforeMoveUp", "CanTouch", "MoveUp", 1,
     [](const Seen& s) {
         // Landing sets the road locks, so these can be seen only if MoveUp ran after it.
         EXPECT_EQ(s.locks, locks::Height) << Describe(s.locks);
         EXPECT_TRUE(s.popupShown);
     }},
    {"SlopeBeforeMoveUp", "Slope", "MoveUp", 1,
     [](const Seen& s) { EXPECT_EQ(s.locks, locks::Height) << Describe(s.locks); }},
    {"CoinAndMoveUp", "Coin", "MoveUp", 1,
     [](const Seen& s) {
         // The coin rule changes nothing that MoveUp overwrites, so this case proves that both ran
         // but not which came first.
         EXPECT_EQ(s.coins, 1);
         EXPECT_TRUE(s.checkOver);
         EXPECT_TRUE(s.popupShown);
     }},
    {"FinishAndPraise", "Finish", "GoodJobText", 1,
     [](const Seen& s) {
         EXPECT_TRUE(s.checkComplete);
         EXPECT_EQ(s.banners, 1);
     }},
    {"AmbientAndPraise", "TrafficSound", "GoodJobText", 1,
     [](const Seen& s) {
         EXPECT_TRUE(s.Plays("TrafficSound"));
         EXPECT_EQ(s.banners, 1);
     }},
    {"MoveUpAlone", "Untagged", "MoveUp", 1,
     [](const Seen& s) {
         // The case to compare with: without a tag rule in front, MoveUp does show its popup.
         EXPECT_TRUE(s.popupShown);
         EXPECT_TRUE(s.revive);
         EXPECT_FALSE(s.fail);
     }},
};

class CarZoneEntryOrder : public CarZoneRules, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CarZoneEntryOrder, NameAndTagRulesBothRunInTableOrder) {
    const OrderCase& c = GetParam();
    Running(c.tutorial);
    pb::SceneObject& zone = Hazard(c.tag, c.name);
    // No frame follows, so the snapshot holds what the rules did themselves, before the car is
    // taken out.
    Enter(zone);

    Seen s;
    s.locks = Locks();
    s.velocity = body->velocity;
    // Hazard made this child, and it is the first one.
    s.popupShown = zone.children().front()->activeSelf();
    s.touchPrompt = Shown(touchPrompt);
    s.revive = Shown(revivePanel);
    s.fail = Shown(failPanel);
    s.tutorial = store.GetInt(keys::Tutorial);
    s.coins = car->coinCounter;
    for (const pb::SceneObject* b : banners) {
        // Counts instead of looking for one banner, so the case does not depend on which of them
        // is picked.
        s.banners += Shown(b) ? 1 : 0;
    }
    s.checkOver = GameManager::checkOver;
    s.checkComplete = GameManager::checkComplete;
    s.gap = car->hitemptyspace;
    for (const char* name : kRigSounds) {
        if (Playing(name)) {
            s.playing.emplace_back(name);
        }
    }
    c.check(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarZoneEntryOrder, ::testing::ValuesIn(kOrderCases),
                         pb::test::CaseName());

// ---------------------------------------------------------------- crashes and panels

struct CrashCase {
    const char* id;
    const char* tag;
    const char* name;
    int tutorial;
    bool revive, fail, game;  // panels afterwards
    LockSet locks;
    pb::Vec3 velocity;
    // True if the hazard's collider has stopped being a trigger and now blocks the car.
    bool hazardSolid;
    // True if the ground has become a trigger, so that the car is no longer held up by it.
    bool groundTrigger;
    // The car remembers this, and it adds 150 to the way back when resetcar runs.
    bool gap;
    const char* sound;  // nullptr: no crash sound
    bool popupShown;
};

// Test names and failure lines show the case by its id.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.id; }

const pb::Vec3 kStopped{};
// What UpDown leaves: slow forward movement, together with no locks at all.
const pb::Vec3 kThrown{0, 0, 5};

// clang-format off
const CrashCase kCrashCases[] = {
    // id               tag           name      tut  revive fail   game   locks          velocity  solid  ground gap    sound       popup
    {"HurdleGame",      "Hurdle",     "Zone",   1,   true,  false, true,  locks::Height, kStopped, true,  false, false, "Hurdle",   false},
    {"HurdleTutorial",  "Hurdle",     "Zone",   0,   false, true,  false, locks::Height, kStopped, true,  false, false, "Hurdle",   false},
    {"PunchGame",       "Punch",      "Zone",   1,   true,  false, true,  locks::Height, kStopped, true,  false, false, "PunchHit", false},
    {"PunchTutorial",   "Punch",      "Zone",   0,   false, true,  false, locks::Height, kStopped, true,  false, false, "PunchHit", false},
    {"UpDownGame",      "UpDown",     "Zone",   1,   true,  false, true,  locks::None,   kThrown,  false, true,  false, "PunchHit", false},
    {"UpDownTutorial",  "UpDown",     "Zone",   0,   false, true,  false, locks::None,   kThrown,  false, true,  false, "PunchHit", false},
    {"GapGame",         "emptyspace", "Zone",   1,   true,  false, true,  locks::Road,   kRunning, false, true,  true,  nullptr,    false},
    {"GapTutorial",     "emptyspace", "Zone",   0,   true,  true,  false, locks::Road,   kRunning, false, true,  true,  nullptr,    false},
    {"MoveUpGame",      "Untagged",   "MoveUp", 1,   true,  false, true,  locks::Height, kStopped, true,  false, false, "Hurdle",   true},
    {"MoveUpTutorial",  "Untagged",   "MoveUp", 0,   true,  true,  false, locks::Height, kStopped, true,  false, false, "Hurdle",   true},
};
// clang-format on

class CarCrashVariants : public CarZoneRules, public ::testing::WithParamInterface<CrashCase> {};

// In the table, a crash in the tutorial hides the game panel and shows the fail panel. For Hurdle,
// Punch and UpDown that replaces the revive panel; for the gap and MoveUp both panels are shown.
TEST_P(CarCrashVariants, EndTheRunWithTheirPanelsLocksAndSounds) {
    const CrashCase& c = GetParam();
    Running(c.tutorial);
    pb::SceneObject& hazard = Hazard(c.tag, c.name);
    Enter(hazard);

    EXPECT_TRUE(GameManager::checkOver);
    EXPECT_EQ(Shown(revivePanel), c.revive) << "revivepanel";
    EXPECT_EQ(Shown(failPanel), c.fail) << "failPanel";
    EXPECT_EQ(Shown(gamePanel), c.game) << "gamePanel";
    EXPECT_EQ(Locks(), c.locks) << Describe(Locks());
    EXPECT_EQ(body->velocity, c.velocity);
    // Negated because the table says solid while the collider says trigger.
    EXPECT_EQ(!hazard.Get<pb::BoxCollider>()->isTrigger(), c.hazardSolid) << "hazard collider";
    EXPECT_EQ(groundBox->isTrigger(), c.groundTrigger) << "ground collider";
    EXPECT_EQ(car->hitemptyspace, c.gap);
    EXPECT_EQ(hazard.children().front()->activeSelf(), c.popupShown) << "MoveUp's child";
    // Kept because a revive turns the hazard that was hit back into a trigger.
    EXPECT_EQ(car->lasthitObj.get(), &hazard);
    // Whatever the car's x and y, the revive goes back to the lane, 30 units back.
    EXPECT_EQ(gm->resetPos, (pb::Vec3{1.17f, -3.62f, 220}));

    EXPECT_FALSE(camera->enabled()) << "the camera stays where it is";
    EXPECT_TRUE(explosion->isPlaying());
    for (const char* engine : {"CarRun", "CarSlowDown", "Boost"}) {
        EXPECT_FALSE(Playing(engine)) << engine << " must stop at a crash";
    }
    for (const char* crash : {"Hurdle", "PunchHit"}) {
        // A null sound makes this false for both names, so the gap must leave both silent;
        // comparing through std::string compares the text and not the pointers.
        const bool expected = c.sound != nullptr && std::string(c.sound) == crash;
        EXPECT_EQ(Playing(crash), expected) << crash;
    }

    // OffPhysics takes the car out on the next frame.
    EXPECT_TRUE(carObj->activeSelf());
    // The car must still be active before this frame and gone after it, which pins the delay to
    // one frame.
    Frames(1);
    EXPECT_FALSE(carObj->activeSelf());
    EXPECT_TRUE(body->isKinematic);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarCrashVariants, ::testing::ValuesIn(kCrashCases),
                         pb::test::CaseName());

// Both entries happen without a frame between them, while the car is still active. The second must
// find checkOver set and leave out the steps that belong to the first crash.
TEST_F(CarZoneRules, SecondHazardBeforeTheCarIsOutKeepsTheFirstReviveAndPanels) {
    Running(1);
    pb::SceneObject& first = Hazard("Hurdle", "Zone");
    pb::SceneObject& second = Hazard("Punch", "Zone");
    Enter(first);
    revivePanel->SetActive(false);  // to see whether the second entry shows it again
    // A revive worked out again from here would be at 300 - 30 = 270, so it could not be mistaken
    // for the first one.
    carObj->SetPosition({1, 1, 300});
    // The first crash stopped the car; it is set moving again so that a second stop would show.
    body->velocity = kRunning;
    Enter(second);

    EXPECT_EQ(gm->resetPos, (pb::Vec3{1.17f, -3.62f, 220})) << "the first crash's revive stays";
    EXPECT_FALSE(Shown(revivePanel)) << "a second hazard does not change the panels";
    EXPECT_EQ(body->velocity, kRunning) << "nor the velocity";
    // Its other steps still run.
    EXPECT_EQ(car->lasthitObj.get(), &second);
    EXPECT_FALSE(second.Get<pb::BoxCollider>()->isTrigger());
    EXPECT_TRUE(Playing("PunchHit"));
    Frames(1);
    EXPECT_FALSE(carObj->activeSelf());
}

TEST_F(CarZoneRules, ReviveGoesBackToTheLaneTheSceneGivesTheCar) {
    Running(1);
    car->reviveLane = {-4.5f, -1};
    Enter(Hazard("emptyspace", "Gap"));
    // The lane supplies x and y, and z is 250 - 30. The extra 150 for a gap is not in resetPos
    // yet, since resetcar takes it off later.
    EXPECT_EQ(gm->resetPos, (pb::Vec3{-4.5f, -1, 220}));
}

TEST_F(CarZoneRules, HurdleMetOnTheRoadStopsTheCarAgainstIt) {
    StartRun();
    body->velocity = kRunning;
    ApplyLocks(*body, locks::Road);
    // Front face at z 4.5; the car's nose (z + 2) passes it at the step to z 2.8.
    pb::SceneObject& hurdle = Zone("Hurdle", "Hurdle", {kCarStart.x, kCarStart.y, 5});
    // Enough time at speed 20 to cover about 5 units, so a car that was not stopped would end up
    // inside the hurdle or beyond it.
    Seconds(0.25);

    EXPECT_TRUE(GameManager::checkOver);
    EXPECT_TRUE(Shown(revivePanel));
    EXPECT_FALSE(Shown(failPanel));
    EXPECT_FALSE(hurdle.Get<pb::BoxCollider>()->isTrigger());
    EXPECT_EQ(car->lasthitObj.get(), &hurdle);
    // This comes to -27.2, so the revive point may lie below 0. The tolerance is there because the
    // position is a sum of physics steps.
    EXPECT_NEAR(gm->resetPos.z, 2.8f - 30, 1e-3);
    EXPECT_EQ(gm->resetPos.x, 1.17f);
    EXPECT_FALSE(carObj->activeSelf()) << "OffPhysics ran";
    // The nose had reached 2.8 + 2 = 4.8, so the car must have been pushed back by about 0.3 once
    // the hurdle became solid.
    EXPECT_LT(carObj->position().z + 2, 4.5f + 1e-3f) << "the solid hurdle holds the car back";
}

// ---------------------------------------------------------------- barriers

struct BarrierCase {
    const char* tag;
    // Name of the template object, which its copies share; the counting and finding below rely on
    // that.
    const char* debris;
    // Whether the hit effect plays as well; wood breaks without it.
    bool hitEffect;
    const char* sound;
};

// In the same order as the templates array in the test below, which is matched to these by index.
const BarrierCase kBarriers[] = {
    {"Breakable", "WoodDebris", false, "WoodenHit"},
    {"BarrierRed", "RedDebris", true, "BlockHit"},
    {"BarrierBlue", "BlueDebris", true, "BlockHit"},
};

TEST_F(CarZoneRules, BarriersBreakIntoDebrisAndSlowTheCarUnlessItCracksThem) {
    Running(1);
    pb::Prefab* templates[] = {&car->wooden, &car->breakred, &car->breakblue};
    for (std::size_t i = 0; i < std::size(kBarriers); ++i) {
        pb::SceneObject& debris = Object(kBarriers[i].debris);
        // Placed away from the breakpoint, so a copy found at the breakpoint must have been moved
        // there.
        debris.SetPosition(kAside);
        debris.SetActive(false);
        templates[i]->root = &debris;
    }
    // The car is turned, yet the slowed velocity is expected as {0, 0, 8}: it follows the world's
    // z axis and not the car's heading.
    carObj->SetRotation(pb::Quat::FromEuler({0, 30, 0}));

    for (const BarrierCase& b : kBarriers) {
        for (bool crack : {false, true}) {
            SCOPED_TRACE(std::string(b.tag) + (crack ? " with hurdleCrack" : " without"));
            // Sound and effect are cleared on each pass because they outlast it, and red and blue
            // share the same sound.
            audio->stop(b.sound);
            hitFx->Stop();
            car->hurdleCrack = crack;
            // The small sideways part shows the difference: slowing down removes it, while a car
            // with hurdleCrack keeps the velocity whole.
            body->velocity = {0.5f, 0, 33};
            pb::SceneObject& barrier = Zone(b.tag, "Barrier");
            // Tells whether the object still exists. The plain reference must not be used after
            // the frame that removes the barrier.
            const pb::Ref<pb::SceneObject> barrierRef(&barrier);
            // Copies from earlier passes stay in the scene, so the check looks for one more and
            // not for a fixed number.
            const int before = CountNamed(b.debris);
            Enter(barrier);

            EXPECT_EQ(body->velocity, (crack ? pb::Vec3{0.5f, 0, 33} : pb::Vec3{0, 0, 8}));
            EXPECT_EQ(CountNamed(b.debris), before + 1);
            const pb::SceneObject* copy = Newest(b.debris);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->position(), breakpoint->position());
            EXPECT_EQ(copy->rotation(), breakpoint->rotation());
            EXPECT_EQ(hitFx->isPlaying(), b.hitEffect);
            EXPECT_TRUE(Playing(b.sound));
            EXPECT_TRUE(barrierRef) << "readable until the end of the frame";
            EXPECT_TRUE(barrier.destroyPending());
            Frames(1);
            EXPECT_FALSE(barrierRef) << "gone at the end of the frame";
        }
    }
}

TEST_F(CarZoneRules, BarrierOnTheRoadLeavesTheCarAtEightStraightAhead) {
    StartRun();
    pb::SceneObject& debris = Object("RedDebris");
    debris.SetActive(false);
    car->breakred.root = &debris;
    body->velocity = {0, 0, 20};
    pb::SceneObject& barrier = Zone("BarrierRed", "Barrier", {kCarStart.x, kCarStart.y, 5});
    const pb::Ref<pb::SceneObject> barrierRef(&barrier);
    Seconds(0.25);

    EXPECT_FALSE(barrierRef);
    EXPECT_EQ(body->velocity, (pb::Vec3{0, 0, 8}));
    // The inactive template counts too, so 2 means one copy: the barrier broke a single time.
    EXPECT_EQ(CountNamed("RedDebris"), 2);
    EXPECT_FALSE(GameManager::checkOver);
}

// ---------------------------------------------------------------- camera, movement zones

TEST_F(CarZoneRules, CamOffStopsTheCameraAndPlaysEveryActiveEffect) {
    Running(1);
    std::vector<pb::ParticleEffect*> effects;
    for (int i = 0; i < 3; ++i) {
        pb::SceneObject& o = Object("Fx" + std::to_string(i));
        o.SetTag("Effects");
        effects.push_back(&Add<pb::ParticleEffect>(o));
        // Looping, so an effect that was started cannot have run out before the check.
        effects.back()->loop = true;
    }
    effects[2]->object().SetActive(false);
    Object("NoEffect").SetTag("Effects");  // tagged without an effect: skipped
    Enter(Zone("CamOff"));

    EXPECT_FALSE(camera->enabled());
    EXPECT_TRUE(effects[0]->isPlaying());
    EXPECT_TRUE(effects[1]->isPlaying());
    EXPECT_FALSE(effects[2]->isPlaying()) << "an inactive object is not found by its tag";
    EXPECT_FALSE(GameManager::checkOver);
}

// The two engine sounds stop but Boost goes on, since ending it is left to the landing after a
// flight.
TEST_F(CarZoneRules, SlopeFreesTheHeightAndStopsTheEngine) {
    Running(1);
    Enter(Zone("Slope"));
    EXPECT_EQ(Locks(), locks::Slope) << Describe(Locks());
    EXPECT_FALSE(Playing("CarRun"));
    EXPECT_FALSE(Playing("CarSlowDown"));
    EXPECT_TRUE(Playing("Boost"));
}

TEST_F(CarZoneRules, LandingAfterAFlightEndsTheBoost) {
    Running(1);
    ApplyLocks(*body, locks::None);
    // Sets the flag that decides what CanTouch does next: with it the zone counts as a landing,
    // without it as plain road.
    Enter(Zone("InAir"));
    EXPECT_TRUE(car->InAir);
    for (const auto& flame : car->boostparticle) {
        flame->SetActive(true);
    }
    car->hurdleCrack = true;
    Enter(Zone("CanTouch"));

    EXPECT_FALSE(car->InAir);
    EXPECT_FALSE(car->hurdleCrack);
    EXPECT_EQ(Locks(), locks::Road) << Describe(Locks());
    EXPECT_FALSE(car->boostparticle[0]->activeSelf());
    EXPECT_FALSE(car->boostparticle[1]->activeSelf());
    EXPECT_FALSE(Playing("Boost"));
    EXPECT_TRUE(tyreHit->activeSelf());
    // Checked at 0.9 s and again at 1.1 s, on both sides of the 1 s for which the effect is shown.
    Seconds(0.9);
    EXPECT_TRUE(tyreHit->activeSelf()) << "the landing effect shows for a second";
    Seconds(0.2);
    EXPECT_FALSE(tyreHit->activeSelf());
}

// The same zone without InAir. Flames, boost sound and hurdleCrack are set as in the flight test
// but must stay, and the locks alone change.
TEST_F(CarZoneRules, LandingZoneOnTheGroundOnlySetsTheRoadLocks) {
    Running(1);
    // Different from the road locks, so that the zone has to change them.
    ApplyLocks(*body, locks::Slope);
    for (const auto& flame : car->boostparticle) {
        flame->SetActive(true);
    }
    car->hurdleCrack = true;
    Enter(Zone("CanTouch"));

    EXPECT_EQ(Locks(), locks::Road) << Describe(Locks());
    EXPECT_TRUE(car->hurdleCrack);
    EXPECT_TRUE(car->boostparticle[0]->activeSelf());
    EXPECT_TRUE(car->boostparticle[1]->activeSelf());
    EXPECT_TRUE(Playing("Boost"));
    EXPECT_FALSE(tyreHit->activeSelf());
    EXPECT_EQ(body->velocity, kRunning);
}

// ---------------------------------------------------------------- stay and leave

struct OilCase {
    float speed;
    // Leaving stops the spray above 20 and lets it go on at 20 or below.
    bool mudAfterLeaving;
};

TEST_F(CarZoneRules, OilyRoadThickensTheDragAndLeavingSlowlyKeepsTheMud) {
    Running(1);
    pb::SceneObject& oil = Zone("OilyRoad");

    // Below the limit of 10, so the drag rises to 2.5 without any spray. This is checked first,
    // while the effect has not been started yet.
    body->velocity = {0, 0, 9};
    Stay(oil);
    EXPECT_EQ(body->drag, 2.5f);
    EXPECT_FALSE(mud->isPlaying()) << "no spray at 10 or below";

    for (const OilCase c : {OilCase{15, true}, OilCase{20, true}, OilCase{20.5f, false}}) {
        SCOPED_TRACE("leaving at " + std::to_string(c.speed));
        body->velocity = {0, 0, c.speed};
        Stay(oil);
        EXPECT_EQ(body->drag, 2.5f);
        EXPECT_TRUE(mud->isPlaying());
        Leave(oil);
        EXPECT_EQ(body->drag, 0.2f);
        EXPECT_EQ(mud->isPlaying(), c.mudAfterLeaving);
        // Leaving slowly keeps the spray going, so it is stopped by hand; the next case must start
        // it by itself.
        mud->Stop();
    }
}

TEST_F(CarZoneRules, RedAreaHoldsItsFlagOnlyWhileTheCarIsInside) {
    StartRun();
    body->velocity = {0, 0, 20};
    // A centre at 10 and a depth of 2 put the zone between z 9 and 11. From 6, another 0.25 s at
    // speed 20 brings the nose to about 11, inside the zone.
    Zone("RedArea", "Red", {kCarStart.x, kCarStart.y, 10}, {4, 4, 2});
    Seconds(0.3);  // nose at 6: not yet in
    EXPECT_FALSE(car->OnRedArea);
    Seconds(0.25);
    EXPECT_TRUE(car->OnRedArea);
    Seconds(0.5);  // tail past 11
    EXPECT_FALSE(car->OnRedArea);
}

TEST_F(CarZoneRules, AmbientSoundsPlayWhileTheCarIsInTheirZone) {
    StartRun();
    body->velocity = {0, 0, 20};
    Zone("TrafficSound", "Traffic", {kCarStart.x, kCarStart.y, 10}, {4, 4, 2});
    Seconds(0.45);
    EXPECT_TRUE(Playing("TrafficSound"));
    // About 12 more units at speed 20, which carries the tail past the zone's end at 11.
    Seconds(0.6);
    EXPECT_FALSE(Playing("TrafficSound"));

    // These two are entered and left by direct calls. Tag and sound have the same name, so one
    // string serves for both.
    for (const char* sound : {"TrainSound", "GateSound"}) {
        pb::SceneObject& zone = Zone(sound);
        Enter(zone);
        EXPECT_TRUE(Playing(sound)) << sound;
        Leave(zone);
        EXPECT_FALSE(Playing(sound)) << sound;
    }
}

// ---------------------------------------------------------------- tutorial triggers

struct TriggerCase {
    const char* name;
    // The name after firing. It no longer matches the rule, and that is what keeps the trigger
    // from firing twice.
    const char* renamed;
    // Points to the member of UI_Handler that holds the prompt, so one loop can check different
    // prompts.
    pb::Ref<pb::SceneObject> UI_Handler::*prompt;
    // The state the trigger leaves the prompt in: true if it shows it, false if it hides it.
    bool shown;
};

const TriggerCase kTriggers[] = {
    {"TouchTextActive", "TutorialText", &UI_Handler::tutorialtouchtext, true},
    {"TutorialTextActive", "TutorialText1", &UI_Handler::tutorialtext, true},
    {"TutorialTextDeactive", "TutorialText2", &UI_Handler::tutorialtext, false},
    {"TutorialTextPerfectActive", "TutorialText3", &UI_Handler::tutorialstoptext, true},
    {"TutorialTextPerfectDeactive", "TutorialText4", &UI_Handler::tutorialstoptext, false},
};

TEST_F(CarZoneRules, TutorialTriggersFireOnceAndRenameThemselves) {
    Running(0);
    for (const TriggerCase& t : kTriggers) {
        SCOPED_TRACE(t.name);
        pb::SceneObject* prompt = (ui->*t.prompt).get();
        // Starts in the opposite state, so the trigger has to make the change.
        prompt->SetActive(!t.shown);
        pb::SceneObject& trigger = Zone("Untagged", t.name);
        Enter(trigger);
        EXPECT_EQ(prompt->activeSelf(), t.shown);
        EXPECT_EQ(trigger.name(), t.renamed);

        // The rolling-back car passes it again: nothing more happens.
        prompt->SetActive(!t.shown);
        Enter(trigger);
        EXPECT_EQ(prompt->activeSelf(), !t.shown);
        EXPECT_EQ(trigger.name(), t.renamed);
    }
}

TEST_F(CarZoneRules, TutorialTriggersAreIgnoredOnceTheTutorialIsDone) {
    Running(1);
    pb::SceneObject& trigger = Zone("Untagged", "TouchTextActive");
    Enter(trigger);
    EXPECT_FALSE(touchPrompt->activeSelf());
    // The name stays as well: a trigger that is ignored is not used up.
    EXPECT_EQ(trigger.name(), "TouchTextActive");
}

TEST_F(CarZoneRules, TutorialTriggerOnTheRoadFiresAsTheCarPasses) {
    store.SetInt(keys::Tutorial, 0);
    StartRun();
    body->velocity = {0, 0, 20};
    pb::SceneObject& trigger =
        Zone("Untagged", "TutorialTextActive", {kCarStart.x, kCarStart.y, 10});
    // One second at speed 20 is about 20 units, enough to pass the trigger at z 10.
    Seconds(1);
    EXPECT_TRUE(textPrompt->activeSelf());
    EXPECT_EQ(trigger.name(), "TutorialText1");
}

}  // namespace
}  // namespace pullback::test
