// The order of hooks: a scene's start, activation, and the phases of a frame.

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsBody.h"
#include "support/CaseName.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;

// Each test builds a small world, steps it with Frames and compares the journal written by the
// hooks, picked out by frame number, with an exact list. Hooks that run before the first step are
// journalled under frame 0. Within a frame the expected order is pending Begins, physics steps,
// queued input, ticks, sequences, repeated calls, then the Deactivates of destroyed objects. The
// parameterized fixture at the end feeds in uneven frame times instead and counts the physics
// steps that each one runs.
class FrameOrder : public EngineFixture {};

// The wait comes before the note, so a sequence started ahead of frame 1 writes its first line in
// frame 1, then one line a frame.
Sequence EveryFrame(Probe* p) {
    for (;;) {
        co_await NextFrame{};
        p->Note("Seq");
    }
}

TEST_F(FrameOrder, SceneStartRunsEveryInitAndActivateBeforeAnyBegin) {
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0)) << logLines.front();
    // Inactive C (and C1 under it) and D wait for their first activation;
    // E's disabled probe gets Init but no Activate.
    EXPECT_THAT(FrameLines(0), ElementsAre("Init A", "Activate A", "Init B", "Activate B", "Init E",
                                           "Activate E", "Init E"));
    // E has two probes but one Begin and one Tick, since the disabled one gets neither. No
    // PhysicsTick appears because 1/60 s is still less than the 0.02 s step.
    Frames(1);
    EXPECT_THAT(FrameLines(1),
                ElementsAre("Begin A", "Begin B", "Begin E", "Tick A", "Tick B", "Tick E"))
        << "every Begin comes first in the first frame, in creation order";
    Frames(3);
    EXPECT_EQ(Only("Begin").size(), 3u) << "Begin runs once";
}

TEST_F(FrameOrder, InitFindsObjectsFurtherDownTheScene) {
    auto dir = WriteFiles({{"find.scene.json", R"({"name": "Find", "objects": [
        {"name": "First", "components": [{"type": "Probe", "label": "find:Last"}]},
        {"name": "Parent", "components": [{"type": "Probe", "label": "find:Kid"}],
         "children": [{"name": "Kid"}]},
        {"name": "Hidden", "active": false},
        {"name": "Last", "components": [{"type": "Probe", "label": "find:Hidden"}]}]})"}});
    ASSERT_TRUE(world->LoadSceneFile(dir + "/find.scene.json", 3));
    // The label makes a probe's Init look up a name and keep the result. Last comes after First in
    // the file, so the whole scene has to exist before the first Init runs.
    EXPECT_EQ(world->Find("First")->Get<Probe>()->foundAtInit.get(), world->Find("Last"));
    EXPECT_EQ(world->Find("Parent")->Get<Probe>()->foundAtInit.get(), world->Find("Kid"));
    EXPECT_FALSE(world->Find("Last")->Get<Probe>()->foundAtInit) << "inactive stays unfound";
}

TEST_F(FrameOrder, InactiveObjectGetsInitAtFirstActivationAndActivateEachTime) {
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    Frames(1);
    journal.clear();

    SceneObject* d = world->FindPath("D");
    ASSERT_NE(d, nullptr);
    // The hooks of an activation run inside SetActive itself, with no frame stepped, so they are
    // journalled under the current frame, 1.
    d->SetActive(true);
    EXPECT_THAT(FrameLines(1), ElementsAre("Init D")) << "a disabled behaviour still gets Init";
    d->Get<Probe>()->SetEnabled(true);
    EXPECT_THAT(FrameLines(1), ElementsAre("Init D", "Activate D"));

    SceneObject* c = world->FindPath("B/C");
    ASSERT_NE(c, nullptr);
    journal.clear();
    c->SetActive(true);  // a child that the scene started inactive
    EXPECT_THAT(FrameLines(1), ElementsAre("Init C", "Activate C", "Init C1", "Activate C1"));
    Frames(1);
    // All three were activated after frame 1 had finished its Begins, so their Begin falls in
    // frame 2.
    EXPECT_EQ(CountOf("Begin", "C"), 1);
    EXPECT_EQ(CountOf("Begin", "C1"), 1);
    EXPECT_EQ(CountOf("Begin", "D"), 1);

    journal.clear();
    c->SetActive(false);
    c->SetActive(true);
    world->FindPath("B")->SetActive(false);
    EXPECT_THAT(FrameLines(2),
                ElementsAre("Deactivate C", "Deactivate C1", "Activate C", "Activate C1",
                            "Deactivate B", "Deactivate C", "Deactivate C1"));
    world->FindPath("B")->SetActive(true);
    Frames(2);
    EXPECT_EQ(Only("Init").size(), 0u) << "Init runs once per behaviour";
    EXPECT_EQ(Only("Begin").size(), 0u) << "Begin runs once per behaviour";
}

TEST_F(FrameOrder, ActivationThatSwitchesItsObjectOffKeepsHooksPaired) {
    SceneObject& o = Object("Car");
    o.SetActive(false);
    Probe& first = AddProbe(o);
    AddProbe(o);
    // This runs nested inside the pass that SetActive(true) started. The pass has to notice that
    // the object is off again, or it would activate the second probe on an inactive object.
    first.onActivate = [](Probe& p) { p.object().SetActive(false); };
    o.SetActive(true);
    // The pass stopped before the second probe: it was never activated, so it
    // must not be deactivated, and its Init waits for the next activation.
    EXPECT_THAT(FrameLines(0), ElementsAre("Init Car", "Activate Car", "Deactivate Car"));
    EXPECT_FALSE(o.activeInHierarchy());
    first.onActivate = nullptr;
    journal.clear();
    o.SetActive(true);
    // The first probe has had its Init and gets Activate alone; the second gets the Init it
    // missed.
    EXPECT_THAT(FrameLines(0), ElementsAre("Activate Car", "Init Car", "Activate Car"));
}

TEST_F(FrameOrder, CreatedObjectBeginsNextFrameBeforeItsFirstTick) {
    Probe& spawner = ProbeObject("Spawner");
    bool fromPhysics = false;
    auto spawn = [this](const std::string& name) { ProbeObject(name); };
    // The flag limits this to one object. The first step falls in frame 2, since frame 1 brings
    // only 1/60 s of the 0.02 s needed.
    spawner.onPhysicsTick = [&](Probe&) {
        if (!fromPhysics) {
            fromPhysics = true;
            spawn("FromPhysics");
        }
    };
    spawner.onTick = [&](Probe&) {
        if (world->frame() == 2) {
            spawn("FromTick");
        }
    };
    spawner.onTapped = [&](Probe&) { spawn("FromInput"); };
    world->input().TapObject(spawner.object());
    Frames(1);
    EXPECT_THAT(FrameLines(1), ElementsAre("Begin Spawner", "Tapped Spawner", "Init FromInput",
                                           "Activate FromInput", "Tick Spawner"))
        << "an object made during the frame waits for the next frame's Begin";
    Frames(1);
    // FromInput, made in frame 1, takes full part here. FromPhysics exists before this frame's
    // ticks but has had no Begin, so its first Tick waits for frame 3.
    EXPECT_THAT(FrameLines(2),
                ElementsAre("Begin FromInput", "PhysicsTick Spawner", "Init FromPhysics",
                            "Activate FromPhysics", "PhysicsTick FromInput", "Tick Spawner",
                            "Init FromTick", "Activate FromTick", "Tick FromInput"));
    Frames(1);
    EXPECT_THAT(
        FrameLines(3),
        ElementsAre("Begin FromPhysics", "Begin FromTick", "PhysicsTick Spawner",
                    "PhysicsTick FromInput", "PhysicsTick FromPhysics", "PhysicsTick FromTick",
                    "Tick Spawner", "Tick FromInput", "Tick FromPhysics", "Tick FromTick"));
}

// A kind with no Tick or PhysicsTick of its own, and one with a base's.
class Quiet : public Behaviour {
  public:
    // Quiet is not a Probe, so it writes its own journal entry, in the form that Only and
    // FrameLines read.
    void Begin() override {
        Probe::journal->push_back({world().frame(), "Begin", object().name()});
    }
};
class HeirOfProbe : public Probe {};

TEST_F(FrameOrder, TicksComeFromAKindsOwnHooksOrItsBasesInCreationOrder) {
    const TypeInfo& quiet = registry.Register<Quiet>("Quiet");
    const TypeInfo& heir = registry.Register<HeirOfProbe>("HeirOfProbe");
    EXPECT_FALSE(quiet.ticks || quiet.physicsTicks) << "Behaviour's empty hooks are not called";
    EXPECT_TRUE(heir.ticks && heir.physicsTicks) << "Probe's hooks are the heir's";
    ProbeObject("A");
    world->AddComponent<Quiet>(Object("Q"));
    world->AddComponent<HeirOfProbe>(Object("H"));
    ProbeObject("B");
    Frames(2);
    // Frame 2 is the first with a physics step. H stands between A and B although its type
    // differs, so ticks are not grouped by type.
    EXPECT_THAT(FrameLines(2), ElementsAre("PhysicsTick A", "PhysicsTick H", "PhysicsTick B",
                                           "Tick A", "Tick H", "Tick B"));
    EXPECT_THAT(Only("Begin").size(), 4u);
}

// Physics steps due at 60 Hz with the default 0.02 s step: 5 steps every 6 frames.
int StepsDue(int frame) { return 5 * frame / 6 - 5 * (frame - 1) / 6; }

TEST_F(FrameOrder, PhasesRunInOrderWithPhysicsStepsDueOnTheRightFrames) {
    SceneObject& a = Object("A");
    auto& body = world->AddComponent<PhysicsBody>(a);
    // Without gravity and at a speed of 1, x equals the simulated time, so a position tells how
    // many steps have run.
    body.useGravity = false;
    body.velocity = {1, 0, 0};
    Probe& probe = AddProbe(a);
    Probe& doomed = ProbeObject("Doomed");
    std::vector<float> xAtPhysicsTick, xAtTick;
    std::vector<double> dtAtPhysicsTick, dtAtTick;
    probe.onPhysicsTick = [&](Probe& p) {
        xAtPhysicsTick.push_back(p.object().position().x);
        dtAtPhysicsTick.push_back(p.world().deltaTime());
    };
    probe.onTick = [&](Probe& p) {
        xAtTick.push_back(p.object().position().x);
        dtAtTick.push_back(p.world().deltaTime());
        // A ticks before Doomed, so in frame 3 Doomed is already marked when its turn comes. It
        // must still tick, and goes at the end of that frame.
        if (p.world().frame() == 3) {
            p.world().Destroy(doomed.object());
        }
    };
    probe.StartSequence(EveryFrame(&probe));
    probe.Repeat("Ping", 0, 1.0 / 60.0);

    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 5) {
            world->input().TapObject(a);
        }
        Frames(1);
        std::vector<std::string> want;
        if (frame == 1) {
            want = {"Begin A", "Begin Doomed"};
        }
        // StepsDue divides whole numbers, so no rounding of time enters the expectation: frame 1
        // gives 0 - 0 = 0, frame 2 gives 10/6 - 5/6 = 1 - 0 = 1, and frame 7 gives 35/6 - 30/6 = 5
        // - 5 = 0.
        for (int s = 0; s < StepsDue(frame); ++s) {
            want.push_back("PhysicsTick A");
            if (frame <= 3) {
                want.push_back("PhysicsTick Doomed");
            }
        }
        if (frame == 5) {
            want.push_back("Tapped A");
        }
        want.push_back("Tick A");
        if (frame <= 3) {
            want.push_back("Tick Doomed");
        }
        want.push_back("Seq A");
        want.push_back("Ping A");
        if (frame == 3) {
            want.push_back("Deactivate Doomed");
        }
        EXPECT_EQ(FrameLines(static_cast<std::uint64_t>(frame)), want) << "frame " << frame;
    }
    ASSERT_EQ(xAtPhysicsTick.size(), 10u) << "12 frames at 60 Hz hold 10 steps of 0.02 s";
    for (std::size_t i = 0; i < xAtPhysicsTick.size(); ++i) {
        // Step i sees the movement of the i steps before it: x is 0 at the first and 0.18 at the
        // tenth.
        EXPECT_NEAR(xAtPhysicsTick[i], 0.02f * static_cast<float>(i), 1e-5f)
            << "PhysicsTick " << i << " runs before the simulation of its step";
        EXPECT_DOUBLE_EQ(dtAtPhysicsTick[i], 0.02);
    }
    EXPECT_NEAR(xAtTick.back(), 0.2f, 1e-5f);
    // The value of deltaTime depends on the phase: the fixed step inside PhysicsTick, the length
    // of the frame inside Tick.
    EXPECT_DOUBLE_EQ(dtAtTick.back(), 1.0 / 60.0);
}

TEST_F(FrameOrder, SceneFixedStepSetsWhenStepsAreDue) {
    auto dir = WriteFiles({{"step.scene.json",
                            R"({"name": "Step", "settings": {"fixedStep": 0.01},
                                "objects": [{"name": "A", "components": [{"type": "Probe"}]}]})"}});
    ASSERT_TRUE(world->LoadSceneFile(dir + "/step.scene.json", 3));
    EXPECT_DOUBLE_EQ(world->fixedStep(), 0.01);
    Frames(60);
    EXPECT_EQ(CountOf("PhysicsTick", "A"), 100);
    world->SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(CountOf("PhysicsTick", "A"), 100) << "paused time runs no physics";
    EXPECT_EQ(CountOf("Tick", "A"), 70) << "paused time still ticks";
}

TEST_F(FrameOrder, LoadingNowInsideAFrameIsRefused) {
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    Probe* a = world->Find("A")->Get<Probe>();
    // Starts as true, so that false afterwards shows that the hook ran and was refused.
    bool loaded = true;
    a->onTick = [&](Probe& p) {
        loaded = p.world().LoadSceneNow(4);
        p.onTick = nullptr;
    };
    Frames(2);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(world->sceneIndex(), 0);
    ASSERT_FALSE(logLines.empty());
    EXPECT_THAT(logLines.back(), ::testing::HasSubstr("goes through LoadScene"));
    // A load asked for by a hook of the scene start is refused the same way.
    Probe& starter = ProbeObject("Starter");
    // Starter belongs to the scene being replaced, so the load below deactivates it and runs this
    // hook in the middle of that load, which must still succeed.
    starter.onDeactivate = [&](Probe& p) { loaded = p.world().LoadSceneNow(4); };
    loaded = true;
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    EXPECT_FALSE(loaded);
    EXPECT_NE(world->Find("A"), nullptr);
}

TEST_F(FrameOrder, InputQueuedDuringInputWaitsForTheNextFrame) {
    Probe& target = ProbeObject("Target");
    std::vector<std::uint64_t> ran;
    target.onTapped = [&](Probe& p) {
        ran.push_back(world->frame());
        // The first tap leaves a size of 1 and queues one more; the second sees 2 and stops, so
        // frame 3 has no tap.
        if (ran.size() == 1) {
            world->input().TapObject(p.object());
        }
    };
    world->input().TapObject(target.object());
    Frames(3);
    EXPECT_THAT(ran, ElementsAre(1u, 2u));
    EXPECT_THAT(FrameLines(2), ElementsAre("PhysicsTick Target", "Tapped Target", "Tick Target"))
        << "between the physics steps and the ticks";
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// A stalled frame runs at most ten physics steps and drops the rest of its
// backlog, so one long gap cannot make every later frame pay for it.
struct CatchUpCase {
    const char* label;
    std::vector<double> frames;  // frame times, after a first frame of 0
    std::vector<int> steps;      // physics steps each of them runs
};

// GoogleTest finds this function by argument-dependent lookup and prints the label for a parameter
// instead of its raw bytes.
void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.label; }

class PhysicsCatchUp : public EngineFixture, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(PhysicsCatchUp, RunsAtMostTenStepsAFrameAndDropsTheBacklog) {
    const CatchUpCase& c = GetParam();
    ASSERT_DOUBLE_EQ(world->fixedStep(), 0.02);
    world->AddComponent<Probe>(world->CreateObject("Body"));
    world->Frame(0);  // Begin
    ASSERT_EQ(c.frames.size(), c.steps.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        journal.clear();
        world->Frame(c.frames[i]);
        EXPECT_EQ(Only("PhysicsTick").size(), static_cast<std::size_t>(c.steps[i]))
            << "frame " << i << " of " << c.frames[i] << " s";
    }
}

// With a step of 0.02 s, 1.0 s holds 50 steps: 10 run, 40 are dropped, and the next 0.02 s runs 1.
// After 0.21 s the spare 0.01 s is dropped as well, so another 0.01 s runs none. After 0.19 s nine
// steps run and 0.01 s is kept, which the next 0.01 s fills up to one step.
INSTANTIATE_TEST_SUITE_P(
    Frames, PhysicsCatchUp,
    ::testing::Values(CatchUpCase{"LongStall", {1.0, 0.02}, {10, 1}},
                      CatchUpCase{"ExactlyTenDue", {0.2, 0.02}, {10, 1}},
                      CatchUpCase{"PastTenDropsTheRemainder", {0.21, 0.01}, {10, 0}},
                      CatchUpCase{"UnderTenKeepsTheRemainder", {0.19, 0.01}, {9, 1}},
                      CatchUpCase{"StepsAddUpOverFrames", {0.01, 0.01, 0.01}, {0, 1, 0}}),
    CaseName());

}  // namespace
}  // namespace pb::test
