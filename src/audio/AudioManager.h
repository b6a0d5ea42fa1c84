#pragma once
// The registry every sound is played through, by name. The first one lives
// for the whole launch (music runs on across scene loads); later ones
// destroy their own object.

#include <string>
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
    void play(const std::string& name);
    void stop(const std::string& name);
    // Starts the entry from its beginning, playing or not.
    void playComplete(const std::string& name);
    static void Declare(pb::Declaration<AudioManager>& d);

  private:
    Sound* Find(const std::string& name);
    std::vector<std::string> unknown_;  // names already reported missing
};

}  // namespace pullback
