#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Shared.h"
#include "platform/core/World.h"
#include "platform/effects/PlayClock.h"

namespace pb {

template <class R>
class RecordDeclaration;

// One key of an animation track: a value (one number or three) at a time.
struct AnimationKey {
    float time = 0;
    std::vector<float> value;
    static void Declare(RecordDeclaration<AnimationKey>& d);
};

// A property of the animation's object over time, linear between keys.
struct AnimationTrack {
    // "fillAmount" (the object's Image), "localPosition", "localScale", "localEuler".
    std::string property;
    std::vector<AnimationKey> keys;
    static void Declare(RecordDeclaration<AnimationTrack>& d);
};

// Plays its tracks from the start whenever it becomes live (enabled or its
// object shown), once or in a loop. With `holdWhenFar`, its clock runs on
// while its object is far (World::IsFar) but the pose is not applied until
// the object comes near again (or the animation stops being live), so what
// is near always stands where it would have stood.
class Animation : public Component, public World::FrameUpdater {
  public:
    Shared<std::vector<AnimationTrack>> tracks;  // copies share their template's
    bool loop = false;
    bool holdWhenFar = false;

    bool isPlaying() const { return clock_.playing(); }
    double time() const { return clock_.elapsed(); }
    double length() const;

    static void Declare(Declaration<Animation>& d);
    void Validate(std::vector<std::string>& problems) const override;
    void OnDetach() override;
    void OnLive() override;
    void OnUnlive() override;
    void FrameUpdate(double dt) override;

  private:
    // In the world's frame updates only while its clock runs or a pose
    // waits: most animations are on templates or have ended.
    void Listen();
    void Step(double dt);
    void Apply();
    void ApplyStill();
    void SampleAll(double t);
    enum class Property : std::uint8_t { Other, FillAmount, LocalPosition, LocalScale, LocalEuler };
    static Property PropertyOf(std::string_view name);
    // What the tracks say that stays while the list does, worked out once
    // per list: an assignment or an Edit gives tracks a list of its own (the
    // reference kept here holds the old one, so the new never takes its place).
    static constexpr std::size_t kKeptTracks = 4;
    // Between two keys of one value (and past the last key) a track's sample
    // is that value whatever the time: while every track is in such a stretch,
    // a prop that holds still between moves is not sampled again.
    struct KeptTrack {
        Property property = Property::Other;
        bool writes = false;      // it has keys
        std::size_t segment = 0;  // the search for the time's keys may start here
        Vec3 still;               // its sample in the still stretch
        Quat stillTurn;           // the same as a rotation, for localEuler
    };
    struct Kept {
        Shared<std::vector<AnimationTrack>> list;
        double end = 0;  // length()
        // Every track's keys in time order: the next search may start at the
        // last segment found, if that is not past the time, and a segment
        // stays the one found for every time up to its next key.
        bool inOrder = false;
        std::size_t count = 0;  // tracks kept, all of them when inOrder
        std::array<KeptTrack, kKeptTracks> tracks{};
        double stillFrom = 1;  // [stillFrom, stillTo): every track is still
        double stillTo = 0;
    };
    const Kept& Know() {
        if (&kept_.list.get() != &tracks.get()) {
            KnowAgain();
        }
        return kept_;
    }
    void KnowAgain();
    PlayClock clock_;
    Kept kept_;
    bool held_ = false;  // the pose at the clock's time waits to be applied
};

}  // namespace pb
