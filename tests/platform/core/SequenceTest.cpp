// Sequences (coroutines of a behaviour) and calls of operations by name.

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Probes start coroutines or ask for calls by operation name, and the tests read from the journal
// in which frames these ran. A sequence runs at once to its first co_await and resumes in a later
// frame when its wait is over. Deactivating or destroying the object ends it, and Unwind shows
// when its coroutine frame is freed. Frames are 1/60 s long, so expected frame numbers are seconds
// times 60, rounded up, and at least one frame after the start.
class Sequences : public EngineFixture {
  protected:
    // Gives one entry for each journal line of the hook, whichever object wrote it, so a frame
    // number that repeats means several runs in that frame.
    std::vector<std::uint64_t> FramesOf(const std::string& hook) const {
        std::vector<std::uint64_t> out;
        for (const auto& e : Only(hook)) {
            out.push_back(e.frame);
        }
        return out;
    }
};

// Notes "Unwound" when the coroutine's frame is destroyed, which must happen
// while its behaviour is still there.
struct Unwind {
    Probe* p;
    ~Unwind() { p->Note("Unwound"); }
};

Sequence WaitOnce(Probe* p, double seconds) {
    p->Note("Start");
    co_await Wait{seconds};
    p->Note("Resume");
}

Sequence NextFrameOnce(Probe* p) {
    p->Note("Start");
    co_await NextFrame{};
    p->Note("Resume");
}

// The note is taken by value because the coroutine outlives the call that made it. The loop does
// not end by itself, so the guard goes when the coroutine's frame is destroyed.
Sequence Loop(Probe* p, double seconds, std::string note) {
    Unwind guard{p};
    for (;;) {
        co_await Wait{seconds};
        p->Note(note);
    }
}

TEST_F(Sequences, StartRunsAtOnceUpToTheFirstWait) {
    Probe& p = ProbeObject("P");
    journal.clear();
    p.StartSequence(WaitOnce(&p, 1));
    EXPECT_THAT(FrameLines(0), ElementsAre("Start P"));
    EXPECT_EQ(world->runningSequences(), 1u);
    Frames(60);
    EXPECT_THAT(FramesOf("Resume"), ElementsAre(60u));
    EXPECT_EQ(world->runningSequences(), 0u) << "a finished sequence is dropped";
}

TEST_F(Sequences, WaitResumesInTheFirstFrameThatMuchTimeHasPassed) {
    struct Case {
        double wait;
        std::uint64_t frames;
    };
    // A wait of 0.02 s is longer than one frame of 1/60 s and takes two; 2.5 s takes 150. Zero and
    // negative waits still cost one frame.
    const Case cases[] = {{0.0001, 1}, {0, 1},    {1.0 / 60.0, 1}, {0.02, 2},
                          {0.5, 30},   {1.0, 60}, {2.5, 150},      {-1, 1}};
    for (std::uint64_t startFrame : {0u, 7u}) {
        for (const Case& c : cases) {
            auto w = std::make_unique<World>(registry, log, WorldServices{&store});
            // After the swap w holds the previous world and frees it at the end of the round; the
            // new one counts its frames from 0.
            std::swap(world, w);
            journal.clear();
            Probe& p = ProbeObject("P");
            Frames(static_cast<int>(startFrame));
            p.StartSequence(WaitOnce(&p, c.wait));
            Frames(static_cast<int>(c.frames) + 5);
            EXPECT_THAT(FramesOf("Resume"), ElementsAre(startFrame + c.frames))
                << "Wait{" << c.wait << "} started at frame " << startFrame;
        }
    }
}

TEST_F(Sequences, NextFrameResumesInTheNextFrame) {
    Probe& p = ProbeObject("P");
    // Ticks come before the sequence phase of the same frame, so that phase of frame 4 has to pass
    // over a sequence that has only just started.
    p.onTick = [](Probe& self) {
        if (self.world().frame() == 4) {
            self.StartSequence(NextFrameOnce(&self));
        }
    };
    Frames(10);
    EXPECT_THAT(FramesOf("Start"), ElementsAre(4u));
    EXPECT_THAT(FramesOf("Resume"), ElementsAre(5u));
}

TEST_F(Sequences, WaitsInALoopDoNotDrift) {
    Probe& p = ProbeObject("P");
    p.StartSequence(Loop(&p, 1.0, "Second"));
    Frames(600);
    std::vector<std::uint64_t> want;
    // If each new wait lost one frame, the tenth note would come at 60 + 9 * 61 = 609 instead of
    // 600.
    for (std::uint64_t f = 60; f <= 600; f += 60) {
        want.push_back(f);
    }
    EXPECT_EQ(FramesOf("Second"), want);
}

TEST_F(Sequences, WaitIsInScaledGameTime) {
    Probe& p = ProbeObject("P");
    world->SetTimeScale(0.5f);
    // At half speed a frame adds 1/120 s, so one second takes 120 frames.
    p.StartSequence(WaitOnce(&p, 1));
    Frames(200);
    EXPECT_THAT(FramesOf("Resume"), ElementsAre(120u));
}

TEST_F(Sequences, DeactivatingTheObjectStopsItsSequencesForGood) {
    SceneObject& parent = Object("Parent");
    Probe& p = ProbeObject("P", &parent);
    p.StartSequence(Loop(&p, 0, "Step"));
    Frames(3);
    parent.SetActive(false);  // off in the hierarchy is enough
    EXPECT_THAT(FramesOf("Unwound"), IsEmpty()) << "freed at the end of a frame, not in the hook";
    // The object is back on before the coroutine is freed, which must not revive it: frame 4 frees
    // it without another Step.
    parent.SetActive(true);
    Frames(5);
    EXPECT_THAT(FramesOf("Step"), ElementsAre(1u, 2u, 3u));
    EXPECT_THAT(FramesOf("Unwound"), ElementsAre(4u));
    EXPECT_EQ(world->runningSequences(), 0u);
}

TEST_F(Sequences, DestroyingTheObjectStopsItsSequencesAtTheEndOfTheFrame) {
    Probe& p = ProbeObject("P");
    p.StartSequence(Loop(&p, 0, "Step"));
    Frames(2);
    world->Destroy(p.object());
    Frames(3);
    EXPECT_THAT(FramesOf("Step"), ElementsAre(1u, 2u, 3u)) << "it runs out its last frame";
    EXPECT_THAT(FramesOf("Unwound"), ElementsAre(3u));
    EXPECT_EQ(world->runningSequences(), 0u);
}

Sequence TakeOutOfPlay(Probe* p) {
    Unwind guard{p};
    co_await Wait{0.1};
    p->Note("Before");
    // This stops the very coroutine that is running, whose frame cannot be freed under it. It goes
    // on to the next co_await and is freed in the same frame, 6 (0.1 s at 60 frames a second).
    p->object().SetActive(false);
    p->Note("After");  // the rest of this resume still runs
    co_await NextFrame{};
    p->Note("Never");
}

Sequence DestroySelf(Probe* p) {
    Unwind guard{p};
    co_await NextFrame{};
    p->world().Destroy(p->object());
    p->Note("After");
    co_await NextFrame{};
    p->Note("Never");
}

TEST_F(Sequences, SequenceThatSwitchesItsOwnObjectOffFinishesThatResumeOnly) {
    Probe& p = ProbeObject("Car");
    p.StartSequence(TakeOutOfPlay(&p));
    Frames(10);
    p.object().SetActive(true);
    Frames(10);
    EXPECT_THAT(FramesOf("Before"), ElementsAre(6u));
    EXPECT_THAT(FramesOf("After"), ElementsAre(6u));
    EXPECT_THAT(FramesOf("Never"), IsEmpty());
    EXPECT_THAT(FramesOf("Unwound"), ElementsAre(6u));
    EXPECT_EQ(CountOf("Deactivate", "Car"), 1);
}

TEST_F(Sequences, SequenceThatDestroysItsOwnObjectFinishesThatResumeOnly) {
    Probe& p = ProbeObject("Car");
    p.StartSequence(DestroySelf(&p));
    Frames(5);
    EXPECT_THAT(FramesOf("After"), ElementsAre(1u));
    EXPECT_THAT(FramesOf("Never"), IsEmpty());
    EXPECT_THAT(FramesOf("Unwound"), ElementsAre(1u));
    EXPECT_EQ(world->Find("Car"), nullptr);
}

Sequence StopSelf(Probe* p) {
    co_await NextFrame{};
    // The sequence stops itself while running: "Stopped" is still noted, but the wait after it is
    // not resumed.
    p->StopSequence("Self");
    p->Note("Stopped");
    co_await NextFrame{};
    p->Note("Never");
}

TEST_F(Sequences, StopByNameStopsOnlyThatSequence) {
    Probe& p = ProbeObject("P");
    Probe& other = ProbeObject("Other");
    p.StartSequence("Blink", Loop(&p, 0, "Blink"));
    p.StartSequence("Spin", Loop(&p, 0, "Spin"));
    p.StartSequence(Loop(&p, 0, "Unnamed"));
    other.StartSequence("Blink", Loop(&other, 0, "OtherBlink"));
    p.StartSequence("Self", StopSelf(&p));
    Frames(2);
    p.StopSequence("Blink");
    p.StopSequence("NoSuchName");
    Frames(2);
    EXPECT_THAT(FramesOf("Blink"), ElementsAre(1u, 2u));
    EXPECT_THAT(FramesOf("Spin"), ElementsAre(1u, 2u, 3u, 4u));
    EXPECT_THAT(FramesOf("Unnamed"), ElementsAre(1u, 2u, 3u, 4u));
    EXPECT_THAT(FramesOf("OtherBlink"), ElementsAre(1u, 2u, 3u, 4u)) << "names are per behaviour";
    EXPECT_THAT(FramesOf("Stopped"), ElementsAre(1u));
    EXPECT_THAT(FramesOf("Never"), IsEmpty());
}

TEST_F(Sequences, InactiveObjectStartsNoSequence) {
    Probe& p = ProbeObject("P");
    p.object().SetActive(false);
    // The coroutine is created before the call, yet "Start" is not noted: its body waits for
    // StartSequence to run it, which does not happen on an inactive object.
    p.StartSequence(WaitOnce(&p, 0));
    EXPECT_THAT(FramesOf("Start"), IsEmpty());
    EXPECT_EQ(world->runningSequences(), 0u);
}

Sequence Fan(Probe* p, int n);

Sequence Leaf(Probe* p) {
    co_await NextFrame{};
    p->Note("Leaf");
}

Sequence Done(Probe* p) {
    p->Note("Done");
    co_return;
}

Sequence Fan(Probe* p, int n) {
    co_await NextFrame{};
    for (int i = 0; i < n; ++i) {
        // This adds to the running sequences while the frame is working through them, so that walk
        // has to survive the growth and leave the new ones for frame 2.
        p->StartSequence(Leaf(p));
        p->StartSequence(Done(p));  // finishes inside StartSequence
    }
    p->Note("Fanned");
    co_await NextFrame{};
    p->Note("FanResumed");
}

TEST_F(Sequences, SequencesStartedFromASequenceRunNextFrame) {
    Probe& p = ProbeObject("P");
    p.StartSequence(Fan(&p, 400));  // more than the list holds at first
    Frames(3);
    EXPECT_EQ(FramesOf("Done").size(), 400u);
    EXPECT_EQ(FramesOf("Leaf"), std::vector<std::uint64_t>(400, 2u));
    EXPECT_THAT(FramesOf("FanResumed"), ElementsAre(2u));
    EXPECT_EQ(world->runningSequences(), 0u);
}

// ---------------------------------------------------------------- calls by name

TEST_F(Sequences, ScheduleCallRunsTheOperationOnceWhenDue) {
    Probe& p = ProbeObject("P");
    p.ScheduleCall("Ping", 0.5);
    Frames(90);
    EXPECT_THAT(FramesOf("Ping"), ElementsAre(30u));
}

TEST_F(Sequences, RepeatRunsFirstThenEveryInterval) {
    Probe& p = ProbeObject("P");
    p.Repeat("Ping", 0.1, 0.25);
    Frames(60);
    // A delay of 0.1 s is frame 6 and 0.25 s is 15 frames. The next call would fall in frame 66,
    // but the cancel after frame 60 keeps the count at 4.
    EXPECT_THAT(FramesOf("Ping"), ElementsAre(6u, 21u, 36u, 51u));
    p.CancelCalls("Ping");
    Frames(60);
    EXPECT_EQ(p.pings, 4);
}

TEST_F(Sequences, UnknownOperationIsReportedAndNotScheduled) {
    Probe& p = ProbeObject("P");
    p.ScheduleCall("Pong", 0.1);
    Frames(20);
    EXPECT_THAT(logLines, ElementsAre("error: no operation Probe.Pong to schedule"));
}

TEST_F(Sequences, CallsAreDroppedWithTheBehaviour) {
    Probe& p = ProbeObject("P");
    Probe& keeper = ProbeObject("Keeper");
    p.ScheduleCall("Ping", 0.5);
    p.Repeat("Ping", 0.2, 0.2);
    keeper.ScheduleCall("Ping", 0.5);
    Frames(1);
    world->Destroy(p.object());
    Frames(60);
    // FramesOf takes in both probes, so a call left over from p would show up here, the first at
    // frame 12.
    EXPECT_THAT(FramesOf("Ping"), ElementsAre(30u)) << "only the keeper's call remains";
}

TEST_F(Sequences, CallsScheduledByACallWaitForTheNextFrame) {
    Probe& p = ProbeObject("P");
    // Each Ping asks for two more: the list grows while it is walked.
    p.onPing = [](Probe& self) {
        // Ends the doubling: frame f runs 2^(f-1) calls, so frame 7 runs 64 and those ask for no
        // more. If a call with delay 0 could run in the frame that scheduled it, frame 1 would
        // never finish.
        if (self.world().frame() < 7) {
            self.ScheduleCall("Ping", 0);
            self.ScheduleCall("Ping", 0);
        }
    };
    p.ScheduleCall("Ping", 0);
    Frames(9);
    std::vector<int> perFrame(10, 0);
    for (std::uint64_t f : FramesOf("Ping")) {
        ++perFrame[f];
    }
    EXPECT_THAT(perFrame, ElementsAre(0, 1, 2, 4, 8, 16, 32, 64, 0, 0));
}

}  // namespace
}  // namespace pb::test
