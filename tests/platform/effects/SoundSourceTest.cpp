// The sound player's state: playing from the start, stopping, a one-shot
// ending after its clip's length, and what a front end is told.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/effects/SoundSource.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The frame counts below rest on this rate: Frames(12) is expected to give 0.2 s of play, so kFps
// / 2 is 30 frames, or 0.5 s.
constexpr int kFps = 60;

// "+name" when a sound starts, "-name" when it stops.
class SoundLog : public WorldObserver {
  public:
    void SoundChanged(const SoundSource& source, bool playing) override {
        // The name comes from displayName, so a source with a label is logged by that label and
        // not by its clip.
        events.push_back((playing ? "+" : "-") + source.displayName());
    }
    std::vector<std::string> events;
};

class SoundSourceTest : public EngineFixture {
  protected:
    SoundSourceTest() { world->SetObserver(&sounds); }
    ~SoundSourceTest() override {
        // The log dies with this fixture, before the base class lets go of the world, so the world
        // must forget it first. The world is null here if the test has already reset it.
        if (world) {
            world->SetObserver(nullptr);
        }
    }

    SoundSource& Source(const std::string& clip, float length, bool loop = false,
                        SceneObject* on = nullptr) {
        // Without an object of its own the source goes on a "Speaker" object. The world owns the
        // component; the reference is just borrowed.
        SoundSource& s = world->AddComponent<SoundSource>(on != nullptr ? *on : Object("Speaker"));
        s.clip = {clip, length, "tone 440 0.2"};
        s.loop = loop;
        return s;
    }

    SoundLog sounds;
};

TEST_F(SoundSourceTest, PlayStartsFromTheBeginningEachTime) {
    SoundSource& s = Source("Coin", 1);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playedFor(), 0);
    Frames(12);
    EXPECT_NEAR(s.playedFor(), 0.2, 1e-9);
    // Play on a sound that is still playing reports a second start with no stop between, hence two
    // "+Coin" entries and no "-Coin".
    s.Play();
    EXPECT_EQ(s.playedFor(), 0) << "started over";
    EXPECT_TRUE(s.isPlaying());
    EXPECT_THAT(sounds.events, ElementsAre("+Coin", "+Coin"));
}

TEST_F(SoundSourceTest, StopEndsAPlayingSoundOnly) {
    SoundSource& s = Source("Engine", 3, true);
    s.Stop();
    EXPECT_THAT(sounds.events, IsEmpty()) << "nothing to stop";
    s.Play();
    Frames(3);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // A second Stop finds nothing playing and must add no second "-Engine".
    s.Stop();
    Frames(3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_THAT(sounds.events, ElementsAre("+Engine", "-Engine"));
}

TEST_F(SoundSourceTest, AOneShotEndsAfterItsLengthWhereverItWasStarted) {
    // Tick runs before the engine's per-frame updates, scheduled calls after them.
    Probe& starter = ProbeObject("Starter");
    SoundSource* inTick = nullptr;
    SoundSource* inCall = nullptr;
    starter.onTick = [&inTick](Probe&) {
        if (inTick != nullptr) {
            // The pointer is cleared as Play is called, so the sound starts once. Left set, it
            // would be restarted on each later Tick and never reach its end.
            std::exchange(inTick, nullptr)->Play();
        }
    };
    starter.onPing = [&inCall](Probe&) {
        if (inCall != nullptr) {
            std::exchange(inCall, nullptr)->Play();
        }
    };
    const struct {
        const char* name;
        std::function<void(SoundSource&)> start;
    } cases[] = {
        {"between frames", [](SoundSource& s) { s.Play(); }},
        {"in a Tick",
         [&](SoundSource& s) {
             // Arms the Tick callback, then runs the one frame in which it fires.
             inTick = &s;
             Frames(1);
         }},
        {"in a scheduled call",
         [&](SoundSource& s) {
             inCall = &s;
             starter.ScheduleCall("Ping", 0);
             Frames(1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.events.clear();
        SoundSource& s = Source("Complete", 0.5f);
        Frames(1);
        c.start(s);
        ASSERT_TRUE(s.isPlaying());
        // 29 frames leave the sound one short of 0.5 s, and the next makes 30. The frame that ran
        // the Tick or the scheduled call does not count towards the length.
        Frames(kFps / 2 - 1);
        EXPECT_TRUE(s.isPlaying()) << "a frame short of its length";
        Frames(1);
        EXPECT_FALSE(s.isPlaying()) << "0.5 s after Play";
        EXPECT_THAT(sounds.events, ElementsAre("+Complete", "-Complete"));
    }
}

TEST_F(SoundSourceTest, SoundsThatEndTogetherStopInTheOrderTheyWereMade) {
    SoundSource& a = Source("A", 0.5f);
    SoundSource& b = Source("B", 0.5f);
    SoundSource& c = Source("C", 0.5f);
    // None of these starting orders may change the stopping order, which follows creation: A, B,
    // C.
    const std::vector<SoundSource*> orders[] = {{&c, &a, &b}, {&b, &c, &a}, {&a, &b, &c}};
    for (const auto& order : orders) {
        sounds.events.clear();
        for (SoundSource* s : order) {
            s->Play();
        }
        Frames(kFps / 2);
        // The first three entries are the "+" ones, in the order played. The clear at the top of
        // the round is what makes this offset right.
        EXPECT_THAT(std::vector(sounds.events.begin() + 3, sounds.events.end()),
                    ElementsAre("-A", "-B", "-C"))
            << "whichever started first";
    }
}

TEST_F(SoundSourceTest, ALoopingSoundPlaysOnPastItsLength) {
    SoundSource& s = Source("Music", 0.5f, true);
    s.Play();
    // 300 frames are 5 s, ten times the clip's length. playedFor keeps counting and does not wrap
    // at 0.5.
    Frames(5 * kFps);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.playedFor(), 5, 1e-6);
    EXPECT_THAT(sounds.events, ElementsAre("+Music"));
}

TEST_F(SoundSourceTest, ATimeScaleSlowsTheClip) {
    // Sounds run in game time, like everything else the engine counts.
    SoundSource& s = Source("Slow", 0.5f);
    world->SetTimeScale(0.5f);
    s.Play();
    // At half speed 30 frames bring 0.25 s of game time, half the clip. The next 30 bring it to
    // 0.5 s.
    Frames(kFps / 2);
    EXPECT_TRUE(s.isPlaying());
    Frames(kFps / 2);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(SoundSourceTest, TheNameShownIsTheLabelElseTheClips) {
    SoundSource& named = Source("coin_01", 1);
    named.label = "Coin";
    SoundSource& plain = Source("whoosh", 1);
    EXPECT_EQ(named.displayName(), "Coin");
    EXPECT_EQ(plain.displayName(), "whoosh");
    named.Play();
    plain.Play();
    EXPECT_THAT(sounds.events, ElementsAre("+Coin", "+whoosh"));
}

TEST_F(SoundSourceTest, ASoundThatCannotBeHeardStops) {
    const struct {
        const char* name;
        std::function<void(World&, SoundSource&)> silence;
    } cases[] = {
        {"object hidden", [](World&, SoundSource& s) { s.object().SetActive(false); }},
        {"player disabled", [](World&, SoundSource& s) { s.SetEnabled(false); }},
        {"object destroyed",
         [](World& w, SoundSource& s) {
             // Destroy alone does not remove the object at once, so a frame is run before the stop
             // is expected.
             w.Destroy(s.object());
             w.Frame(1.0 / kFps);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.events.clear();
        // Looping, so that a "-Engine" can come from the silencing and not from the clip running
        // out.
        SoundSource& s = Source("Engine", 2, true);
        s.Play();
        c.silence(*world, s);
        EXPECT_THAT(sounds.events, ElementsAre("+Engine", "-Engine"))
            << "a front end must not play on for a player that is gone";
    }
    SoundSource& hidden = Source("Hidden", 1);
    hidden.object().SetActive(false);
    hidden.Play();
    EXPECT_FALSE(hidden.isPlaying()) << "a player that is not live cannot start";
}

TEST_F(SoundSourceTest, TearingTheWorldDownTellsTheFrontEndNothing) {
    Source("Music", 10, true).Play();
    // Drops the "+Music" of the start. The log is still the world's observer during the reset, so
    // a stop reported from there would show up.
    sounds.events.clear();
    world.reset();
    EXPECT_THAT(sounds.events, IsEmpty());
}

}  // namespace
}  // namespace pb::test
