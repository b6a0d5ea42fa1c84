#include "audio/Sfx.h"

#include "audio/AudioManager.h"

namespace pullback::sfx {

void Play(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->play(name);
    }
}

void Stop(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->stop(name);
    }
}

void PlayComplete(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->playComplete(name);
    }
}

}  // namespace pullback::sfx
