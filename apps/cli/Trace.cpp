/*
 * Turns world events and direct calls into JSON lines on an output stream. An event method builds
 * the common fields with Head, adds its own, and passes the result through Dump to Write. Write
 * marks the stream dirty, and Flush pushes it out only then. End writes the closing line and shuts
 * the trace, after which Write drops whatever still arrives. CarStateOf takes the car's state in
 * the form that End prints.
 */
#include "Trace.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "boot/Tags.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/Mesh.h"
#include "platform/effects/SoundSource.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/ui/Text.h"

namespace pb::cli {

std::optional<CarState> CarStateOf(const World& world) {
    const SceneObject* car = world.FindWithTag(pullback::tags::Car);
    if (car == nullptr) {
        return std::nullopt;
    }
    CarState state;
    state.position = car->position();
    if (const auto* body = car->Get<PhysicsBody>()) {
        state.velocity = body->velocity;
    }
    // Only direct children are searched, and the first active one with a "car" mesh wins. Hidden
    // bodies are passed over; if none is shown, body stays empty and the end line has null.
    for (const SceneObject* child : car->children()) {
        const auto* mesh = child->Get<Mesh>();
        if (child->activeSelf() && mesh != nullptr && mesh->shape == "car") {
            state.body = child->name();
            break;
        }
    }
    return state;
}

namespace {

using Json = nlohmann::ordered_json;

// Rounded to 0.0001; -0 is written as 0 so that equal states print alike.
double Round4(double v) {
    // For example, 1.23456 becomes 12345.6, rounds to 12346 and gives 1.2346. A value of -0.00001
    // rounds to -0, which compares equal to 0 and so returns plain 0.0.
    double r = std::round(v * 1e4) / 1e4;
    return r == 0 ? 0.0 : r;
}

Json Vector(Vec3 v) {
    // Widened to double before rounding: a float 0.1 widened but not rounded would print as
    // 0.10000000149011612.
    return Json::array({Round4(static_cast<double>(v.x)), Round4(static_cast<double>(v.y)),
                        Round4(static_cast<double>(v.z))});
}

Json Head(const World* clock, std::string_view type) {
    Json line = Json::object();
    // The ordered JSON type keeps insertion order, so these three assignments put t, f and type in
    // front of whatever fields the caller adds.
    line["t"] = clock != nullptr ? Round4(clock->time()) : 0.0;
    line["f"] = clock != nullptr ? clock->frame() : std::uint64_t{0};
    line["type"] = type;
    return line;
}

// Content and game texts may hold any bytes; a bad UTF-8 sequence must not
// stop the run, so it is replaced rather than thrown at.
std::string Dump(const Json& line) {
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so
    // one record can't spill over into a second line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Writes to a stream it only refers to, so that stream must outlive the trace.
Trace::~Trace() { Flush(); }

void Trace::Write(const std::string& line) {
    if (ended_) {
        return;
    }
    out_ << line << '\n';
    dirty_ = true;
}

void Trace::Flush() {
    if (dirty_) {
        out_.flush();
        dirty_ = false;
    }
}

void Trace::SceneLoaded(int index, std::string_view name) {
    Json line = Head(clock_, "scene");
    line["index"] = index;
    line["name"] = name;
    Write(Dump(line));
}

// Doesn't compare with an earlier value: the caller decides what counts as a change, as
// TracingStore::SetInt does.
void Trace::Set(std::string_view key, std::int32_t value) {
    Json line = Head(clock_, "set");
    line["key"] = key;
    line["value"] = value;
    Write(Dump(line));
}

void Trace::UiActiveChanged(const SceneObject& object, bool active) {
    Json line = Head(clock_, "ui");
    line["path"] = object.Path();
    line["active"] = active;
    Write(Dump(line));
}

void Trace::TextChanged(const Text& text) {
    Json line = Head(clock_, "text");
    line["path"] = text.object().Path();
    line["text"] = text.text();
    Write(Dump(line));
}

void Trace::SoundChanged(const SoundSource& source, bool playing) {
    Json line = Head(clock_, "sound");
    line["name"] = source.displayName();
    line["what"] = playing ? "start" : "stop";
    Write(Dump(line));
}

void Trace::LogLine(LogLevel level, std::string_view text) {
    Json line = Head(clock_, "log");
    line["level"] = level == LogLevel::Error ? "error" : "info";
    line["text"] = text;
    Write(Dump(line));
}

void Trace::Ad(std::string_view service, std::string_view what) {
    Json line = Head(clock_, "ad");
    line["service"] = service;
    line["what"] = what;
    Write(Dump(line));
}

void Trace::Spawned(const SceneObject& source, const SceneObject& copy) {
    Json line = Head(clock_, "spawn");
    line["template"] = source.name();
    line["position"] = Vector(copy.position());
    Write(Dump(line));
}

void Trace::ZoneContactBegan(const SceneObject& a, const SceneObject& b) {
    const SceneObject* zone = nullptr;
    // The pair may come in either order, so both sides are tested for the car's tag and the other
    // one is reported as the zone. A contact without the car makes no line.
    if (a.tag() == pullback::tags::Car) {
        zone = &b;
    } else if (b.tag() == pullback::tags::Car) {
        zone = &a;
    } else {
        return;
    }
    Json line = Head(clock_, "zone");
    line["name"] = zone->name();
    line["tag"] = zone->tag();
    Write(Dump(line));
}

void Trace::End(const std::vector<std::pair<std::string, std::int32_t>>& store, RunFlags flags,
                const std::optional<CarState>& car) {
    Json line = Head(clock_, "end");
    // The snapshot's keys are sorted and unique, so they are appended as they come:
    // the ordered object's own insert searches every key before it (quadratic).
    Json values = Json::object();
    // The ordered object is built on a vector of pairs, and emplace_back on that base skips the
    // search for an equal key. A duplicate key in store would therefore be written twice.
    auto& entries = static_cast<Json::object_t::Container&>(values.get_ref<Json::object_t&>());
    entries.reserve(store.size());
    for (const auto& [key, value] : store) {
        entries.emplace_back(key, Json(value));
    }
    line["store"] = std::move(values);
    line["flags"] = Json{{"checkstart", flags.checkstart},
                         {"checkOver", flags.checkOver},
                         {"checkComplete", flags.checkComplete}};
    // Absent parts are written as null rather than left out, so readers find the same keys in each
    // end line.
    if (car) {
        Json c = Json::object();
        c["position"] = Vector(car->position);
        c["velocity"] = car->velocity ? Vector(*car->velocity) : Json(nullptr);
        c["body"] = car->body ? Json(*car->body) : Json(nullptr);
        line["car"] = std::move(c);
    } else {
        line["car"] = nullptr;
    }
    Write(Dump(line));
    // Set only after the write, because Write would otherwise drop the end line itself.
    ended_ = true;
    Flush();
}

}  // namespace pb::cli
