// The pull-and-release drive, through the game panel's touch area and the
// GameManager relays, on a car built in code. One physics step per frame
// (frames of 0.02 s) unless a case says otherwise, so "the next step" is
// "the next frame".

#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "boot/SavedKeys.h"
#include "car/CameraFollow.h"
#include "car/Scaling.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchArea.h"
#include "screens/UI_Handler.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"
#include "world/PerfectShot.h"

namespace pullback {
namespace {

// The same step twice: the double paces world.Frame, the float keeps expected values in the
// precision the car's numbers use.
constexpr double kStep = 0.02;
constexpr float kStepF = 0.02f;
const pb::Vec3 kStart{0, 0, 100};

// Touches take the whole way through the scene: the input state, the TouchArea's listeners, the
// GameManager relays, then the PlayerCar. The constructor ends with the run live, so a test can
// press straight away, and the tests that need another run state set the flags themselves.
class DriveTest : public test::GameFixture {
  protected:
    DriveTest() {
        // Tutorial 1 keeps the tutorial's own rules out of the way; Key 4 and Item 1 are what the
        // first test expects Begin to show. They are saved before any component is added.
        store.SetInt(keys::Tutorial, 1);
        store.SetInt(keys::Key, 4);
        store.SetInt(keys::Item, 1);
        BuildAudio();

        gm = &Add<GameManager>(Object("GameManager"));
        for (int i = 0; i < 2; ++i) {
            auto& light = Add<pb::SpriteRenderer>(Object("Light" + std::to_string(i)));
            // Off at the start, so LightsOn() after a press shows that the relay switched them on.
            light.SetEnabled(false);
            gm->lights.emplace_back(&light);
        }

        ui = &Add<UI_Handler>(Object("UI"));
        ui->failPanel = &Object("FailPanel");
        ui->failPanel->SetActive(false);
        ui->gamePanel = &Object("GamePanel");
        ui->tutorialstoptext = &Object("TutorialStopText");
        ui->perfecttext = &Object("PerfectText");
        ui->keytext = &Add<pb::Text>(Object("KeyText"));

        // The relays are bound by name. Tests therefore drive the car through world.input() and
        // not by calling the car.
        auto& area = Add<pb::TouchArea>(Object("TouchArea"));
        area.onDown.push_back({gm, "BtnDown", {}});
        area.onMove.push_back({gm, "BtnMove", {}});
        area.onUp.push_back({gm, "BtnUp", {}});

        pb::SceneObject& camera = Object("Camera");
        camera.SetTag("MainCamera");
        follow = &Add<CameraFollow>(camera);

        car = &Object("Car");
        car->SetTag("Car");
        car->SetPosition(kStart);
        body = &Add<pb::PhysicsBody>(*car);
        // With mass 1 and no drag, a launch of force F gives a speed of F x 0.02 after one step,
        // so 500 becomes 10 units/s. The expected speeds below rest on this.
        body->mass = 1;
        body->drag = 0;
        // Only z is free. A release turns gravity on, and without the lock on y the car would
        // fall, as there is no ground in this scene.
        body->lockPosition = {true, true, false};
        body->lockRotation = {true, true, true};
        Add<pb::BoxCollider>(*car);
        line = &Object("GragLine", car);
        line->SetActive(false);
        Add<Scaling>(*line);
        drive = &Add<PlayerCar>(*car);
        drive->Player = car;
        drive->GragLine = line;
        // Far above what most drags here reach; the test of the maximum lowers it.
        drive->MaxForcePower = 7000;
        for (int i = 0; i < 2; ++i) {
            drive->CARS.emplace_back(&Object("Body" + std::to_string(i), car));
            drive->CARS.back()->SetActive(false);
            drive->tyreparticle.emplace_back(&Effect("Tyre" + std::to_string(i)));
            drive->boostparticle.emplace_back(&Object("Flame" + std::to_string(i), car));
            drive->boostparticle.back()->SetActive(false);
        }
        drive->spaceparticle = &Effect("Space");
        drive->Explosion = &Effect("Explosion");

        Frame();  // every Begin: GameManager clears the run flags
        // Has to follow the frame above, which would clear the flag again.
        GameManager::checkstart = true;
    }

    void BuildAudio() {
        pb::SceneObject& o = Object("Audio");
        o.SetActive(false);  // the registry makes its players at Init
        audio = &Add<AudioManager>(o);
        for (const char* name : {"CarRun", "CarSlowDown", "CarSlowBack", "CarDrag", "Boost"}) {
            Sound s;
            s.SoundName = name;
            s.clip.name = name;
            s.loop = true;
            audio->sounds.push_back(s);
        }
        o.SetActive(true);
    }

    // Looping, so an effect that was started still plays when a test looks at it some frames
    // later.
    pb::ParticleEffect& Effect(const std::string& name) {
        auto& e = Add<pb::ParticleEffect>(Object(name, car));
        e.loop = true;
        return e;
    }

    // An entry without a player counts as silent, while a name missing from the list fails the
    // test.
    bool Playing(const std::string& name) const {
        for (const Sound& s : audio->sounds) {
            if (s.SoundName == name) {
                return s.source && s.source->isPlaying();
            }
        }
        ADD_FAILURE() << "no sound " << name;
        return false;
    }
    bool LightsOn() const { return gm->lights[0]->enabled() && gm->lights[1]->enabled(); }

    void Frame(double dt = kStep) { world.Frame(dt); }
    // Queues the touch and runs one frame. The touch is handled after that frame's physics, so
    // flags and forces show at once, but their effect on the car's motion comes with the next
    // frame.
    void Press(float x, float y, double dt = kStep) {
        world.input().Press({x, y});
        Frame(dt);
    }
    void Move(float x, float y, double dt = kStep) {
        world.input().Move({x, y});
        Frame(dt);
    }
    void Release(double dt = kStep) {
        world.input().Release();
        Frame(dt);
    }
    // Press, then a straight vertical drag in 10-pixel moves down to `toY`.
    void PullTo(float toY, float x = 500, float fromY = 800) {
        // The first move after a press is a push, so the force goes from 500 to 200, and each
        // later move adds 240. PullTo(780) ends at 440 and PullTo(760) at 200 + 3 x 240 = 920. The
        // finger stays down; the test releases it.
        Press(x, fromY);
        for (float y = fromY - 10; y >= toY; y -= 10) {
            Move(x, y);
        }
    }
    PerfectShot& AddPerfectShot() {
        // Registers the type on first use, since the fixture does not do so, and skips it if the
        // helper is called again in the same test.
        if (registry.Find(typeid(PerfectShot)) == nullptr) {
            registry.Register<PerfectShot>("PerfectShot");
        }
        pb::SceneObject& ring = Object("PerfectShot");
        auto& shot = Add<PerfectShot>(ring);
        shot.CircleParticle = &Object("Circle", &ring);
        return shot;
    }

    AudioManager* audio = nullptr;
    GameManager* gm = nullptr;
    UI_Handler* ui = nullptr;
    CameraFollow* follow = nullptr;
    pb::SceneObject* car = nullptr;
    pb::SceneObject* line = nullptr;
    pb::PhysicsBody* body = nullptr;
    PlayerCar* drive = nullptr;
};

// ---------------------------------------------------------------- start-up

TEST_F(DriveTest, BeginShowsTheSavedCarAndKeyCount) {
    EXPECT_EQ(PlayerCar::instance.get(), drive);
    EXPECT_EQ(drive->rb.get(), body);
    EXPECT_TRUE(drive->Pull);
    // With Item at 1 the second body is shown and the first stays hidden. Both were switched off
    // in the fixture, so the shown one is Begin's doing.
    EXPECT_FALSE(drive->CARS[0]->activeSelf());
    EXPECT_TRUE(drive->CARS[1]->activeSelf()) << "saved Item is 1";
    EXPECT_EQ(ui->keytext->text(), "4");
    EXPECT_EQ(PlayerCar::KeyCollect, 0);
}

// ---------------------------------------------------------------- press, drag, release

TEST_F(DriveTest, TapWithoutMovementLaunchesWithThePressForce) {
    // Mass 2 rather than 1, so the check on the final speed also proves that the force is divided
    // by the mass.
    body->mass = 2;
    body->velocity = {0, 0, 12};
    Press(500, 800);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->velocity, pb::Vec3{}) << "the press stops the car at once";
    EXPECT_TRUE(line->activeSelf());
    EXPECT_TRUE(LightsOn());
    EXPECT_TRUE(drive->tyreparticle[0]->isPlaying());
    EXPECT_FLOAT_EQ(drive->ForcePower, 500);

    Release();
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    // The force is queued by the release and has not moved anything yet; the extra frame at the
    // end applies it.
    EXPECT_EQ(body->pendingForce(), (pb::Vec3{0, 0, 500}));
    EXPECT_FALSE(line->activeSelf());
    EXPECT_FALSE(LightsOn());
    EXPECT_FALSE(drive->tyreparticle[1]->isPlaying());
    EXPECT_FLOAT_EQ(drive->ForcePower, 200) << "the launch reset";
    EXPECT_TRUE(drive->ForceBackward);
    EXPECT_FALSE(drive->Pull);

    Frame();
    // 500 x 0.02 / 2 = 5 units/s.
    EXPECT_FLOAT_EQ(body->velocity.z, 500 * kStepF / 2) << "force x step / mass";
}

TEST_F(DriveTest, LaunchPushesAlongTheCarsForwardAfterStraighteningIt) {
    // Turned a quarter, the car faces along x. A push worked out before the straightening would
    // show up in f.x instead of f.z.
    car->SetEulerAngles({0, 90, 0});
    Press(500, 800);
    Release();
    EXPECT_EQ(car->eulerAngles(), pb::Vec3{}) << "the release straightens the car";
    const pb::Vec3 f = body->pendingForce();
    EXPECT_NEAR(f.x, 0, 1e-3);
    EXPECT_NEAR(f.z, 500, 1e-3);
}

// One scripted drag. The force list needs one entry for each move, because the test reads both by
// the same index, and it must not be empty, because the launch is read from its last entry.
struct Gesture {
    const char* name;
    std::vector<pb::Vec2> moves;  // after a press at (500, 800)
    std::vector<float> force;     // ForcePower after each move
    bool cancelled;
};

// Lets the test framework print a case by its name instead of dumping its bytes. The other case
// types below have the same function for the same reason.
void PrintTo(const Gesture& c, std::ostream* os) { *os << c.name; }

class GestureTest : public DriveTest, public ::testing::WithParamInterface<Gesture> {};

// A downward move after the first adds 12000 x 0.02 = 240; the first one, and an upward one, take
// 15000 x 0.02 = 300. An upward move at 200 still takes its 300 and leaves -100, but one that
// finds the force at 80 or at -100 cancels the shot and leaves the number alone. Flat moves and
// those mostly sideways change nothing.
TEST_P(GestureTest, ForceAfterEachMoveAndWhatTheReleaseLaunches) {
    const Gesture& g = GetParam();
    Press(500, 800);
    for (std::size_t i = 0; i < g.moves.size(); ++i) {
        Move(g.moves[i].x, g.moves[i].y);
        EXPECT_NEAR(drive->ForcePower, g.force[i], 1e-2) << "after move " << i;
    }
    EXPECT_EQ(drive->movingBack, g.cancelled);
    Release();
    // A cancelled drag launches nothing whatever the force says: the up-after-down case ends at 80
    // and still queues 0.
    const float launched = g.cancelled ? 0 : g.force.back();
    EXPECT_NEAR(body->pendingForce().z, launched, 1e-2);
    EXPECT_EQ(body->isKinematic, g.cancelled) << "a cancelled shot leaves the car held";
    EXPECT_FALSE(drive->movingBack);
    EXPECT_EQ(drive->ForceBackward, !g.cancelled);
}

// Per frame of 0.02 s: a pull adds 240, a push takes 300.
INSTANTIATE_TEST_SUITE_P(
    Drags, GestureTest,
    ::testing::Values(
        Gesture{"FirstMoveDownPushesThenPulls",
                {{500, 790}, {500, 780}, {500, 770}},
                {200, 440, 680},
                false},
        Gesture{
            "SidewaysChangesNothing", {{600, 795}, {700, 790}, {800, 785}}, {500, 500, 500}, false},
        Gesture{"DiagonalCountsAsVertical", {{510, 790}, {520, 780}}, {200, 440}, false},
        Gesture{"FlatMovesChangeNothing", {{510, 800}, {520, 800}}, {500, 500}, false},
        Gesture{"UpAfterDownShrinksThenCancels",
                {{500, 790}, {500, 780}, {500, 770}, {500, 780}, {500, 790}, {500, 800}},
                {200, 440, 680, 380, 80, 80},
                true},
        Gesture{"StraightUpCancelsOnTheThirdMove",
                {{500, 810}, {500, 820}, {500, 830}},
                {200, -100, -100},
                true}),
    pb::test::CaseName());

TEST_F(DriveTest, PullMovesPlayerFromTheCarsPositionTowardsTheEndOfThePull) {
    // A carrier that is not the car: the pull reads the car, writes the carrier.
    pb::SceneObject& carrier = Object("Carrier");
    // Placed away from the car on purpose. Had the pull started from the carrier's own z of 50,
    // the result would lie near 50 and not at 99.8.
    carrier.SetPosition({0, 0, 50});
    drive->Player = &carrier;
    PullTo(780);  // one push, one pull
    EXPECT_NEAR(carrier.position().z, 100 - 10 * kStepF, 1e-4)
        << "from the car (z 100) towards z 42, at most 10 x dt";

    drive->Player = car;
    // The 79 pull moves of up to 0.2 units could cover 15.8. Ending at 92 shows that the limit of
    // 8 is counted from where the pull began and not from the position in each frame.
    PullTo(0);
    EXPECT_NEAR(car->position().z, 92, 1e-4) << "never further than 8 units back";
}

TEST_F(DriveTest, LongPullEndsAboveMaxByLessThanOneIncrement) {
    // Lowered so that a few moves reach it, and chosen to fall between two pulls.
    drive->MaxForcePower = 1000;
    // Frames of 0.05 s: the pull is paced by the frame time, not the physics step.
    Press(500, 800, 0.05);
    // Forty moves, of which the first four change the force: 500 - 750 = -250, then 350, 950 and
    // 1550. At 950 the force is still under 1000, so one more full increment goes in; at 1550 the
    // later moves add nothing. The maximum is therefore a test before adding and not a cap on the
    // result.
    for (float y = 790; y >= 400; y -= 10) {
        Move(500, y, 0.05);
    }
    const float increment = 12000 * 0.05f;
    EXPECT_GT(drive->ForcePower, 1000);
    EXPECT_LT(drive->ForcePower, 1000 + increment);
    EXPECT_NEAR(drive->ForcePower, 500 - 15000 * 0.05f + 3 * increment, 1e-2)
        << "push to -250, then three pulls before the test fails";
    EXPECT_TRUE(Playing("CarDrag"));
    Release();
    EXPECT_NEAR(body->pendingForce().z, 1550, 1e-2);
    EXPECT_FALSE(Playing("CarDrag"));
}

// The drag sound belongs to moves that pull. A move with no vertical part ends it even though the
// finger is still down.
TEST_F(DriveTest, FlatMoveStopsTheDragSound) {
    PullTo(780);
    ASSERT_TRUE(Playing("CarDrag"));
    Move(520, 780);
    EXPECT_FALSE(Playing("CarDrag"));
}

TEST_F(DriveTest, CancelHidesThePerfectShotCircleAndClearsTheBoost) {
    PerfectShot& shot = AddPerfectShot();
    // Set so that the test can see the cancel clear it. A boost left over would send the car into
    // the air at the release.
    drive->Boost_Active = true;
    drive->hurdleCrack = true;
    Press(500, 800);
    // Two upward moves take the force from 500 to 200 and then to -100 without cancelling; the
    // third, below, cancels.
    for (float y : {810.0f, 820.0f}) {
        Move(500, y);
    }
    EXPECT_TRUE(shot.CircleParticle->activeSelf()) << "not cancelled yet";
    Move(500, 830);
    EXPECT_FALSE(shot.CircleParticle->activeSelf());
    EXPECT_TRUE(drive->movingBack);
    EXPECT_FALSE(drive->Pull);
    EXPECT_FALSE(drive->Boost_Active);
    EXPECT_FALSE(drive->ForceBackward);
    Release();
    EXPECT_EQ(body->pendingForce(), pb::Vec3{});
    EXPECT_FALSE(drive->InAir) << "no boost after a cancel";
}

TEST_F(DriveTest, AfterARollBackAPullCountsFrom50Pixels) {
    Press(500, 800);
    Release();
    // 500 x 0.02 = 10 units/s, well under 28, so the following step already starts the roll-back.
    Frame();  // the launch step: off at 10 units/s
    Frame();  // slower than 28, so it rolls back
    ASSERT_TRUE(drive->movingBack);

    Press(500, 800);
    EXPECT_FALSE(drive->ForceBackward) << "a press during the roll-back ends it";
    Move(500, 790);  // re-anchors at 790 and pushes to 200
    const pb::Vec3 held = car->position();
    // Read after the re-anchoring move, so that the growth counted below comes from the five moves
    // alone.
    const float lineBefore = Scaling::instance->currScale;
    // The last of these, 741, is 49 pixels below the anchor at 790 and must still do nothing to
    // the car; 740 makes the 50.
    for (float y : {780.0f, 770.0f, 760.0f, 750.0f, 741.0f}) {
        Move(500, y);
        EXPECT_NEAR(drive->ForcePower, 200, 1e-2) << "at y " << y;
        EXPECT_TRUE(drive->movingBack);
        EXPECT_FALSE(drive->Pull);
        EXPECT_EQ(car->position(), held);
    }
    EXPECT_FLOAT_EQ(Scaling::instance->currScale, lineBefore + 5) << "only the line grows";
    Move(500, 740);  // 50 pixels below the anchor
    EXPECT_FALSE(drive->movingBack);
    EXPECT_TRUE(drive->Pull);
    // The first real pull adds its 240 to the 200 left by the re-anchoring move.
    EXPECT_NEAR(drive->ForcePower, 440, 1e-2);
    EXPECT_LT(car->position().z, held.z);
}

TEST_F(DriveTest, ReleaseAfterAShortPullPastARollBackLaunchesNothing) {
    Press(500, 800);
    Release();
    Frame();
    Frame();
    ASSERT_TRUE(drive->movingBack);
    // The first move anchors the pull at 790, so ending at 760 makes 30 pixels, short of the 50
    // needed. movingBack is therefore still set at the release, which is why nothing is launched.
    PullTo(760);
    Release();
    EXPECT_EQ(body->pendingForce(), pb::Vec3{});
    EXPECT_FALSE(drive->movingBack);
    EXPECT_FALSE(drive->ForceBackward);
}

// The three run flags as a test sets them, after the fixture has already made the run live.
struct RunState {
    const char* name;
    bool start, over, complete;
};

void PrintTo(const RunState& c, std::ostream* os) { *os << c.name; }

class NotLiveTest : public DriveTest, public ::testing::WithParamInterface<RunState> {};

TEST_P(NotLiveTest, PressHoldsTheCarAndReleaseLaunchesNothing) {
    GameManager::checkstart = GetParam().start;
    GameManager::checkOver = GetParam().over;
    GameManager::checkComplete = GetParam().complete;
    // A moving car, so that the press has something to stop although the run is not live.
    body->velocity = {0, 0, 40};
    Press(500, 800);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(body->velocity, pb::Vec3{});
    EXPECT_TRUE(line->activeSelf());
    EXPECT_TRUE(LightsOn());
    const pb::Vec3 held = car->position();
    // Twenty downward moves, which would add thousands to the force in a live run. Nothing may
    // change here, not even by the push of the first move.
    for (float y = 790; y >= 600; y -= 10) {
        Move(500, y);
    }
    EXPECT_FLOAT_EQ(drive->ForcePower, 500) << "moves change nothing";
    Release();
    EXPECT_FALSE(line->activeSelf());
    EXPECT_FALSE(LightsOn());
    EXPECT_EQ(body->pendingForce(), pb::Vec3{});
    EXPECT_TRUE(body->isKinematic);
    // One more step, in which a queued force or a roll-back would move the car.
    Frame();
    EXPECT_EQ(car->position(), held);
}

// In the last two cases checkstart is still true, so a check of that flag alone would let a launch
// through; the end flags have to count as well.
INSTANTIATE_TEST_SUITE_P(RunStates, NotLiveTest,
                         ::testing::Values(RunState{"BeforePlay", false, false, false},
                                           RunState{"AfterAFail", true, true, false},
                                           RunState{"AfterTheFinish", true, false, true}),
                         pb::test::CaseName());

// ---------------------------------------------------------------- boost

TEST_F(DriveTest, BoostLaunchAddsExactly13000AndTouchesWaitForTheLanding) {
    drive->Boost_Active = true;
    drive->first = true;
    // Pulls to 920 so that the two forces can be told apart: the launch must be 13000 by itself
    // and not 13920.
    PullTo(760);  // Pull is set; the pulled force is 920
    Release();
    EXPECT_EQ(body->pendingForce(), (pb::Vec3{0, 0, 13000}));
    EXPECT_TRUE(drive->InAir);
    EXPECT_FALSE(drive->first);
    EXPECT_FALSE(drive->Boost_Active);
    EXPECT_FALSE(drive->Pull);
    EXPECT_TRUE(drive->ForceBackward);
    EXPECT_FLOAT_EQ(drive->ForcePower, 200);
    EXPECT_TRUE(drive->spaceparticle->isPlaying());
    EXPECT_TRUE(drive->boostparticle[0]->activeSelf());
    EXPECT_TRUE(drive->boostparticle[1]->activeSelf());
    EXPECT_TRUE(Playing("Boost"));
    EXPECT_TRUE(ui->tutorialstoptext->activeSelf()) << "prompts are hidden only in the tutorial";

    // Applies the queued force, so the car really flies when the next press comes.
    Frame();
    const pb::Vec3 flying = body->velocity;
    Press(500, 800);
    EXPECT_TRUE(LightsOn()) << "the lights still answer a press in the air";
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(line->activeSelf());
    // With y locked and no drag, a frame leaves the velocity as it was. An exact match therefore
    // means that the press did not stop the car.
    EXPECT_EQ(body->velocity, flying);
    Move(500, 700);
    EXPECT_FLOAT_EQ(drive->ForcePower, 200);
    Release();
    EXPECT_TRUE(LightsOn()) << "a release in the air leaves the lights";
    EXPECT_EQ(body->pendingForce(), pb::Vec3{});

    // Clearing this flag alone is enough for the next press to hold the car again.
    drive->InAir = false;  // a "CanTouch" landing
    Press(500, 800);
    EXPECT_TRUE(body->isKinematic);
}

TEST_F(DriveTest, BoostWithoutFirstFliesWithoutForce) {
    drive->Boost_Active = true;
    // Without this flag the boost still puts the car in the air, but no force is added and the
    // hold from the press is not lifted.
    drive->first = false;
    Press(500, 800);
    Release();
    EXPECT_EQ(body->pendingForce(), pb::Vec3{});
    EXPECT_TRUE(drive->InAir);
    EXPECT_TRUE(body->isKinematic) << "only a first boost releases the body";
}

TEST_F(DriveTest, TutorialBoostHidesItsPrompts) {
    store.SetInt(keys::Tutorial, 0);
    drive->Boost_Active = true;
    drive->first = true;
    Press(500, 800);
    // The first move after a press pushes even though it goes down, so the prompt stays until the
    // second move.
    Move(500, 790);
    EXPECT_TRUE(ui->tutorialstoptext->activeSelf()) << "a push step keeps it";
    Move(500, 780);
    EXPECT_FALSE(ui->tutorialstoptext->activeSelf()) << "a pull step hides it";
    // The pull has already hidden it. It is shown again so that the check after the release tests
    // the release by itself.
    ui->tutorialstoptext->SetActive(true);
    Release();
    EXPECT_FALSE(ui->tutorialstoptext->activeSelf());
    EXPECT_FALSE(ui->perfecttext->activeSelf());
}

// ---------------------------------------------------------------- roll-back and engine sounds

struct RollBackCase {
    // The speed and the run state going in, and whether the car should roll back.
    const char* name;
    float speed;
    bool live;
    bool rolls;
};

void PrintTo(const RollBackCase& c, std::ostream* os) { *os << c.name; }

class RollBackTest : public DriveTest, public ::testing::WithParamInterface<RollBackCase> {};

// The roll-back moves the car itself: 20 x 0.02 = 0.4 units back per step, so five steps take it
// from z 100 to 98. The body is kinematic, which keeps the set speed from moving the car and
// mixing with that distance.
TEST_P(RollBackTest, RollsBackAt20UnitsPerSecondOnlyBelow28WhileLive) {
    const RollBackCase& c = GetParam();
    GameManager::checkstart = c.live;
    drive->ForceBackward = true;
    body->isKinematic = true;  // the speed stays what the case sets
    body->velocity = {0, 0, c.speed};
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    const float moved = c.rolls ? -20 * kStepF * 5 : 0;
    EXPECT_NEAR(car->position().z, kStart.z + moved, 1e-4);
    EXPECT_EQ(drive->movingBack, c.rolls);
    EXPECT_EQ(Playing("CarSlowBack"), c.rolls);
}

// The limit is strict: 27.9 rolls and 28 does not. The speed is compared with its sign, so -50
// counts as slow although the car moves fast backwards.
INSTANTIATE_TEST_SUITE_P(Speeds, RollBackTest,
                         ::testing::Values(RollBackCase{"Stopped", 0, true, true},
                                           RollBackCase{"JustBelow28", 27.9f, true, true},
                                           RollBackCase{"At28", 28, true, false},
                                           RollBackCase{"BackwardsFast", -50, true, true},
                                           RollBackCase{"NotLive", 0, false, false}),
                         pb::test::CaseName());

// The launch force and whether the speed it gives is low enough for a roll-back in the second
// step.
struct LaunchStepCase {
    const char* name;
    float force;
    bool rollsAfterLaunch;  // by the end of the step after the launch step
};

void PrintTo(const LaunchStepCase& c, std::ostream* os) { *os << c.name; }

class LaunchStepTest : public DriveTest, public ::testing::WithParamInterface<LaunchStepCase> {};

// The release happens after the frame's physics; the force acts in the next
// step, so that step must not take the standing car for a slow one.
TEST_P(LaunchStepTest, TheStepThatAppliesTheLaunchForceNeverRollsBack) {
    const LaunchStepCase& c = GetParam();
    Press(500, 800);
    // Set between press and release, so that the exact force is launched without having to find a
    // drag that adds up to it.
    drive->ForcePower = c.force;
    Release();
    // Makes sure a launch is really waiting; without it the first step would prove nothing.
    ASSERT_NE(body->pendingForce(), pb::Vec3{});
    const float z = car->position().z;
    Frame();
    EXPECT_FALSE(drive->movingBack) << "the launch step";
    EXPECT_FALSE(Playing("CarSlowBack"));
    // Also shows that the force acted in this very step, the one that must not roll the car back.
    EXPECT_FLOAT_EQ(body->velocity.z, c.force * kStepF);
    EXPECT_GT(car->position().z, z) << "forward, not rolled back";
    Frame();
    EXPECT_EQ(drive->movingBack, c.rollsAfterLaunch);
    EXPECT_EQ(Playing("CarSlowBack"), c.rollsAfterLaunch);
    EXPECT_TRUE(drive->ForceBackward);
}

// With mass 1 the three forces give 10, 27.9 and 161 units/s. The first two fall under 28 and roll
// back one step later; the last stays above it.
INSTANTIATE_TEST_SUITE_P(Forces, LaunchStepTest,
                         ::testing::Values(LaunchStepCase{"Tap", 500, true},
                                           LaunchStepCase{"JustUnder28", 1395, true},
                                           LaunchStepCase{"FullPull", 8050, false}),
                         pb::test::CaseName());

TEST_F(DriveTest, PressWhileFastHoldsTheCarButItRollsBackAndTheReleaseLaunchesNothing) {
    body->velocity = {0, 0, 60};
    // The roll-back needs this flag. It is set by hand because this test sets the speed directly
    // and makes no launch.
    drive->ForceBackward = true;  // launched earlier
    Press(500, 800);
    EXPECT_EQ(body->velocity, pb::Vec3{});
    EXPECT_TRUE(drive->ForceBackward) << "not rolling back at the press, so it stays";
    const float z = car->position().z;
    // The held car has speed 0, which is under 28, and the flag is still set, so it rolls 0.4
    // units in each of the two steps.
    Frame();
    Frame();
    EXPECT_NEAR(car->position().z, z - 2 * 20 * kStepF, 1e-4) << "rolls back while held";
    EXPECT_TRUE(drive->movingBack);
    // movingBack is set by now, so the release counts as a cancelled shot: no force is queued and
    // the flag that drives the roll-back is cleared.
    Release();
    EXPECT_EQ(body->pendingForce(), pb::Vec3{});
    EXPECT_FALSE(drive->ForceBackward);
    const float stopped = car->position().z;
    // A further step shows that the roll-back has ended and not merely paused.
    Frame();
    EXPECT_FLOAT_EQ(car->position().z, stopped);
}

// The speed and launch flag, then the state of the two engine sounds before and after one step.
struct SoundCase {
    const char* name;
    float speed;
    bool forceBackward;
    bool runBefore, slowBefore;
    bool runAfter, slowAfter;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class EngineSoundTest : public DriveTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(EngineSoundTest, SpeedBands) {
    const SoundCase& c = GetParam();
    drive->ForceBackward = c.forceBackward;
    // Kinematic, so the body keeps exactly the speed of the case while the step runs; the edge
    // cases depend on that.
    body->isKinematic = true;
    body->velocity = {0, 0, c.speed};
    if (c.runBefore) {
        audio->play("CarRun");
    }
    if (c.slowBefore) {
        audio->play("CarSlowDown");
    }
    Frame();
    EXPECT_EQ(Playing("CarRun"), c.runAfter);
    EXPECT_EQ(Playing("CarSlowDown"), c.slowAfter);
}

// The limits themselves belong to neither side: 71, 70 and 30 leave the sounds alone, while 71.5,
// 69.9 and 29.9 do not. Under 30 both sounds stop only if the car has not been launched. Where a
// rule should act, the sounds start out the other way round; where none should, both start
// playing, so an unwanted stop would show.
INSTANTIATE_TEST_SUITE_P(
    Bands, EngineSoundTest,
    ::testing::Values(SoundCase{"Above71PlaysRun", 71.5f, true, false, true, true, false},
                      SoundCase{"At71NeitherRule", 71, true, true, true, true, true},
                      SoundCase{"At70NeitherRule", 70, true, true, true, true, true},
                      SoundCase{"Below70PlaysSlowDown", 69.9f, true, true, false, false, true},
                      SoundCase{"At35NeitherRule", 35, false, true, true, true, true},
                      SoundCase{"At30NeitherRule", 30, false, true, true, true, true},
                      SoundCase{"Below30StopsBoth", 29.9f, false, true, true, false, false},
                      SoundCase{"Below30LaunchedKeepsThem", 29.9f, true, true, true, true, true}),
    pb::test::CaseName());

// ---------------------------------------------------------------- red zone

TEST_F(DriveTest, PressInARedZoneFailsTheRun) {
    drive->OnRedArea = true;
    // The speed is 30, so the zero expected below must come from the press.
    body->velocity = {0, 0, 30};
    audio->play("CarRun");
    Press(500, 800);
    EXPECT_FALSE(follow->enabled()) << "the camera freezes";
    // The fixture locked x and y and all rotation. After the fail only y is held, so the wreck can
    // slide and turn.
    EXPECT_EQ(body->lockPosition, (pb::AxisLocks{false, true, false}));
    EXPECT_EQ(body->lockRotation, pb::AxisLocks{});
    EXPECT_TRUE(GameManager::checkOver);
    EXPECT_EQ(body->velocity, pb::Vec3{});
    EXPECT_TRUE(ui->failPanel->activeSelf());
    EXPECT_FALSE(ui->gamePanel->activeSelf());
    EXPECT_FALSE(Playing("CarRun"));
    EXPECT_TRUE(drive->Explosion->isPlaying());
    EXPECT_TRUE(line->activeSelf()) << "the press still runs in full";
    EXPECT_TRUE(car->activeSelf()) << "taken out of play one frame later";

    // Taking the car out is put off by a frame, so this step is needed before the object is seen
    // to be inactive.
    Frame();
    EXPECT_FALSE(car->activeSelf());
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
}

// A run that has already ended must not swap its panels again, so both keep the state the fixture
// gave them. The car is still taken out a frame later, as in the test above.
TEST_F(DriveTest, RedZonePressAfterAFailLeavesThePanels) {
    GameManager::checkOver = true;
    drive->OnRedArea = true;
    body->velocity = {0, 0, 30};
    Press(500, 800);
    EXPECT_FALSE(ui->failPanel->activeSelf());
    EXPECT_TRUE(ui->gamePanel->activeSelf());
    Frame();
    EXPECT_FALSE(car->activeSelf());
}

}  // namespace
}  // namespace pullback
