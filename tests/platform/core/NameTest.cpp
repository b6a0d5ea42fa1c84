// Names: one text kept once, whatever its length, and compared like a string;
// short texts kept in place.

#include <string>

#include <gtest/gtest.h>

#include "platform/core/Name.h"
#include "platform/core/SameText.h"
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

TEST(SameText, TellsTextsApartWhereverTheyDiffer) {
    // Every length up to three whole words and a tail, with one character
    // changed at every place: the compare goes by words, then by characters.
    for (std::size_t n = 0; n <= 27; ++n) {
        std::string a;
        for (std::size_t i = 0; i < n; ++i) {
            a += static_cast<char>('a' + i % 26);
        }
        EXPECT_TRUE(SameText(a, std::string(a))) << n;
        EXPECT_FALSE(SameText(a, a + "x")) << "a longer text, " << n;
        for (std::size_t at = 0; at < n; ++at) {
            std::string b = a;
            b[at] = '#';
            EXPECT_FALSE(SameText(a, b)) << n << " differing at " << at;
        }
    }
    EXPECT_TRUE(SameText("", std::string_view()));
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
