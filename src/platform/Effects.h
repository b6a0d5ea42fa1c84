#pragma once
// Visual effects as state for front ends to show.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/World.h"

namespace pb {

template <class R>
class RecordDeclaration;

// A particle effect: plays until stopped, or for `duration` when not looping.
class ParticleEffect : public Component, public World::FrameUpdater {
  public:
    std::string effect;  // a name front ends map to a look
    float duration = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Times Play was called, for front ends that restart a burst.
    int plays() const { return plays_; }

    static void Declare(Declaration<ParticleEffect>& d);
    void OnAttach() override;
    void OnDetach() override;
    void OnLive() override;
    void FrameUpdate(double dt) override;

  private:
    bool playing_ = false;
    double elapsed_ = 0;
    std::uint64_t startFrame_ = 0;
    int plays_ = 0;
};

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
// object shown), once or in a loop.
class Animation : public Component, public World::FrameUpdater {
  public:
    std::vector<AnimationTrack> tracks;
    bool loop = false;

    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    double length() const;

    static void Declare(Declaration<Animation>& d);
    void Validate(std::vector<std::string>& problems) const override;
    void OnAttach() override;
    void OnDetach() override;
    void OnLive() override;
    void OnUnlive() override;
    void FrameUpdate(double dt) override;

  private:
    void Apply();
    bool playing_ = false;
    double time_ = 0;
    std::uint64_t startFrame_ = 0;
};

// Breaks its object's mesh into pieces when sent the message "Explode".
class MeshShatter : public Component {
  public:
    int pieces = 12;
    bool exploded() const { return exploded_; }
    bool OnMessage(std::string_view message) override;
    static void Declare(Declaration<MeshShatter>& d);

  private:
    bool exploded_ = false;
};

// How an object looks, for front ends: a shape, its size and colour.
class Mesh : public Component {
  public:
    std::string shape = "box";  // box, cylinder, sphere, wedge, car, coin, star, key, chest ...
    Vec3 size{1, 1, 1};
    Color color;
    static void Declare(Declaration<Mesh>& d);
};

}  // namespace pb
