#include "platform/effects/ParticleEffect.h"

#include "platform/content/Declaration.h"
#include "platform/core/TimeSlack.h"

namespace pb {

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0;
    startFrame_ = world().frame();
    ++plays_;
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::OnAttach() { JoinFrames(world()); }
void ParticleEffect::OnDetach() { LeaveFrames(world()); }

void ParticleEffect::OnLive() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleEffect::FrameUpdate(double dt) {
    // The frame Play was called in was already under way: its time does not count.
    if (!playing_ || loop || !live() || world().frame() == startFrame_) {
        return;
    }
    elapsed_ += dt;
    if (elapsed_ + kTimeSlack >= duration) {
        playing_ = false;
    }
}

void ParticleEffect::Declare(Declaration<ParticleEffect>& d) {
    d.Field("effect", &ParticleEffect::effect, "look of the particles")
        .Field("duration", &ParticleEffect::duration, "seconds a non-looping burst lasts")
        .Field("loop", &ParticleEffect::loop, "plays until stopped")
        .Field("playOnAwake", &ParticleEffect::playOnAwake, "plays whenever it becomes live");
}

}  // namespace pb
