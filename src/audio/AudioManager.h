#pragma once
// The registry every sound is played through, by name. The first one lives
// for the whole launch (music runs on across scene loads); later ones
// destroy their own object.

#include <string>
#include <string_view>
#include <vector>

#include "audio/Sound.h"
#include "platform/core/Behaviour.h"

namespace pullback {

class AudioManager : public pb::Behaviour {
  public:
    static inline pb::Ref<AudioManager> instance;
    std::vector<Sound> sounds;

    void Init() override;
    // Starts the entry unless it is playing.
    void Play(std::string_view name);
    void Stop(std::string_view name);
    // Starts the entry from its beginning, playing or not.
    void PlayComplete(std::string_view name);
    // The same as operations the content's bindings call.
    void play(const std::string& name) { Play(name); }
    void stop(const std::string& name) { Stop(name); }
    void playComplete(const std::string& name) { PlayComplete(name); }
    static void Declare(pb::Declaration<AudioManager>& d);

  private:
    Sound* Find(std::string_view name);
    std::vector<std::string> unknown_;  // names already reported missing
};

}  // namespace pullback
