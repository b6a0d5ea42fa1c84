#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/effects/PlayClock.h"

namespace pb {

// A particle effect: plays until stopped, or for `duration` when not looping.
class ParticleEffect : public Component, public World::FrameUpdater {
  public:
    Name effect;  // a name front ends map to a look
    float duration = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return clock_.playing(); }
    // Times Play was called, for front ends that restart a burst.
    int plays() const { return plays_; }

    static void Declare(Declaration<ParticleEffect>& d);
    void OnAttach() override;
    void OnDetach() override;
    void OnLive() override;
    void FrameUpdate(double dt) override;

  private:
    // In the world's frame updates only while playing: most effects wait
    // idle for a burst, and a call per idle effect per frame adds up.
    void Listen();
    bool attached_ = false;
    PlayClock clock_;
    int plays_ = 0;
};

}  // namespace pb
