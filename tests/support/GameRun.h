#pragma once
// Whole runs of the built `pullback` program on the real content: a script
// in, the trace's JSON lines out, with helpers to find lines in order.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/Process.h"

namespace pullback::test {

struct GameTrace {
    using Json = nlohmann::json;

    int code = -1;
    std::string err;
    std::vector<Json> lines;

    // Index of the first line at or after `from` that matches, or -1.
    int Find(const std::function<bool(const Json&)>& match, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines.size()); ++i) {
            if (match(lines[static_cast<std::size_t>(i)])) {
                return i;
            }
        }
        return -1;
    }
    int Find(const std::string& type, const std::string& key, const Json& value,
             int from = 0) const {
        return Find(
            [&](const Json& l) { return l["type"] == type && l.value(key, Json()) == value; },
            from);
    }
    int Count(const std::function<bool(const Json&)>& match) const {
        int n = 0;
        for (const Json& l : lines) {
            n += match(l) ? 1 : 0;
        }
        return n;
    }
    const Json& End() const { return lines.back(); }
};

// Runs `pullback run` on the real content with `script` as its script; `args` go before
// the script (a --save FILE, or nothing for a fresh store).
inline GameTrace PlayScript(const std::string& script, std::vector<std::string> args = {}) {
    namespace fs = std::filesystem;
    const fs::path scratch = ::testing::TempDir();
    const fs::path file =
        scratch / ("pullback_play_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    {
        std::ofstream out(file);
        out << script << "\n";
    }
    bool store = false;
    for (const auto& a : args) {
        store = store || a == "--save" || a == "--fresh";
    }
    std::vector<std::string> all = {"run", "--content", PULLBACK_CONTENT_DIR};
    if (!store) {
        all.emplace_back("--fresh");
    }
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--script", file.string(), "--trace", "-"});
    const ProcessResult run = RunProgram(PULLBACK_BIN, all, scratch);
    fs::remove(file);
    GameTrace t;
    t.code = run.code;
    t.err = run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        GameTrace::Json j = GameTrace::Json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
        if (!j.is_discarded()) {
            t.lines.push_back(std::move(j));
        }
    }
    return t;
}

// The first game level whose road starts with `chunk`, as a script's first lines.
inline std::string OnLevelStartingWith(const std::string& chunk) {
    using Json = nlohmann::json;
    const Json scene =
        Json::parse(ReadFile(std::filesystem::path(PULLBACK_CONTENT_DIR) / "game.scene.json"));
    for (const Json& o : scene["objects"]) {
        if (o.value("name", "") != "LevelManager") {
            continue;
        }
        const Json& levels = o["components"][0]["levels"];
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (levels[i]["levelChunks"][0] == "$" + chunk) {
                return "set Tutorial 1\nset level " + std::to_string(i + 1) + "\n";
            }
        }
    }
    ADD_FAILURE() << "no game level starts with " << chunk;
    return "";
}

// Matchers for Find: the store set `key` to `value`; the interface object at `path` shown or
// hidden.
inline auto Set(const std::string& key, int value) {
    return [=](const GameTrace::Json& l) {
        return l["type"] == "set" && l["key"] == key && l["value"] == value;
    };
}
inline auto Ui(const std::string& path, bool active) {
    return [=](const GameTrace::Json& l) {
        return l["type"] == "ui" && l["path"] == path && l["active"] == active;
    };
}

// The script ran to its end and the trace closed with the end line, no error logged.
inline void ExpectCompleteRun(const GameTrace& t) {
    ASSERT_EQ(t.code, 0) << t.err;
    ASSERT_FALSE(t.lines.empty());
    ASSERT_EQ(t.End()["type"], "end") << t.End().dump();
    EXPECT_EQ(t.Find("log", "level", "error"), -1) << t.err;
}

}  // namespace pullback::test
