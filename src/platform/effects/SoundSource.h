#pragma once
// A sound player. Front ends make the noise; the engine keeps the state:
// playing from the start, stopped, and a non-looping clip ending after its
// length in game time, counted from the moment of Play. Only a live player
// plays: one that is hidden, disabled or destroyed stops.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/effects/PlayClock.h"

namespace pb {

template <class R>
class RecordDeclaration;

// A sound asset: a name, its length, and how a front end may synthesise it.
struct SoundClip {
    std::string name;
    float length = 1;   // seconds
    std::string synth;  // e.g. "tone 440 0.2", "noise", "engine 80"
    static void Declare(RecordDeclaration<SoundClip>& d);
};

class SoundSource : public Component, public World::FrameUpdater {
  public:
    SoundClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    // The name callers know the sound by; the trace reports it. Defaults to the clip's name.
    std::string label;

    void Play();
    void Stop();
    bool isPlaying() const { return clock_.playing(); }
    double playedFor() const { return clock_.elapsed(); }
    const std::string& displayName() const { return label.empty() ? clip.name : label; }

    static void Declare(Declaration<SoundSource>& d);
    void OnDetach() override;
    void OnUnlive() override;
    void FrameUpdate(double dt) override;

  private:
    // In the world's frame updates only while playing, in its place among
    // the others (the order in which sounds that end together stop).
    PlayClock clock_;
};

}  // namespace pb
