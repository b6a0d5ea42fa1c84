#include "boot/SavedKeys.h"

namespace pullback::keys {

namespace {
std::string Flag(const char* prefix, int index) {
    // Indexes are never negative; a sign would make a key no earlier launch wrote.
    unsigned n = index < 0 ? 0u : static_cast<unsigned>(index);
    return std::string(prefix) + std::to_string(n) + "Purchased";
}
}  // namespace

std::string IsItemPurchased(int car) { return Flag("IsItem", car); }
std::string isWeaponPurchased(int weapon) { return Flag("isWeapon", weapon); }
std::string isHealthPurchased(int pack) { return Flag("isHealth", pack); }

}  // namespace pullback::keys
