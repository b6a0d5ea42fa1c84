// What the frame allocation checks count: scene loads (the only frames that
// may allocate) and, of the frames played, those that loaded or copied a
// template.
#pragma once

#include <string_view>

#include "platform/core/WorldObserver.h"

namespace pullback::bench {

class SceneLoadCounter : public pb::WorldObserver {
  public:
    void SceneLoaded(int /*index*/, std::string_view /*name*/) override { ++loads; }
    int loads = 0;
};

struct FrameTally {
    int frames = 0;
    int building = 0;  // frames that copied a template
    int loading = 0;   // frames that loaded a scene (allowed to allocate)
    int failing = 0;   // frames that allocated though they should not
};

}  // namespace pullback::bench
