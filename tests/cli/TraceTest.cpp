// The trace's last line holds the whole store, in key order, however many keys
// a save has collected.

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../../apps/cli/Trace.h"

namespace pb::cli {
namespace {

TEST(CliTrace, EndLineHoldsEveryKeyInOrder) {
    std::vector<std::pair<std::string, std::int32_t>> store;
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
    ASSERT_EQ(values.size(), store.size());
    std::size_t i = 0;
    for (const auto& [key, value] : values.items()) {
        ASSERT_EQ(key, store[i].first);
        ASSERT_EQ(value, store[i].second);
        ++i;
    }
    EXPECT_TRUE(line["car"].is_null());
}

}  // namespace
}  // namespace pb::cli
