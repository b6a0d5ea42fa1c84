#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace pb {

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

}  // namespace pb
