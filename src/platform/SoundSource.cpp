/*
 * Tracks whether a sound is playing and for how long by adding up frame times, and tells the
 * world's observer about starts and stops. Attaching signs the source up for frame updates, which
 * is what lets a clip that does not loop end by itself, through the same Stop that callers use.
 */
#include "platform/SoundSource.h"

#include "platform/Declaration.h"

namespace pb {

void SoundClip::Declare(RecordDeclaration<SoundClip>& d) {
    d.Field("name", &SoundClip::name, "asset name")
        .Field("length", &SoundClip::length, "seconds")
        .Field("synth", &SoundClip::synth, "how a front end may synthesise it");
}

// Calling this while already playing restarts the clock at 0 and notifies the observer again.
void SoundSource::Play() {
    playing_ = true;
    elapsed_ = 0;
    world().observer().SoundChanged(*this, true);
}

void SoundSource::Stop() {
    // Keeps the observer from hearing a stop for a sound that is not playing.
    if (!playing_) {
        return;
    }
    playing_ = false;
    world().observer().SoundChanged(*this, false);
}

void SoundSource::OnAttach() { world().AddFrameUpdater(this); }
void SoundSource::OnDetach() { world().RemoveFrameUpdater(this); }

void SoundSource::FrameUpdate(double dt) {
    if (!playing_) {
        return;
    }
    elapsed_ += dt;
    // With a length of 0.5 and frames of 0.25 the second update reaches 0.5 and stops; a looping
    // source skips the test and plays on.
    if (!loop && elapsed_ >= clip.length) {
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
