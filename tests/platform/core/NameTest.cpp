// Names: one text kept once, whatever its length, and compared like a string;
// short texts kept in place.

#include <string>

#include <gtest/gtest.h>

#include "platform/core/Name.h"
#include "platform/core/ShortText.h"

namespace pb {
namespace {

TEST(Name, EqualTextsShareOneCopy) {
    const std::string longText = "a name much longer than any string keeps in place";
    const Name a(longText);
    const Name b(std::string_view(longText).substr(0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(&a.str(), &b.str()) << "one copy of the text";
    EXPECT_NE(Name("Coin"), Name("Coin0"));
    EXPECT_EQ(Name(), Name(""));
    EXPECT_TRUE(Name().empty());
}

TEST(Name, ReadsAndComparesAsItsText) {
    const Name tag = "CoinPoint";
    EXPECT_EQ(tag, "CoinPoint");
    EXPECT_EQ(tag, std::string("CoinPoint"));
    EXPECT_EQ(tag, std::string_view("CoinPoint"));
    EXPECT_FALSE(tag == "Coin");
    const std::string& text = tag;
    EXPECT_EQ(text + "/x", "CoinPoint/x");
    EXPECT_EQ(tag.size(), 9u);
    EXPECT_LT(Name("Alpha"), Name("Beta")) << "ordered by text";
}

TEST(ShortText, KeepsTextsOfEveryLength) {
    const std::string atTheLimit(ShortText::kInPlace, 'x');
    const std::string beyond(ShortText::kInPlace + 1, 'y');
    for (const std::string& text :
         {std::string(), std::string("Spawn_Coin_Star"), atTheLimit, beyond}) {
        const ShortText kept(text);
        EXPECT_EQ(kept.view(), text);
        EXPECT_TRUE(kept == text);
        EXPECT_FALSE(kept == text + "z");
    }
}

}  // namespace
}  // namespace pb
