#include "platform/effects/SoundSource.h"

#include "platform/content/Declaration.h"

namespace pb {

void SoundClip::Declare(RecordDeclaration<SoundClip>& d) {
    d.Field("name", &SoundClip::name, "asset name")
        .Field("length", &SoundClip::length, "seconds")
        .Field("synth", &SoundClip::synth, "how a front end may synthesise it");
}

void SoundSource::Play() {
    // A player that cannot be heard does not start (and so never claims to play).
    if (!live()) {
        return;
    }
    clock_.Start(world().frame());
    JoinFramesInPlace(*this);
    world().observer().SoundChanged(*this, true);
}

void SoundSource::Stop() {
    if (!clock_.playing()) {
        return;
    }
    clock_.Stop();
    LeaveFrames(world());
    world().observer().SoundChanged(*this, false);
}

void SoundSource::OnDetach() { LeaveFrames(world()); }

// Hidden, disabled or destroyed: a front end must not play on for it.
void SoundSource::OnUnlive() { Stop(); }

void SoundSource::FrameUpdate(double dt) {
    if (clock_.Advance(dt, world().frame()) && !loop && clock_.Reached(clip.length)) {
        Stop();
    }
}

void SoundSource::Declare(Declaration<SoundSource>& d) {
    d.Field("clip", &SoundSource::clip, "{name, length, synth}")
        .Field("volume", &SoundSource::volume, "0..1")
        .Field("pitch", &SoundSource::pitch, "0.1..3")
        .Field("loop", &SoundSource::loop, "plays until stopped")
        .Field("label", &SoundSource::label, "the name callers use; defaults to the clip's");
}

}  // namespace pb
