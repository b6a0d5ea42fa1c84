// The trace: its last line holds the whole store, in key order, however many
// keys a save has collected; of the engine's trigger contacts it keeps only
// the car's, naming the other side.

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/Trace.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/CaseName.h"

namespace pb::cli {
namespace {

// Writes a Trace into a string stream and compares the text it leaves behind. One test parses the
// end line back as ordered JSON, so the order of keys in the text survives into the comparison;
// the other puts two tagged objects in a World, reports one contact between them and compares the
// raw line. Both keep the Trace in an inner block, so it is destroyed before the stream is read.
TEST(CliTrace, EndLineHoldsEveryKeyInOrder) {
    std::vector<std::pair<std::string, std::int32_t>> store;
    // Padding to five digits makes text order equal to number order: 42 becomes "k00042" with the
    // value 42 - 10000 = -9958. The values run from -10000 to 9999, so negatives and zero are
    // covered.
    for (int i = 0; i < 20000; ++i) {
        const std::string digits = std::to_string(i);
        store.emplace_back("k" + std::string(5 - digits.size(), '0') + digits, i - 10000);
    }
    std::ostringstream out;
    {
        Trace trace(out);
        trace.End(store, RunFlags{}, std::nullopt);
        trace.Set("late", 1);  // nothing follows the end line
    }
    const std::string text = out.str();
    ASSERT_EQ(text.find('\n'), text.size() - 1) << "one line";
    const auto line = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(line["type"], "end");
    const auto& values = line["store"];
    // The sizes must agree first, because the loop below indexes store by its own counter.
    ASSERT_EQ(values.size(), store.size());
    std::size_t i = 0;
    for (const auto& [key, value] : values.items()) {
        ASSERT_EQ(key, store[i].first);
        ASSERT_EQ(value, store[i].second);
        ++i;
    }
    EXPECT_TRUE(line["car"].is_null());
}

struct ZoneCase {
    const char* label;
    const char* tagA;
    const char* tagB;
    const char* line;  // what follows the line's head, or "" for no line
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.label; }

class TraceZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(TraceZones, OnlyTheCarsContactsMakeALine) {
    const ZoneCase& c = GetParam();
    ComponentRegistry registry;
    Log log;
    World world(registry, log);
    SceneObject& a = world.CreateObject("A");
    a.SetTag(c.tagA);
    SceneObject& b = world.CreateObject("B");
    b.SetTag(c.tagB);
    std::ostringstream out;
    {
        Trace trace(out);
        trace.ZoneContactBegan(a, b);
        trace.Flush();
    }
    const std::string text = out.str();
    if (*c.line == '\0') {
        EXPECT_EQ(text, "");
    } else {
        EXPECT_EQ(text, std::string(R"({"t":0.0,"f":0,"type":"zone",)") + c.line + "}\n");
    }
}

// The car stands once on each side, so the expected name changes with it: B when A is the car, A
// when B is.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceZones,
    ::testing::Values(ZoneCase{"CarFirst", "Car", "Coin", R"("name":"B","tag":"Coin")"},
                      ZoneCase{"CarSecond", "Finish", "Car", R"("name":"A","tag":"Finish")"},
                      ZoneCase{"NoCar", "Coin", "Finish", ""},
                      ZoneCase{"CaseMatters", "car", "Coin", ""}),
    pb::test::CaseName());

}  // namespace
}  // namespace pb::cli
