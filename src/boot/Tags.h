#pragma once
// Every object tag the code looks for, in one place; the content test checks
// that the content carries each. Texts are case-sensitive. A new tag goes into
// `All` too.

#include <array>

namespace pullback::tags {

inline constexpr const char* Car = "Car";                // the player's car
inline constexpr const char* MainCamera = "MainCamera";  // the camera that follows it
inline constexpr const char* Effects = "Effects";        // finish confetti, played by CamOff
// Pickups, and the markers the level lays their rows at.
inline constexpr const char* Coin = "Coin";
inline constexpr const char* Star = "Star";
inline constexpr const char* Key = "Key";
inline constexpr const char* CoinPoint = "CoinPoint";
inline constexpr const char* StarPoint = "StarPoint";
// Zones the car meets on the road.
inline constexpr const char* Hurdle = "Hurdle";
inline constexpr const char* Punch = "Punch";
inline constexpr const char* UpDown = "UpDown";
inline constexpr const char* Gap = "emptyspace";
inline constexpr const char* Breakable = "Breakable";
inline constexpr const char* BarrierRed = "BarrierRed";
inline constexpr const char* BarrierBlue = "BarrierBlue";
inline constexpr const char* CamOff = "CamOff";
inline constexpr const char* Finish = "Finish";
inline constexpr const char* Slope = "Slope";
inline constexpr const char* InAir = "InAir";
inline constexpr const char* CanTouch = "CanTouch";
inline constexpr const char* OilyRoad = "OilyRoad";
inline constexpr const char* RedArea = "RedArea";
// Ambient zones: each plays the sound of its own name while the car is inside.
inline constexpr const char* TrafficSound = "TrafficSound";
inline constexpr const char* TrainSound = "TrainSound";
inline constexpr const char* GateSound = "GateSound";
// Where crossing traffic leaves the road.
inline constexpr const char* EndPoint = "EndPoint";

inline constexpr std::array All{
    Car,   MainCamera, Effects,  Coin,      Star,         Key,         CoinPoint, StarPoint, Hurdle,
    Punch, UpDown,     Gap,      Breakable, BarrierRed,   BarrierBlue, CamOff,    Finish,    Slope,
    InAir, CanTouch,   OilyRoad, RedArea,   TrafficSound, TrainSound,  GateSound,
};

}  // namespace pullback::tags
