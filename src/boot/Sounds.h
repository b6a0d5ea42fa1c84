#pragma once
// Every sound name the code plays, in one place; the content test checks that
// the sound registry holds each. Texts are case-sensitive. A new name goes
// into `All` too.

#include <array>

namespace pullback::sounds {

inline constexpr const char* Bg = "Bg";  // the music
inline constexpr const char* CarDrag = "CarDrag";
inline constexpr const char* Boost = "Boost";
inline constexpr const char* CarRun = "CarRun";
inline constexpr const char* CarSlowDown = "CarSlowDown";
inline constexpr const char* CarSlowBack = "CarSlowBack";
inline constexpr const char* Hurdle = "Hurdle";
inline constexpr const char* PunchHit = "PunchHit";
inline constexpr const char* WoodenHit = "WoodenHit";
inline constexpr const char* BlockHit = "BlockHit";
inline constexpr const char* Coin = "Coin";
inline constexpr const char* Star = "Star";
inline constexpr const char* Complete = "Complete";
inline constexpr const char* ChestOpen = "ChestOpen";
// Played by the ambient zones of the same tag.
inline constexpr const char* TrafficSound = "TrafficSound";
inline constexpr const char* TrainSound = "TrainSound";
inline constexpr const char* GateSound = "GateSound";

inline constexpr std::array All{
    Bg,       CarDrag, Boost, CarRun,   CarSlowDown, CarSlowBack,  Hurdle,     PunchHit,  WoodenHit,
    BlockHit, Coin,    Star,  Complete, ChestOpen,   TrafficSound, TrainSound, GateSound,
};

}  // namespace pullback::sounds
