#pragma once
// What happened during the frames since the page last looked, as fixed-size
// records with their texts in one shared buffer. Both buffers keep their
// capacity from frame to frame, so a quiet frame allocates nothing. The page
// reads them through views over the module's memory and then clears them.
//
// Record: kind, object index, object generation, value, text offset, text length.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/WorldObserver.h"

namespace pb::web {

enum class EventKind : std::int32_t {
    Scene = 1,      // value: build index; text: scene name
    UiActive = 2,   // an interface object was shown (value 1) or hidden (0)
    Text = 3,       // text: the label's new text
    Sound = 4,      // value: 1 started, 0 stopped; text: the sound's name
    Log = 5,        // value: 0 normal, 1 error; text: the line
    UiChanged = 6,  // interface objects were created or destroyed: read the tree again
    Name = 7,       // value: the number the render state uses for the name in text
    Shatter = 8,    // a mesh broke into pieces; value: its record in shatters()
};

constexpr int kEventFields = 6;
// Shatter record: position xyz, rotation xyzw, size xyz (times the world scale),
// colour rgba, pieces.
constexpr int kShatterFields = 15;

class EventQueue final : public WorldObserver {
  public:
    // Room for a busy frame from the start, so that the first of each kind of
    // event in play (the first shatter, say) does not allocate either.
    EventQueue() {
        records_.reserve(256 * kEventFields);
        texts_.reserve(4096);
        shatters_.reserve(16 * kShatterFields);
    }
    // Every event is also handed to `next` (the trace of the node harness).
    void SetNext(WorldObserver* next) { next_ = next; }

    void SceneLoaded(int index, std::string_view name) override;
    void UiActiveChanged(const SceneObject& object, bool active) override;
    void TextChanged(const Text& text) override;
    void SoundChanged(const SoundSource& source, bool playing) override;
    void Spawned(const SceneObject& source, const SceneObject& copy) override;
    void ZoneContactBegan(const SceneObject& a, const SceneObject& b) override;
    void MeshShattered(const MeshShatter& shatter) override;
    void LogLine(LogLevel level, std::string_view text);
    void InterfaceChanged();
    void Name(std::int32_t id, std::string_view name);

    const std::int32_t* records() const { return records_.data(); }
    int count() const { return static_cast<int>(records_.size() / kEventFields); }
    const char* texts() const { return texts_.data(); }
    int textSize() const { return static_cast<int>(texts_.size()); }
    const float* shatters() const { return shatters_.data(); }
    // True once after interface objects came or went (a scene load, a copy with a layout).
    bool TakeInterfaceChange() {
        bool changed = interfaceChanged_;
        interfaceChanged_ = false;
        return changed;
    }
    void Clear() {
        records_.clear();
        texts_.clear();
        shatters_.clear();
    }

  private:
    void Push(EventKind kind, const SceneObject* object, std::int32_t value, std::string_view text);

    std::vector<std::int32_t> records_;
    std::string texts_;
    std::vector<float> shatters_;
    WorldObserver* next_ = nullptr;
    bool interfaceChanged_ = false;
};

}  // namespace pb::web
