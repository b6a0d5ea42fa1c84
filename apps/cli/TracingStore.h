#pragma once
// A progress store that tells the trace of every change written through it,
// then hands everything on to the store that keeps the values. Writing the
// value already stored is not a change: games rewrite their keys often, and
// the trace is for what happened.

#include "Trace.h"
#include "platform/store/ProgressStore.h"

namespace pb::cli {

class TracingStore final : public ProgressStore {
  public:
    // Both must outlive the decorator.
    TracingStore(ProgressStore& inner, Trace& trace) : inner_(inner), trace_(trace) {}

    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    std::int32_t GetInt(std::string_view key) const override { return inner_.GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override;

    void EndFrame() override { inner_.EndFrame(); }
    void Close() override { inner_.Close(); }
    std::vector<std::pair<std::string, std::int32_t>> Snapshot() const override {
        return inner_.Snapshot();
    }

  private:
    ProgressStore& inner_;
    Trace& trace_;
};

}  // namespace pb::cli
