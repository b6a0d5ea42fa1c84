#pragma once
// The browser's progress store: the values live in memory and the page keeps
// them in localStorage. At the end of a frame that changed a value the store
// writes its values as one JSON object, which the page saves as the record.
// Writing the value already stored is not a change, so a frame that only
// rewrites keys costs the page nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/MemoryProgressStore.h"
#include "platform/store/ProgressStore.h"

namespace pb::web {

class WebStore final : public ProgressStore {
  public:
    bool HasKey(std::string_view key) const override { return values_.HasKey(key); }
    std::int32_t GetInt(std::string_view key) const override { return values_.GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override;

    void EndFrame() override;
    void Close() override { EndFrame(); }
    std::vector<std::pair<std::string, std::int32_t>> Snapshot() const override {
        return values_.Snapshot();
    }

    // Values read back from the saved record before the game starts: not a change.
    void Restore(std::string_view key, std::int32_t value) { values_.SetInt(key, value); }
    // True once after each EndFrame that found a change; `values()` then holds
    // {"key": value, ...} in key order.
    bool TakeChange();
    const std::string& values() const { return json_; }

  private:
    MemoryProgressStore values_;
    bool dirty_ = false;
    bool changed_ = false;
    std::string json_ = "{}";
};

}  // namespace pb::web
