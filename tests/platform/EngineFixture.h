/*
 * Builds a world around a registry, a log and an in-memory store, and gives it a behaviour whose
 * hooks write through one static journal pointer. The fixture aims that pointer at its own vector
 * before the world is built and clears it once the world is gone, so a hook run during tear-down
 * can still be recorded. Tests create objects and probes, step the world in sixtieths of a second,
 * then read the journal back by hook, object or frame. Each hook notes itself before it runs the
 * test's callback, so whatever the callback sets off is journalled after its cause.
 */
#pragma once
// A world with the engine's types and one test behaviour, Probe, that writes
// every hook it gets into a journal ("frame hook object"), so tests can
// compare the order of hooks with the order the engine promises.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/World.h"
#include "platform/store/MemoryProgressStore.h"
#include "platform/ui/Text.h"

namespace pb::test {

// Equality includes the frame, so a list of expected entries fixes when a hook ran as well as its
// place in the order.
struct Entry {
    std::uint64_t frame;
    std::string hook;
    std::string object;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// GoogleTest prints a failed comparison through this; it has to stay in the namespace of Entry to
// be found.
inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.frame << " " << e.hook << " " << e.object;
}

class Probe : public Behaviour {
  public:
    // Scene-data fields, one of each kind the loader and the cloner handle.
    std::string label;
    float number = 0;
    int count = 0;
    bool flag = false;
    Vec3 offset;
    std::vector<int> items;
    Ref<SceneObject> other;
    Ref<Probe> peer;
    std::vector<Ref<SceneObject>> others;
    Ref<Text> text;
    Prefab prefab;

    // Raised by the two ops: Ping adds 1, Add adds its argument, so Add(3) and Add(4) leave 7 in
    // added.
    int pings = 0;
    int added = 0;
    std::string labelAtInit;       // what the fields held when the hooks began
    Ref<SceneObject> foundAtInit;  // with label "find:Name", what Find gave in Init
    // Hooks a test wants to act in (set after the object exists).
    std::function<void(Probe&)> onInit, onActivate, onBegin, onTick, onPhysicsTick, onDeactivate,
        onPing, onTapped;

    // Shared by all probes and not owned. While it is null, Note drops the entry.
    static inline std::vector<Entry>* journal = nullptr;
    static inline Ref<Probe> instance;

    // Only what is listed here is declared; the counters, the values kept by Init and the
    // callbacks are plain members that tests use directly.
    static void Declare(Declaration<Probe>& d) {
        d.Field("label", &Probe::label, "a name for messages")
            .Field("number", &Probe::number, "any number")
            .Field("count", &Probe::count, "any integer")
            .Field("flag", &Probe::flag, "any switch")
            .Field("offset", &Probe::offset, "any vector")
            .Field("items", &Probe::items, "integers")
            .Field("other", &Probe::other, "an object")
            .Field("peer", &Probe::peer, "another probe")
            .Field("others", &Probe::others, "objects")
            .Field("text", &Probe::text, "a text component")
            .Field("prefab", &Probe::prefab, "a template")
            .Op("Ping", &Probe::Ping)
            .Op("Add", &Probe::Add)
            .Slot(&Probe::instance);
    }

    void Ping() {
        ++pings;
        Note("Ping");
        Run(onPing);
    }
    void Add(int n) { added += n; }

    // The label decides what happens here. The callback comes last, so it sees labelAtInit,
    // foundAtInit and instance already set, and changing label in it leaves the kept copy alone.
    void Init() override {
        Note("Init");
        labelAtInit = label;
        // Searching backwards from position 0 can match only at the start. "find:Wheel" passes and
        // substr(5) leaves "Wheel"; "xfind:Wheel" does not pass.
        if (label.rfind("find:", 0) == 0) {
            foundAtInit = world().Find(label.substr(5));
        }
        if (label == "main") {
            instance = this;
        }
        Run(onInit);
    }
    void Activate() override {
        Note("Activate");
        Run(onActivate);
    }
    void Begin() override {
        Note("Begin");
        Run(onBegin);
    }
    void Tick() override {
        Note("Tick");
        Run(onTick);
    }
    void PhysicsTick() override {
        Note("PhysicsTick");
        Run(onPhysicsTick);
    }
    void Deactivate() override {
        Note("Deactivate");
        Run(onDeactivate);
    }
    void Tapped() override {
        Note("Tapped");
        Run(onTapped);
    }

    // Frame and name are copied at the moment of the call, so renaming an object later leaves its
    // old entries as they were.
    void Note(const std::string& hook) {
        if (journal != nullptr) {
            journal->push_back({world().frame(), hook, object().name()});
        }
    }

  private:
    // Calling an empty std::function throws, so hooks without a callback stop here.
    void Run(const std::function<void(Probe&)>& f) {
        if (f) {
            f(*this);
        }
    }
};

class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() {
        RegisterEngineTypes(registry);
        registry.Register<Probe>("Probe");
        log.SetEcho(false);
        // Only errors get a prefix, which lets a test tell them from other lines by text alone.
        log.SetSink([this](LogLevel level, std::string_view text) {
            logLines.push_back((level == LogLevel::Error ? "error: " : "") + std::string(text));
        });
        Probe::journal = &journal;
        world = std::make_unique<World>(registry, log, WorldServices{&store});
        world->SetContentDir(kFixtures);
    }
    // The world goes first, while the journal, log and store it was given still exist; the pointer
    // is cleared only after that.
    ~EngineFixture() override {
        world.reset();
        Probe::journal = nullptr;
        if (!scratch_.empty()) {
            // With an error code remove_all reports failure instead of throwing, and an exception
            // leaving a destructor would end the whole test run.
            std::error_code ec;
            std::filesystem::remove_all(scratch_, ec);
        }
    }

    static constexpr const char* kFixtures = PULLBACK_FIXTURE_DIR "/core";
    static std::string Fixture(const std::string& name) {
        return std::string(kFixtures) + "/" + name;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Frame(1.0 / 60.0);
        }
    }

    SceneObject& Object(const std::string& name, SceneObject* parent = nullptr) {
        return world->CreateObject(name, parent);
    }
    Probe& AddProbe(SceneObject& object) { return world->AddComponent<Probe>(object); }
    // An object with a probe, created live.
    Probe& ProbeObject(const std::string& name, SceneObject* parent = nullptr) {
        return AddProbe(Object(name, parent));
    }

    // Hooks of one kind, or of one object, in the order they ran.
    std::vector<Entry> Only(const std::string& hook) const {
        std::vector<Entry> out;
        for (const auto& e : journal) {
            if (e.hook == hook) {
                out.push_back(e);
            }
        }
        return out;
    }
    int CountOf(const std::string& hook, const std::string& object) const {
        int n = 0;
        // The conditional binds more loosely than &&, so an entry adds 1 only when both hook and
        // object match.
        for (const auto& e : journal) {
            n += e.hook == hook && e.object == object ? 1 : 0;
        }
        return n;
    }
    // "hook object" lines of one frame, leaving out one kind of hook if asked.
    std::vector<std::string> FrameLines(std::uint64_t frame, const std::string& skip = {}) const {
        std::vector<std::string> out;
        for (const auto& e : journal) {
            if (e.frame == frame && e.hook != skip) {
                out.push_back(e.hook + " " + e.object);
            }
        }
        return out;
    }

    // Writes files into a fresh directory of this test and returns its path.
    std::string WriteFiles(const std::map<std::string, std::string>& files) {
        // The directory is made on the first call and reused, so later calls in the same test add
        // to it or overwrite files of the same name.
        if (scratch_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "pb-core-XXXXXX").string();
            // mkdtemp replaces the X's in place, which is why pattern is a writable string and
            // holds the real path afterwards.
            scratch_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        }
        for (const auto& [name, text] : files) {
            std::filesystem::path p = std::filesystem::path(scratch_) / name;
            // Names may contain folders: "a/b.txt" first creates "a".
            std::filesystem::create_directories(p.parent_path());
            // The stream is a temporary, closed at the end of this statement, so the text is
            // written out before the path is returned.
            std::ofstream(p) << text;
        }
        return scratch_;
    }

    ComponentRegistry registry;
    Log log;
    std::vector<std::string> logLines;
    MemoryProgressStore store;
    std::vector<Entry> journal;
    std::unique_ptr<World> world;

  private:
    std::string scratch_;
};

}  // namespace pb::test
