// The purchase-flag keys are texts earlier launches wrote: they must come out
// byte for byte as the catalogue spells them.

#include <string>

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"

namespace pullback {
namespace {

TEST(SavedKeysTest, FlagKeysArePrefixDecimalIndexPurchased) {
    struct Case {
        std::string key;
        const char* expected;
    };
    const Case cases[] = {
        {keys::IsItemPurchased(0), "IsItem0Purchased"},
        {keys::IsItemPurchased(3), "IsItem3Purchased"},
        {keys::IsItemPurchased(8), "IsItem8Purchased"},
        {keys::isWeaponPurchased(1), "isWeapon1Purchased"},
        {keys::isWeaponPurchased(16), "isWeapon16Purchased"},
        {keys::isHealthPurchased(0), "isHealth0Purchased"},
        {keys::isHealthPurchased(2), "isHealth2Purchased"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, c.expected);
    }
}

}  // namespace
}  // namespace pullback
