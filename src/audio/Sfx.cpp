/*
 * Forwards each call to the AudioManager in the slot, looked up afresh every time, so callers may
 * run before one exists or after it is gone.
 */
#include "audio/Sfx.h"

#include "audio/AudioManager.h"

namespace pullback::sfx {

void Play(std::string_view name) {
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->Play(name);
    }
}

void Stop(std::string_view name) {
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->Stop(name);
    }
}

void PlayComplete(std::string_view name) {
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->PlayComplete(name);
    }
}

}  // namespace pullback::sfx
