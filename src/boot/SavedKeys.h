#pragma once
// Every key of the saved progress, in one place. Texts are case-sensitive
// and must stay exactly so: earlier launches wrote them.

#include <string>

namespace pullback::keys {

inline constexpr const char* Tutorial = "Tutorial";      // 0: tutorial not finished; 1: finished
inline constexpr const char* Level = "level";            // level to play, from 1
inline constexpr const char* Spin = "Spin";              // finishes since the last wheel offer
inline constexpr const char* Coin = "Coin";              // coin balance
inline constexpr const char* Star = "Star";              // stars over all runs
inline constexpr const char* Key = "Key";                // keys held
inline constexpr const char* Item = "Item";              // selected car index
inline constexpr const char* TotalCoins = "TotalCoins";  // the weapon store's own balance
inline constexpr const char* Gun = "Gun";                // weapon bought last
inline constexpr const char* Health = "Health";          // health bought in the store

// Purchase flags: prefix, index in plain decimal, "Purchased".
std::string IsItemPurchased(int car);       // cars, from 0
std::string isWeaponPurchased(int weapon);  // weapons, from 1
std::string isHealthPurchased(int pack);    // health packs, from 0

}  // namespace pullback::keys
