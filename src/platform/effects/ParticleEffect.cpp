/*
 * Runs a particle burst on a PlayClock. Play, Stop, attaching and detaching each change what
 * Listen looks at and then call it, and FrameUpdate ends a burst through Stop.
 */
#include "platform/effects/ParticleEffect.h"

#include "platform/content/Declaration.h"

namespace pb {

void ParticleEffect::Play() {
    clock_.Start(world().frame());
    ++plays_;
    Listen();
}

void ParticleEffect::Stop() {
    clock_.Stop();
    Listen();
}

// Acts only on a change, so Play on a running effect restarts its clock without joining the frames
// twice.
void ParticleEffect::Listen() {
    const bool wanted = attached_ && clock_.playing();
    if (wanted == inFrames()) {
        return;
    }
    if (wanted) {
        JoinFrames(world());
    } else {
        LeaveFrames(world());
    }
}

void ParticleEffect::OnAttach() {
    attached_ = true;
    Listen();
}

void ParticleEffect::OnDetach() {
    attached_ = false;
    Listen();
}

void ParticleEffect::OnLive() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleEffect::FrameUpdate(double dt) {
    // A looping or hidden burst does not run out.
    if (loop || !live() || !clock_.Advance(dt, world().frame())) {
        return;
    }
    // With duration 1 and frames of 0.25, the burst stops in the fourth frame after its starting
    // one.
    if (clock_.Reached(duration)) {
        Stop();
    }
}

void ParticleEffect::Declare(Declaration<ParticleEffect>& d) {
    d.Field("effect", &ParticleEffect::effect, "look of the particles")
        .Field("duration", &ParticleEffect::duration, "seconds a non-looping burst lasts")
        .Field("loop", &ParticleEffect::loop, "plays until stopped")
        .Field("playOnAwake", &ParticleEffect::playOnAwake, "plays whenever it becomes live");
}

}  // namespace pb
