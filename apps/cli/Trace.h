#pragma once
// The trace of `pullback run`: one JSON object per line, keys always in this
// order. Tools and tests read it; keep the names and meanings stable (new
// kinds of line may be added).
//
//   every line  t      game seconds, rounded to 0.0001
//               f      frame number (0 before the first frame)
//               type   one of the kinds below
//   scene   index, name          a scene was loaded; scene 0 comes first
//   set     key, value           a saved integer changed (a new key or a new value;
//                                writing the value already stored is not a change)
//   ui      path, active         an interface object (one with a layout) was shown or hidden
//   text    path, text           a label's text changed
//   sound   name, what           a sound "start"ed (from the beginning) or "stop"ped
//   log     level, text          a log line; level "info" or "error"
//   ad      service, what        an advert service acted; service "network" or "placements"
//   spawn   template, position   a copy of a template was made: the template's name,
//                                the copy's position [x, y, z]
//   zone    name, tag            the car entered a trigger zone
//   end     store, flags, car    always the last line: store {key: value} in key order,
//                                flags {checkstart, checkOver, checkComplete},
//                                car {position [x, y, z], velocity [x, y, z] or null,
//                                body: the shown car body's name or null} or null
//
// Paths are an object's path from its root, "a/b/c". Positions and velocities
// are rounded to 0.0001, so that lines stay short and equal runs compare equal.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RunFlags.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/WorldObserver.h"

namespace pb {
class World;
}

namespace pb::cli {

struct CarState {
    Vec3 position;
    std::optional<Vec3> velocity;     // none: the car has no PhysicsBody
    std::optional<std::string> body;  // the shown child whose Mesh is a "car"
};

// The object tagged "Car" as the end line reports it, or none.
std::optional<CarState> CarStateOf(const World& world);

class Trace final : public WorldObserver {
  public:
    explicit Trace(std::ostream& out) : out_(out) {}
    ~Trace() override;

    // Lines take their t and f from this world; before one is set they read 0.
    void SetClock(const World* world) { clock_ = world; }

    void Set(std::string_view key, std::int32_t value);
    void LogLine(LogLevel level, std::string_view text);
    void Ad(std::string_view service, std::string_view what);
    // Writes the last line; nothing is written after it.
    void End(const std::vector<std::pair<std::string, std::int32_t>>& store, RunFlags flags,
             const std::optional<CarState>& car);
    // Hands what was written to the stream (called once a frame, so a crash loses little).
    void Flush();
    bool ended() const { return ended_; }

    void SceneLoaded(int index, std::string_view name) override;
    void UiActiveChanged(const SceneObject& object, bool active) override;
    void TextChanged(const Text& text) override;
    void SoundChanged(const SoundSource& source, bool playing) override;
    void Spawned(const SceneObject& source, const SceneObject& copy) override;
    // Only the car's zones make a line.
    void ZoneContactBegan(const SceneObject& a, const SceneObject& b) override;

  private:
    void Write(const std::string& line);

    std::ostream& out_;
    const World* clock_ = nullptr;
    bool ended_ = false;
    bool dirty_ = false;
};

}  // namespace pb::cli
