#pragma once

#include <string>

#include "platform/effects/SoundSource.h"

namespace pullback {

// One named entry of the sound registry; `source` is its own player, made
// by the registry.
struct Sound {
    std::string SoundName;
    pb::SoundClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    pb::Ref<pb::SoundSource> source;
    static void Declare(pb::RecordDeclaration<Sound>& d);
};

}  // namespace pullback
