#include "audio/AudioManager.h"

#include <algorithm>

#include "platform/content/Declaration.h"
#include "platform/core/SameText.h"
#include "platform/core/World.h"

namespace pullback {

void Sound::Declare(pb::RecordDeclaration<Sound>& d) {
    // `source` is left out on purpose: the registry makes it at Init.
    d.Field("SoundName", &Sound::SoundName, "the name callers use; exact, case-sensitive")
        .Field("clip", &Sound::clip, "{name, length, synth}")
        .Field("volume", &Sound::volume, "0..1, copied to the player")
        .Field("pitch", &Sound::pitch, "0.1..3, copied to the player")
        .Field("loop", &Sound::loop, "plays until stopped");
}

void AudioManager::Init() {
    // The first registry serves the whole launch; any later one (a reloaded
    // scene that holds it again) removes itself and touches nothing else.
    if (AudioManager* first = instance.get(); first != nullptr && first != this) {
        world().Destroy(object());
        return;
    }
    instance = this;
    world().MarkPersistent(object());
    for (Sound& sound : sounds) {
        pb::SoundSource& source = world().AddComponent<pb::SoundSource>(object());
        source.clip = sound.clip;
        source.volume = sound.volume;
        source.pitch = sound.pitch;
        source.loop = sound.loop;
        source.label = sound.SoundName;
        sound.source = &source;
    }
}

Sound* AudioManager::Find(std::string_view name) {
    // A few dozen entries: a scan is as fast as a map and keeps "first wins".
    for (Sound& sound : sounds) {
        if (pb::SameText(sound.SoundName, name)) {
            return &sound;
        }
    }
    // A name no entry has is a slip in code or content: say so once, not every frame.
    if (std::find(unknown_.begin(), unknown_.end(), name) == unknown_.end()) {
        unknown_.emplace_back(name);
        world().log().Error("AudioManager: no sound named \"" + std::string(name) + "\"");
    }
    return nullptr;
}

void AudioManager::Play(std::string_view name) {
    Sound* sound = Find(name);
    pb::SoundSource* source = sound != nullptr ? sound->source.get() : nullptr;
    if (source != nullptr && !source->isPlaying()) {
        source->Play();
    }
}

void AudioManager::Stop(std::string_view name) {
    Sound* sound = Find(name);
    pb::SoundSource* source = sound != nullptr ? sound->source.get() : nullptr;
    if (source != nullptr && source->isPlaying()) {
        source->Stop();
    }
}

void AudioManager::PlayComplete(std::string_view name) {
    Sound* sound = Find(name);
    if (pb::SoundSource* source = sound != nullptr ? sound->source.get() : nullptr) {
        source->Play();
    }
}

void AudioManager::Declare(pb::Declaration<AudioManager>& d) {
    d.Field("sounds", &AudioManager::sounds, "the named entries, in lookup order")
        .Op("play", &AudioManager::play)
        .Op("stop", &AudioManager::stop)
        .Op("playComplete", &AudioManager::playComplete)
        .Slot(&AudioManager::instance);
}

}  // namespace pullback
