// Effects as state: particle bursts that end after their duration, animations
// that play their tracks from the start whenever they become live, and the
// mesh shatter that answers "Explode".

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/effects/Animation.h"
#include "platform/effects/MeshShatter.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/ui/Image.h"

namespace pb::test {
namespace {

// Runs effects for counted frames, 60 to a second, and checks their state at the exact frame where
// it should change. The shared fixture can start an effect between frames, in a Tick or in a
// scheduled call, and the timing must come out the same from each. On that base, particle bursts
// are checked for when they end, and animations for the values their tracks write. A further
// fixture adds a focus object and a range, so that animations can hold while far and catch up
// later. The mesh shatter is checked through messages alone.
constexpr int kFps = 60;

// Where a test starts something: between frames, in a Tick (before the
// engine's own per-frame updates) or in a scheduled call (after them).
enum class Start { BetweenFrames, InTick, InScheduledCall };
const char* Name(Start s) {
    switch (s) {
        case Start::BetweenFrames:
            return "between frames";
        case Start::InTick:
            return "in a Tick";
        case Start::InScheduledCall:
            return "in a scheduled call";
    }
    return "?";
}
constexpr Start kStarts[] = {Start::BetweenFrames, Start::InTick, Start::InScheduledCall};

class EffectsTest : public EngineFixture {
  protected:
    // The hooks stay in place for the whole test, but do nothing unless StartAt has stored a
    // function for them.
    EffectsTest() {
        starter = &ProbeObject("Starter");
        starter->onTick = [this](Probe&) { RunOnce(inTick_); };
        starter->onPing = [this](Probe&) { RunOnce(inCall_); };
    }

    // Runs `start` at the start point asked for, within (or just after) one
    // frame; the frames counted afterwards are whole frames after it.
    void StartAt(Start where, std::function<void()> start) {
        // A whole frame passes first, so anything the test has just made has been through one
        // frame before the start, whichever start point is asked for.
        Frames(1);
        switch (where) {
            case Start::BetweenFrames:
                start();
                // No frame follows here. In the other two cases the start happens inside the extra
                // frame below, and all three return with the next frame as the first one counted.
                return;
            case Start::InTick:
                inTick_ = std::move(start);
                break;
            case Start::InScheduledCall:
                inCall_ = std::move(start);
                starter->ScheduleCall("Ping", 0);
                break;
        }
        Frames(1);
    }

    Probe* starter = nullptr;

  private:
    static void RunOnce(std::function<void()>& f) {
        if (f) {
            // The slot is emptied before the function runs, so it runs once only, even though Tick
            // comes again every frame.
            std::exchange(f, nullptr)();
        }
    }
    std::function<void()> inTick_, inCall_;
};

AnimationTrack Track(std::string property, std::vector<AnimationKey> keys) {
    return {std::move(property), std::move(keys)};
}

// ---------------------------------------------------------------- particles

class ParticleEffects : public EffectsTest {};

TEST_F(ParticleEffects, ANonLoopingBurstEndsAfterItsDurationWhereverItStarted) {
    for (Start where : kStarts) {
        SCOPED_TRACE(Name(where));
        ParticleEffect& fx = world->AddComponent<ParticleEffect>(Object("Burst"));
        fx.duration = 0.5f;
        EXPECT_FALSE(fx.isPlaying());
        StartAt(where, [&fx] { fx.Play(); });
        ASSERT_TRUE(fx.isPlaying());
        // A duration of 0.5 s is 30 frames, so after 29 it must still play. For a start inside a
        // Tick this also shows that the starting frame does not count, or the burst would have
        // ended already.
        Frames(kFps / 2 - 1);
        EXPECT_TRUE(fx.isPlaying()) << "a frame short of its half second";
        Frames(1);
        EXPECT_FALSE(fx.isPlaying()) << "half a second after Play";
    }
}

TEST_F(ParticleEffects, PlayRestartsABurstAndStopEndsIt) {
    ParticleEffect& fx = world->AddComponent<ParticleEffect>(Object("Burst"));
    fx.duration = 0.5f;
    fx.Play();
    Frames(18);
    fx.Play();  // 0.3 s in: the burst starts over
    EXPECT_EQ(fx.plays(), 2);
    // 18 + 29 = 47 frames since the first Play, well past its half second, so only a clock set
    // back by the second Play keeps it going.
    Frames(29);
    EXPECT_TRUE(fx.isPlaying()) << "0.5 s counted from the second Play";
    Frames(1);
    EXPECT_FALSE(fx.isPlaying());
    fx.Play();
    fx.Stop();
    EXPECT_FALSE(fx.isPlaying());
    // Counts calls to Play, including the one that cut a running burst short; Stop takes nothing
    // away.
    EXPECT_EQ(fx.plays(), 3);
}

// A burst takes part in the frame updates only while it plays: it leaves and
// joins again as it ends and restarts, and one destroyed mid-burst is not
// updated after it is gone (the sanitizer build would see it).
TEST_F(ParticleEffects, BurstsThatEndRestartOrGoMidwayKeepTheirTimes) {
    ParticleEffect& again = world->AddComponent<ParticleEffect>(Object("Again"));
    again.duration = 0.25f;
    SceneObject& doomed = Object("Doomed");
    ParticleEffect& gone = world->AddComponent<ParticleEffect>(doomed);
    gone.duration = 1;
    gone.Play();
    for (int burst = 1; burst <= 3; ++burst) {
        SCOPED_TRACE(burst);
        again.Play();
        // A quarter of a second is 15 frames, so each burst must last through 14 and end on the
        // next, however often it has left the updates and come back.
        Frames(kFps / 4 - 1);
        EXPECT_TRUE(again.isPlaying());
        Frames(1);
        EXPECT_FALSE(again.isPlaying());
        if (burst == 1) {
            // Only 15 of the 60 frames of this one-second burst have passed, so it is destroyed
            // while it still takes part in the updates.
            world->Destroy(doomed);
        }
        // Idle frames between bursts, so that each restart is by an effect that has already ended.
        Frames(3);
    }
    again.Play();
    again.Stop();
    again.Play();  // stopped and started again between two frames
    Frames(kFps / 4);
    EXPECT_FALSE(again.isPlaying());
    // Three from the loop and the two around the Stop.
    EXPECT_EQ(again.plays(), 5);
}

TEST_F(ParticleEffects, ALoopingEffectPlaysUntilStopped) {
    ParticleEffect& fx = world->AddComponent<ParticleEffect>(Object("Smoke"));
    fx.duration = 0.5f;
    fx.loop = true;
    fx.Play();
    // Five seconds are ten durations.
    Frames(5 * kFps);
    EXPECT_TRUE(fx.isPlaying());
    fx.Stop();
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(ParticleEffects, PlayOnAwakePlaysEachTimeItBecomesLive) {
    SceneObject& holder = Object("Holder");
    // Hidden before the effect is added, so the settings are in place by the time it first becomes
    // live.
    holder.SetActive(false);
    SceneObject& o = Object("Sparkle", &holder);
    ParticleEffect& awake = world->AddComponent<ParticleEffect>(o);
    awake.playOnAwake = true;
    awake.duration = 0.1f;
    ParticleEffect& quiet = world->AddComponent<ParticleEffect>(o);
    EXPECT_FALSE(awake.isPlaying()) << "not while hidden";
    holder.SetActive(true);
    // No frame has run since the holder was shown: becoming live must start the burst by itself.
    EXPECT_TRUE(awake.isPlaying());
    EXPECT_FALSE(quiet.isPlaying());
    // The burst needs only 6 of these 60 frames, so it has long ended when the object is shown
    // again.
    Frames(kFps);
    EXPECT_FALSE(awake.isPlaying());
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_TRUE(awake.isPlaying());
    EXPECT_EQ(awake.plays(), 2);
}

// ---------------------------------------------------------------- animation

class Animations : public EffectsTest {
  protected:
    // A radial fill running from full to empty over 2 s.
    Animation& EmptyingRing(SceneObject& o) {
        // The fill track writes to an Image on the same object. The caller passes a hidden object
        // and shows it later, so the animation becomes live with its tracks already set.
        world->AddComponent<Image>(o);
        Animation& anim = world->AddComponent<Animation>(o);
        anim.tracks = {Track("fillAmount", {{0, {1}}, {2, {0}}})};
        return anim;
    }
};

TEST_F(Animations, AFillTrackPlaysFromTheStartEachTimeTheAnimationBecomesLive) {
    SceneObject& ring = Object("Ring");
    Image& image = world->AddComponent<Image>(ring);
    // Matches neither end of the track, so the 1 expected below can only have been written by the
    // animation.
    image.fillAmount = 0.3f;
    Animation& anim = world->AddComponent<Animation>(ring);
    anim.SetEnabled(false);
    anim.tracks = {Track("fillAmount", {{0, {1}}, {2, {0}}})};
    anim.SetEnabled(true);
    EXPECT_FLOAT_EQ(image.fillAmount, 1) << "the first key at once";
    EXPECT_TRUE(anim.isPlaying());
    Frames(kFps);
    EXPECT_NEAR(image.fillAmount, 0.5f, 1e-4f) << "half way at 1 s";
    Frames(kFps);
    EXPECT_NEAR(image.fillAmount, 0, 1e-6f);
    EXPECT_FALSE(anim.isPlaying()) << "2 s: the end";
    Frames(kFps / 2);
    EXPECT_EQ(image.fillAmount, 0) << "holds the last key";

    const struct {
        const char* name;
        std::function<void(bool)> set;
    } ways[] = {{"re-enabled", [&anim](bool on) { anim.SetEnabled(on); }},
                {"object shown again", [&ring](bool on) { ring.SetActive(on); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.set(false);
        EXPECT_FALSE(anim.isPlaying());
        // Time spent switched off must not count: the half-way value below is still due one second
        // after coming back.
        Frames(10);
        way.set(true);
        EXPECT_FLOAT_EQ(image.fillAmount, 1) << "back to the start";
        Frames(kFps);
        EXPECT_NEAR(image.fillAmount, 0.5f, 1e-4f);
        // Runs well past the end, so the next way of coming back starts from a finished animation.
        Frames(2 * kFps);
    }
}

TEST_F(Animations, TimeRunsFromTheMomentItBecameLiveWhereverThatHappened) {
    for (Start where : kStarts) {
        SCOPED_TRACE(Name(where));
        SceneObject& ring = Object("Ring");
        ring.SetActive(false);
        Animation& anim = EmptyingRing(ring);
        StartAt(where, [&ring] { ring.SetActive(true); });
        // For starts inside a frame this also shows that the starting frame adds no time, or the
        // fill would already be below 1.
        EXPECT_FLOAT_EQ(ring.Get<Image>()->fillAmount, 1);
        Frames(kFps / 2);
        EXPECT_NEAR(ring.Get<Image>()->fillAmount, 0.75f, 1e-4f) << "0.5 s in";
        // 30 + 89 = 119 frames since the start, one short of the 120 that make 2 s.
        Frames(kFps * 3 / 2 - 1);
        EXPECT_TRUE(anim.isPlaying()) << "a frame before its end";
        Frames(1);
        EXPECT_FALSE(anim.isPlaying()) << "exactly 2 s after it started";
    }
}

TEST_F(Animations, TransformTracksMoveTheObjectInItsParentsFrame) {
    SceneObject& parent = Object("Parent");
    parent.SetPosition({10, 0, 0});
    SceneObject& o = Object("Moving", &parent);
    Animation& anim = world->AddComponent<Animation>(o);
    anim.tracks = {Track("localPosition", {{0, {0, 0, 0}}, {1, {2, 4, 6}}, {2, {2, 0, 0}}}),
                   Track("localScale", {{0, {1, 1, 1}}, {1, {3, 3, 3}}}),
                   Track("localEuler", {{0, {0, 0, 0}}, {1, {0, 90, 0}}})};
    // The tracks were set on an animation that was already live; switching it off and on makes it
    // start from their first keys.
    anim.SetEnabled(false);
    anim.SetEnabled(true);
    // At frame 15, 0.25 s in, the position is a quarter of (2, 4, 6), the scale 1 + 0.25 * 2 = 1.5
    // and the yaw 22.5. At frame 90 the position is half way along its second stretch, while the
    // scale and turn tracks, which end at 1 s, hold their last keys.
    const struct {
        int frames;  // since the start
        Vec3 position, scale;
        float yaw;
    } samples[] = {{15, {0.5f, 1, 1.5f}, {1.5f, 1.5f, 1.5f}, 22.5f},
                   {30, {1, 2, 3}, {2, 2, 2}, 45},
                   {60, {2, 4, 6}, {3, 3, 3}, 90},
                   {90, {2, 2, 3}, {3, 3, 3}, 90},
                   {150, {2, 0, 0}, {3, 3, 3}, 90}};
    int at = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE("frame " + std::to_string(s.frames));
        // The samples count frames from the start, so only the difference from the last one is
        // run.
        Frames(s.frames - at);
        at = s.frames;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(o.localPosition()[i], s.position[i], 1e-4f) << "position axis " << i;
            EXPECT_NEAR(o.localScale()[i], s.scale[i], 1e-4f) << "scale axis " << i;
        }
        EXPECT_NEAR(o.localEulerAngles().y, s.yaw, 1e-2f);
        EXPECT_NEAR(o.position().x, 10 + s.position.x, 1e-4f) << "local to the parent";
    }
}

TEST_F(Animations, OfTwoOnOneObjectTheOneMadeLaterHasTheLastWord) {
    SceneObject& o = Object("Twice");
    Animation& first = world->AddComponent<Animation>(o);
    Animation& second = world->AddComponent<Animation>(o);
    // Both keys of each track are equal, so one animation keeps writing 1 and the other 2, and the
    // x read below tells which wrote last.
    first.tracks = {Track("localPosition", {{0, {1, 0, 0}}, {1, {1, 0, 0}}})};
    second.tracks = {Track("localPosition", {{0, {2, 0, 0}}, {1, {2, 0, 0}}})};
    // Each comes back to life in another order; the order of updates stays.
    for (Animation* later : {&first, &second}) {
        // Both are switched off, then back on one at a time: the second one first in the first
        // round, the other way round in the next. Either way 2 must win.
        first.SetEnabled(false);
        second.SetEnabled(false);
        (later == &first ? second : first).SetEnabled(true);
        Frames(3);
        later->SetEnabled(true);
        Frames(3);
        EXPECT_EQ(o.localPosition().x, 2);
    }
}

TEST_F(Animations, ALoopingAnimationStartsOverAtItsEnd) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        SceneObject& o = Object("Bob");
        Animation& anim = world->AddComponent<Animation>(o);
        anim.loop = loop;
        anim.tracks = {Track("localPosition", {{0, {0, 0, 0}}, {1, {0, 4, 0}}})};
        anim.SetEnabled(false);
        anim.SetEnabled(true);
        Frames(kFps + kFps / 4);  // 1.25 s
        // 1.25 s is a quarter into the second cycle, so 4 * 0.25 = 1; without looping it stays at
        // the last key, 4. At 4.25 s the same quarter comes round again.
        EXPECT_NEAR(o.localPosition().y, loop ? 1 : 4, 1e-4f);
        EXPECT_EQ(anim.isPlaying(), loop);
        Frames(3 * kFps);  // 4.25 s
        EXPECT_NEAR(o.localPosition().y, loop ? 1 : 4, 1e-4f);
    }
}

// What an animation keeps of its tracks (their end, each track's property,
// the keys it stood between) follows a change made while it plays, whether
// the list is replaced or edited in place.
TEST_F(Animations, ItFollowsItsTracksChangedWhilePlaying) {
    SceneObject& o = Object("Changing");
    Animation& anim = world->AddComponent<Animation>(o);
    anim.loop = true;
    anim.tracks = {Track("localPosition", {{0, {0, 0, 0}}, {1, {0, 4, 0}}})};
    anim.SetEnabled(false);
    anim.SetEnabled(true);
    Frames(kFps / 2);
    EXPECT_NEAR(o.localPosition().y, 2, 1e-4f);
    // The clock runs on through the edit: at 1.25 s the longer track gives 4 * 1.25 / 2 = 2.5.
    // Starting over at the old end of 1 s would have given 0.5.
    anim.tracks.Edit()[0].keys.back().time = 2;  // a cycle of 2 s, in place
    Frames(kFps / 2 + kFps / 4);                 // 1.25 s
    EXPECT_NEAR(o.localPosition().y, 2.5f, 1e-4f) << "not started over at the old end";
    // The clock is kept here too: at 1.5 s the scale is 1 + 4 * 1.5 / 4 = 2.5, not the value a
    // quarter second into a fresh start would have.
    anim.tracks = {Track("localScale", {{0, {1, 1, 1}}, {4, {5, 5, 5}}})};
    Frames(kFps / 4);  // 1.5 s
    EXPECT_NEAR(o.localScale().x, 2.5f, 1e-4f) << "the new list's property and keys";
    EXPECT_NEAR(o.localPosition().y, 2.5f, 1e-4f) << "the old track no longer plays";
}

// Frame by frame, through loops, each track stands bit for bit where a
// search for its keys from the first one puts it: keys in time order or not,
// stretches between keys of one value (a -0 among them, and the object moved
// by someone else meanwhile), two tracks whose stretches do not line up.
TEST_F(Animations, EachFrameSamplesTheKeysASearchFromTheFirstFinds) {
    using Keys = std::vector<AnimationKey>;
    // Two keys share the time 0.3, which makes a jump: from 0.3 on, the value starts from 5, not
    // 1.
    const Keys inOrder = {
        {0, {0, 0, 0}}, {0.3f, {1, 0, 0}}, {0.3f, {5, 0, 0}}, {1, {2, 0, 0}}, {1.5f, {8, 0, 0}}};
    // The key at 0.5 is not reached until the one at 1 has been passed. Just before 1 s the value
    // is close to 10; at 1 s the search goes on to the key at 0.5, and half way from 20 to 30
    // gives 25.
    const Keys outOfOrder = {
        {0, {0, 0, 0}}, {1, {10, 0, 0}}, {0.5f, {20, 0, 0}}, {1.5f, {30, 0, 0}}};
    // The first key is at 0.1, so the start of each cycle lies before any key. Between two keys of
    // -0 the sum in the search below gives +0, so simply copying the key through a still stretch
    // would differ in the sign bit.
    const Keys holds = {{0.1f, {1, -0.0f, 2}}, {0.4f, {1, -0.0f, 2}}, {0.6f, {3, -0.0f, 2}},
                        {1.2f, {3, -0.0f, 2}}, {1.3f, {3, 1, 2}},     {1.5f, {3, 1, 2}}};
    const Keys otherHolds = {
        {0, {1, 1, 1}}, {0.5f, {1, 1, 1}}, {0.9f, {2, 2, 2}}, {1.4f, {2, 2, 2}}};
    const struct {
        const char* name;
        Keys position;
        Keys scale;  // none when empty
        bool moved;  // someone else moves the object now and then
    } cases[] = {{"in order", inOrder, {}, false},
                 {"out of order", outOfOrder, {}, false},
                 {"holding still between moves", holds, {}, true},
                 {"two tracks holding at other times", holds, otherHolds, false}};
    // The plain search that the animation has to match: walk on from the first key while the next
    // one is not later than t, then blend towards that next one.
    const auto expected = [](const Keys& keys, double t) {
        std::size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= t) {
            ++i;
        }
        const AnimationKey& a = keys[i];
        const AnimationKey& b = keys[std::min(i + 1, keys.size() - 1)];
        const double span = b.time - a.time;
        // At the last key both ends are the same key and the span is 0, so the fraction is 0 and
        // the key's own value comes out.
        float f = span > 0 ? static_cast<float>((t - a.time) / span) : 0.0f;
        // Before the first key the fraction is negative, and clamping it to 0 holds that key's
        // value.
        f = Clamp01(f);
        Vec3 v;
        for (std::size_t k = 0; k < 3; ++k) {
            (&v.x)[k] = a.value[k] + (b.value[k] - a.value[k]) * f;
        }
        return v;
    };
    // Compares bytes, because == would call -0 and 0 equal.
    const auto same = [](Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = Object("Sampled");
        Animation& anim = world->AddComponent<Animation>(o);
        anim.loop = true;
        std::vector<AnimationTrack> tracks = {Track("localPosition", c.position)};
        if (!c.scale.empty()) {
            tracks.push_back(Track("localScale", c.scale));
        }
        anim.tracks = tracks;
        anim.SetEnabled(false);
        anim.SetEnabled(true);
        // Four seconds over tracks that end at 1.5 s go through the loop's turn twice and part of
        // the way again.
        for (int frame = 0; frame < 4 * kFps; ++frame) {
            if (c.moved && frame % 7 == 3) {
                // Put out of place just before a frame, the object must be back at once, so a
                // track that holds still cannot skip its write merely because its value has not
                // changed.
                o.SetLocalPosition({99, 99, 99});
            }
            Frames(1);
            // Taken from the animation itself, so what is compared is the sampling at its own
            // time, not how that time is counted.
            const double t = anim.time();
            ASSERT_TRUE(same(o.localPosition(), expected(c.position, t)))
                << "frame " << frame << ", t " << t << ", x " << o.localPosition().x;
            if (!c.scale.empty()) {
                ASSERT_TRUE(same(o.localScale(), expected(c.scale, t)))
                    << "frame " << frame << ", t " << t;
            }
        }
        world->Destroy(o);
        Frames(1);
    }
}

// An animation that holds while far keeps its clock: once near (or no
// longer live) it stands bit for bit where its twin that never held stands.
class HeldAnimations : public EffectsTest {
  protected:
    // The focus stands at the origin with a range of 100; the tests move it to make things near or
    // far.
    HeldAnimations() {
        focus = &Object("Focus");
        world->settings().awakeRange = 100;
        world->settings().focus = focus->ref();
    }
    Animation& Bobbing(SceneObject& o, bool loop, bool hold) {
        Animation& anim = world->AddComponent<Animation>(o);
        anim.loop = loop;
        anim.holdWhenFar = hold;
        // Both keys have z at 500, so the object stays far beyond the range of a focus at the
        // origin wherever it is in its cycle of 0.7 s, or 42 frames.
        anim.tracks = {Track("localPosition", {{0, {0, 0, 500}}, {0.7f, {3, 1, 500}}})};
        anim.SetEnabled(false);
        anim.SetEnabled(true);
        return anim;
    }
    static bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    SceneObject* focus = nullptr;
};

TEST_F(HeldAnimations, CatchUpExactlyWhenNearOrNoLongerLive) {
    enum class Then { ComesNear, IsDisabled, IsHidden };
    const struct {
        const char* name;
        bool loop;
        Then then;
    } cases[] = {{"looping, then near", true, Then::ComesNear},
                 {"once, ended while far, then near", false, Then::ComesNear},
                 {"looping, disabled while far", true, Then::IsDisabled},
                 {"looping, hidden while far", true, Then::IsHidden}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left the focus near, and the new pair must start out far.
        focus->SetPosition({0, 0, 0});
        SceneObject& held = Object("Held");
        SceneObject& twin = Object("Twin");
        Animation& heldAnim = Bobbing(held, c.loop, true);
        Animation& twinAnim = Bobbing(twin, c.loop, false);
        Frames(1);  // a first frame counts no time
        const Vec3 start = held.localPosition();
        // 67 frames are about 1.12 s: past the end for the one that plays once, and part way into
        // a second cycle for those that loop, so catching up has to take the loop into account.
        Frames(kFps + 7);
        EXPECT_TRUE(SameBits(held.localPosition(), start)) << "holds while far";
        EXPECT_FALSE(SameBits(twin.localPosition(), start)) << "the twin plays on";
        switch (c.then) {
            case Then::ComesNear:
                // From z 450 the object at 500 is 50 away, within the range. A frame has to pass
                // because the focus counts as it stood when the frame began.
                focus->SetPosition({0, 0, 450});
                Frames(1);
                break;
            case Then::IsDisabled:
                // No frame runs before the comparison, so switching off must itself bring the held
                // one up to its twin.
                heldAnim.SetEnabled(false);
                twinAnim.SetEnabled(false);
                break;
            case Then::IsHidden:
                held.SetActive(false);
                twin.SetActive(false);
                break;
        }
        EXPECT_TRUE(SameBits(held.localPosition(), twin.localPosition()));
        // A second look after 20 more frames: the pair that came near plays on in step, and those
        // switched off or hidden stay put together.
        Frames(kFps / 3);
        EXPECT_TRUE(SameBits(held.localPosition(), twin.localPosition()));
        world->Destroy(held);
        world->Destroy(twin);
        Frames(1);
    }
}

TEST_F(HeldAnimations, AnObjectWithSomethingNearBelowItIsNotFar) {
    SceneObject& arm = Object("Arm");
    arm.SetPosition({0, 0, 500});
    SceneObject& hand = Object("Hand", &arm);
    hand.SetLocalPosition({0, 0, -450});  // within reach of the focus
    Frames(1);
    EXPECT_FALSE(world->IsFar(arm)) << "its hand is near";
    EXPECT_FALSE(world->IsFar(hand));
    hand.SetActive(false);
    EXPECT_FALSE(world->IsFar(arm)) << "a hidden hand still stands where the arm puts it";
    // The hand is now at the arm's own place, 500 away. No frame passes before the check, so an
    // object's move counts at once, unlike a move of the focus.
    hand.SetLocalPosition({0, 0, 0});
    EXPECT_TRUE(world->IsFar(arm));
    focus->SetPosition({0, 0, 480});
    EXPECT_TRUE(world->IsFar(arm)) << "the focus counts as it stood when the frame began";
    Frames(1);
    EXPECT_FALSE(world->IsFar(arm));
}

// Behind the focus (against the way it faces) is out of sight sooner than
// the range reaches.
TEST_F(HeldAnimations, BehindTheFocusIsFarBeyondTheAwakeBehindDistance) {
    world->settings().awakeBehind = 20;
    SceneObject& o = Object("Prop");
    // The distance behind is inclusive: 20 is still near and 21 is far. A half turn swaps the
    // sides, so z -50 lies ahead and 50 behind. Straight below or beside is not behind, and there
    // only the range of 100 counts.
    const struct {
        const char* name;
        Vec3 at;
        float turn;  // the focus's turn about y, degrees
        bool far;
    } cases[] = {{"ahead, within the range", {0, 0, 90}, 0, false},
                 {"ahead, beyond the range", {0, 0, 101}, 0, true},
                 {"beside, within the range", {90, 0, 0}, 0, false},
                 {"behind, within the distance", {0, 0, -20}, 0, false},
                 {"behind, beyond the distance", {0, 0, -21}, 0, true},
                 {"behind a focus turned about", {0, 0, -50}, 180, false},
                 {"ahead of a focus turned about", {0, 0, 50}, 180, true},
                 {"straight below", {0, -50, 0}, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        o.SetPosition(c.at);
        focus->SetRotation(Quat::AxisAngle({0, 1, 0}, c.turn));
        Frames(1);
        EXPECT_EQ(world->IsFar(o), c.far);
        focus->SetRotation(Quat::Identity());
        Frames(1);
    }
    // A negative distance switches this rule off, so 90 behind is near again, being within the
    // range of 100.
    world->settings().awakeBehind = -1;
    o.SetPosition({0, 0, -90});
    Frames(1);
    EXPECT_FALSE(world->IsFar(o)) << "without the distance only the range counts";
}

TEST_F(HeldAnimations, NothingIsFarWithoutARangeOrAFocus) {
    SceneObject& o = Object("Remote");
    o.SetPosition({0, 0, 1e6f});
    Frames(1);
    EXPECT_TRUE(world->IsFar(o));
    world->settings().awakeRange = 0;
    Frames(1);
    EXPECT_FALSE(world->IsFar(o)) << "no range";
    // The range is put back first, so the missing focus is the only thing left that can make the
    // object not far.
    world->settings().awakeRange = 100;
    world->Destroy(*focus);
    Frames(2);
    EXPECT_FALSE(world->IsFar(o)) << "the focus is gone";
}

// ---------------------------------------------------------------- shatter

class MeshShatters : public EffectsTest {};

TEST_F(MeshShatters, ExplodeSentToTheObjectOrAnAncestorBreaksTheMesh) {
    SceneObject& crate = Object("Crate");
    SceneObject& lid = Object("Lid", &crate);
    MeshShatter& whole = world->AddComponent<MeshShatter>(crate);
    MeshShatter& part = world->AddComponent<MeshShatter>(lid);
    world->SendMessage(crate, "Boom");
    world->SendMessage(crate, "explode");
    EXPECT_FALSE(whole.exploded()) << "only \"Explode\", exactly";
    // Sent to the lid before the crate, so that the crate still being whole shows the message did
    // not climb.
    world->SendMessage(lid, "Explode");
    EXPECT_TRUE(part.exploded());
    EXPECT_FALSE(whole.exploded()) << "a message goes down, not up";
    world->SendMessage(crate, "Explode");
    EXPECT_TRUE(whole.exploded());

    SceneObject& hidden = Object("Hidden");
    MeshShatter& unseen = world->AddComponent<MeshShatter>(hidden);
    // Hidden only after the shatter was added, so it is the object's state when the message is
    // sent that keeps it from arriving.
    hidden.SetActive(false);
    world->SendMessage(hidden, "Explode");
    EXPECT_FALSE(unseen.exploded()) << "no messages to an inactive object";
}

}  // namespace
}  // namespace pb::test
