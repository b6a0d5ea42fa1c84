// A request carries exactly what its builder was given and nothing else.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/AdRequest.h"

namespace pb {
namespace {

// One setting of a request: how a builder gives it and how a request shows it.
struct Setting {
    // Shown in failure messages only; no check depends on it.
    const char* name;
    std::function<void(AdRequest::Builder&)> give;
    std::function<bool(const AdRequest&)> carried;
};

// Each row pairs one builder call with a test that the matching field has left its default. The
// child flag is given as false on purpose: an answer of "no" must still differ from no answer at
// all, so a plain bool could not pass.
const Setting kSettings[] = {
    {"test device", [](AdRequest::Builder& b) { b.AddTestDevice("SIMULATOR"); },
     [](const AdRequest& r) { return !r.TestDevices().empty(); }},
    {"keyword", [](AdRequest::Builder& b) { b.AddKeyword("game"); },
     [](const AdRequest& r) { return !r.Keywords().empty(); }},
    {"gender", [](AdRequest::Builder& b) { b.SetGender(Gender::Male); },
     [](const AdRequest& r) { return r.UserGender() != Gender::Unknown; }},
    {"birthday",
     [](AdRequest::Builder& b) {
         b.SetBirthday({1985, 1, 1});
     },
     [](const AdRequest& r) { return r.Birthday().has_value(); }},
    {"child flag", [](AdRequest::Builder& b) { b.TagForChildDirectedTreatment(false); },
     [](const AdRequest& r) { return r.ChildDirectedTreatment() != ChildDirected::Unset; }},
    {"extra", [](AdRequest::Builder& b) { b.AddExtra("color_bg", "9B30FF"); },
     [](const AdRequest& r) { return !r.Extras().empty(); }},
};

TEST(AdRequestTest, DefaultRequestCarriesNothing) {
    // An untouched builder has to give the same empty request as the default constructor, so both
    // go through the same checks.
    for (const AdRequest& request : {AdRequest{}, AdRequest::Builder().Build()}) {
        EXPECT_TRUE(request.IsEmpty());
        for (const Setting& setting : kSettings) {
            EXPECT_FALSE(setting.carried(request)) << setting.name;
        }
    }
}

TEST(AdRequestTest, EachSettingLandsInItsOwnFieldOnly) {
    for (const Setting& given : kSettings) {
        // A fresh builder for each row keeps earlier settings from piling up and hiding a setter
        // that writes to the wrong field.
        AdRequest::Builder builder;
        given.give(builder);
        const AdRequest request = builder.Build();
        EXPECT_FALSE(request.IsEmpty()) << given.name;
        for (const Setting& other : kSettings) {
            // Comparing addresses picks out the row just given. With six rows that makes 36
            // checks, of which six expect true.
            EXPECT_EQ(other.carried(request), &other == &given)
                << "giving the " << given.name << " changed the " << other.name;
        }
    }
}

TEST(AdRequestTest, CarriesTheGivenValuesInOrder) {
    // Duplicates are put in deliberately. The repeated test device must survive as a third list
    // entry, while the repeated "color_bg" must replace the earlier value, since extras are looked
    // up by key.
    const AdRequest request = AdRequest::Builder()
                                  .AddTestDevice("SIMULATOR")
                                  .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
                                  .AddTestDevice("SIMULATOR")
                                  .AddKeyword("game")
                                  .AddKeyword("cars")
                                  .SetGender(Gender::Female)
                                  .SetBirthday({1985, 1, 2})
                                  .TagForChildDirectedTreatment(true)
                                  .AddExtra("color_bg", "000000")
                                  .AddExtra("a", "1")
                                  .AddExtra("color_bg", "9B30FF")
                                  .Build();
    EXPECT_EQ(
        request.TestDevices(),
        (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF", "SIMULATOR"}));
    EXPECT_EQ(request.Keywords(), (std::vector<std::string>{"game", "cars"}));
    EXPECT_EQ(request.UserGender(), Gender::Female);
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(request.Birthday().has_value());
    EXPECT_EQ(*request.Birthday(), (Date{1985, 1, 2}));
    EXPECT_EQ(request.ChildDirectedTreatment(), ChildDirected::Yes);
    ASSERT_EQ(request.Extras().size(), 2u) << "a repeated key keeps one entry";
    EXPECT_EQ(request.Extras().at("color_bg"), "9B30FF") << "the last value wins";
    EXPECT_EQ(request.Extras().at("a"), "1");

    // The chain above can only show Yes, so the No answer needs a request of its own.
    EXPECT_EQ(
        AdRequest::Builder().TagForChildDirectedTreatment(false).Build().ChildDirectedTreatment(),
        ChildDirected::No);
}

TEST(AdRequestTest, BuiltRequestIsNotChangedByLaterUseOfTheBuilder) {
    AdRequest::Builder builder;
    builder.AddKeyword("game");
    // Build leaves the builder usable and its settings in place: the next Build carries "game" and
    // "more" plus a gender, while this copy keeps the single keyword. A request sharing storage
    // with its builder would fail here.
    const AdRequest first = builder.Build();
    builder.AddKeyword("more").SetGender(Gender::Male);
    EXPECT_EQ(first.Keywords(), std::vector<std::string>{"game"});
    EXPECT_EQ(first.UserGender(), Gender::Unknown);
    EXPECT_NE(first, builder.Build());
}

}  // namespace
}  // namespace pb
