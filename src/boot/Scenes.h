#pragma once
// The game's scenes by build index, in one place. The content's scenes.json
// lists their files in this order.

#include <array>

namespace pullback::scenes {

inline constexpr int Boot = 0;      // "BootScene": the splash, the sound registry
inline constexpr int Tutorial = 1;  // "TutorialScene": the first launch's road
inline constexpr int Game = 2;      // "GameScene": the levels

struct Entry {
    int index;
    const char* name;  // the scene's own name in its file
};
inline constexpr std::array<Entry, 3> All{{
    {Boot, "BootScene"},
    {Tutorial, "TutorialScene"},
    {Game, "GameScene"},
}};

}  // namespace pullback::scenes
