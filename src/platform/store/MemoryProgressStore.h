#pragma once
// A store that lives as long as the process: tests and `pullback run --fresh`.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/ProgressStore.h"

namespace pb {

class MemoryProgressStore final : public ProgressStore {
  public:
    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, std::int32_t value) override;

    void EndFrame() override {}
    void Close() override {}
    std::vector<std::pair<std::string, std::int32_t>> Snapshot() const override;
    // Every value in key order, without the copy Snapshot makes.
    using Values = std::map<std::string, std::int32_t, std::less<>>;
    const Values& values() const { return values_; }

  private:
    // std::less<> lets a string_view find a key without building a std::string.
    Values values_;
};

}  // namespace pb
