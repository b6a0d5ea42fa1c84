// The built `pullback` program on small fixture content made of engine
// components only: exit codes, messages, and the trace that tools read.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Starts the built program as a child process and judges it from outside, by its exit code, its
// two output streams and its trace. The CliE2e fixture gives each test a directory of its own; Run
// passes a command line on unchanged, while RunFixture adds the fixture content and a fresh store.
// Lines and OfType turn a trace into ordered JSON, so that field order can be checked too. The
// exit codes expected are 0 for success, 1 for content with mistakes and 2 for a command line,
// path or script that cannot be used.
const std::string kBin = PULLBACK_BIN;
const std::string kFixtures = std::string(PULLBACK_FIXTURE_DIR) + "/cli";
const std::string kContent = kFixtures + "/ok";
const std::string kBroken = kFixtures + "/broken";

std::string Script(const char* name) { return kFixtures + "/scripts/" + name; }

using pullback::test::ProcessResult;
using Result = ProcessResult;

std::string Slurp(const fs::path& path) { return pullback::test::ReadFile(path); }

class CliE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time in
        // separate processes out of each other's files.
        dir_ = fs::path(::testing::TempDir()) /
               ("pullback_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a directory left by a run that was cut short may
        // already carry this name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Result Run(const std::vector<std::string>& args) {
        return pullback::test::RunProgram(kBin, args, dir_);
    }

    // A run on the fixture content with a fresh store, tracing to standard output.
    Result RunFixture(std::vector<std::string> extra) {
        std::vector<std::string> args = {"run", "--content", kContent};
        // The program rejects --fresh together with --save, so --fresh is added only when the
        // caller names neither. {"--seconds", "0.5"} becomes run --content, the fixture path,
        // --fresh --seconds 0.5.
        bool store = false;
        for (const auto& a : extra) {
            store = store || a == "--save" || a == "--fresh";
        }
        if (!store) {
            args.push_back("--fresh");
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }

    // Only builds the name and creates nothing; some tests count on the path not existing.
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// A line that is not JSON fails the test but is left out of the result, so the other lines can
// still be checked. The check is an EXPECT because an ASSERT works only in a function that returns
// void.
std::vector<Json> Lines(const std::string& trace) {
    std::vector<Json> lines;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        Json j = Json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
        if (!j.is_discarded()) {
            lines.push_back(std::move(j));
        }
    }
    return lines;
}

// Copies the matching lines in trace order. A line without a type counts as having an empty one,
// so it is passed over instead of throwing.
std::vector<Json> OfType(const std::vector<Json>& lines, const char* type) {
    std::vector<Json> out;
    for (const auto& l : lines) {
        if (l.value("type", "") == type) {
            out.push_back(l);
        }
    }
    return out;
}

TEST_F(CliE2e, HelpExitsZeroAndNamesEveryOption) {
    Result top = Run({"--help"});
    EXPECT_EQ(top.code, 0);
    EXPECT_NE(top.out.find("run"), std::string::npos);
    EXPECT_NE(top.out.find("validate"), std::string::npos);

    Result run = Run({"run", "--help"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The list is kept by hand: a new option, script command or kind of trace line needs its word
    // here to be covered.
    for (const char* word :
         {"--content", "--save", "--fresh", "--seed", "--script", "--seconds", "--trace", "--ad",
          // advert settings
          "ad reward", "ad click", "nofill", "ends finish", "placement:NAME ready",
          // script commands
          "wait", "frames", "call", "click", "press", "move", "release", "tap", "set", "ad",
          // trace lines
          "scene", "ui", "text", "sound", "log", "spawn", "zone", "end"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << "run --help lacks " << word;
    }

    Result validate = Run({"validate", "--help"});
    EXPECT_EQ(validate.code, 0) << validate.err;
    EXPECT_NE(validate.out.find("--content"), std::string::npos);
}

TEST_F(CliE2e, BadCommandLineExitsTwo) {
    // Each case is a different mistake: no command, an unknown command, an unknown option, two
    // options that exclude each other, and an argument where none is taken.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frob"}, {"run", "--bogus"}, {"run", "--fresh", "--save", "x"}, {"validate", "x"}};
    for (const auto& args : cases) {
        Result r = Run(args);
        EXPECT_EQ(r.code, 2) << (args.empty() ? "(nothing)" : args[0]);
        EXPECT_NE(r.err.find("--help"), std::string::npos) << "points at the help: " << r.err;
    }
}

TEST_F(CliE2e, MissingContentDirectoryIsAClearError) {
    const std::string missing = Path("no-such-content");
    // An existing file given as the content directory, so that its message can be told apart from
    // the one for a path that does not exist.
    const std::string file = kContent + "/boot.scene.json";
    struct Case {
        std::vector<std::string> args;
        std::string dir;
        const char* reason;
    };
    const Case cases[] = {
        {{"run", "--fresh", "--content", missing}, missing, "does not exist"},
        {{"validate", "--content", missing}, missing, "does not exist"},
        {{"run", "--fresh", "--content", file}, file, "is not a directory"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args[0] << " " << c.dir;
        EXPECT_NE(r.err.find("content directory \"" + c.dir + "\" " + c.reason), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "") << "nothing ran";
    }
}

TEST_F(CliE2e, UnknownScriptCommandNamesFileAndLine) {
    const std::string script = Script("unknown_command.script");
    const std::string trace = Path("trace.jsonl");
    Result r = RunFixture({"--script", script, "--trace", trace});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(script + ":3: unknown command \"jump\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(trace)) << "nothing runs when the script is bad";

    Result missing = RunFixture({"--script", Path("none.script")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot read script"), std::string::npos) << missing.err;
}

TEST_F(CliE2e, TraceStartsWithSceneZeroAndEndsWithTheEndLine) {
    const std::string trace = Path("trace.jsonl");
    Result r = RunFixture({"--script", Script("play.script"), "--trace", trace});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "") << "the trace went to its file";
    std::vector<Json> lines = Lines(Slurp(trace));
    ASSERT_GE(lines.size(), 2u);

    std::uint64_t lastFrame = 0;
    for (const Json& l : lines) {
        ASSERT_GE(l.size(), 3u) << l.dump();
        // This relies on ordered_json, which keeps fields as written; plain nlohmann::json sorts
        // its keys and would put "f" before "t".
        auto it = l.begin();
        EXPECT_EQ(it.key(), "t") << l.dump();
        EXPECT_EQ((++it).key(), "f") << l.dump();
        EXPECT_EQ((++it).key(), "type") << l.dump();
        // Equal frames are allowed, since several lines can belong to one frame.
        EXPECT_GE(l["f"].get<std::uint64_t>(), lastFrame) << "frames only go forward";
        lastFrame = l["f"].get<std::uint64_t>();
    }

    const Json& first = lines.front();
    EXPECT_EQ(first["type"], "scene");
    EXPECT_EQ(first["index"], 0);
    EXPECT_EQ(first["name"], "BootScene");
    EXPECT_EQ(first["f"], 0);

    const Json& end = lines.back();
    ASSERT_EQ(end["type"], "end");
    EXPECT_EQ(OfType(lines, "end").size(), 1u);
    // 0.25 s + 3 + 2 frames + 1 s + 10 frames.
    EXPECT_EQ(end["f"], 15 + 3 + 2 + 60 + 10);
    // At 60 frames a second, the 90 frames counted above make 1.5 seconds.
    EXPECT_DOUBLE_EQ(end["t"].get<double>(), 1.5);
    EXPECT_EQ(end["flags"],
              Json::parse(R"({"checkstart":false,"checkOver":false,"checkComplete":false})"));
    // The fixture's car falls through the finish zone and comes to rest on the ground.
    ASSERT_TRUE(end["car"].is_object()) << end.dump();
    // Compared exactly and without a tolerance, so the car must have come fully to rest by the end
    // of the script.
    EXPECT_EQ(end["car"]["position"], Json::parse("[0.0, -1.0, 0.0]")) << end.dump();
    EXPECT_EQ(end["car"]["velocity"], Json::parse("[0.0, 0.0, 0.0]")) << end.dump();

    std::vector<Json> zones = OfType(lines, "zone");
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0]["name"], "Finish");
    EXPECT_EQ(zones[0]["tag"], "Finish");
}

TEST_F(CliE2e, SecondsSetTheLengthOfTheRun) {
    struct Case {
        std::vector<std::string> args;
        int frames;
    };
    const std::string set = Script("set.script");  // one frame
    // With neither a script nor a length, a run lasts 300 frames, or 5 seconds. Given both, the
    // longer one decides: the one-frame script with 1 second gives 60 frames, not 61, and with 0
    // seconds it still gets its 1 frame.
    const Case cases[] = {
        {{}, 300},
        {{"--seconds", "0.5"}, 30},
        {{"--seconds", "0"}, 0},
        {{"--script", set}, 1},
        {{"--script", set, "--seconds", "1"}, 60},
        {{"--script", set, "--seconds", "0"}, 1},
    };
    for (const Case& c : cases) {
        Result r = RunFixture(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        // Without --trace the lines arrive on standard output.
        std::vector<Json> lines = Lines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["type"], "end");
        EXPECT_EQ(lines.back()["f"], c.frames) << testing::PrintToString(c.args);
    }
}

TEST_F(CliE2e, ScriptSetIsTracedAndKept) {
    Result r = RunFixture({"--script", Script("set.script")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> lines = Lines(r.out);
    std::vector<Json> sets = OfType(lines, "set");
    ASSERT_EQ(sets.size(), 1u) << r.out;
    // Comparing the text and not the parsed value also fixes the order of the fields and the way
    // numbers are written.
    EXPECT_EQ(sets[0].dump(), R"({"t":0.0,"f":0,"type":"set","key":"Coins","value":7})");
    EXPECT_EQ(lines.back()["store"], Json::parse(R"({"Coins":7})"));
}

TEST_F(CliE2e, SaveFileKeepsProgressBetweenRuns) {
    const std::string save = Path("progress.sqlite");
    Result first = RunFixture({"--save", save, "--script", Script("set.script")});
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_TRUE(fs::exists(save));

    // This run has no script, so the 7 it ends with can only come from the save file.
    Result second = RunFixture({"--save", save, "--seconds", "0.1"});
    ASSERT_EQ(second.code, 0) << second.err;
    std::vector<Json> lines = Lines(second.out);
    // Values loaded from the save are not traced as "set"; only writes made during the run are.
    EXPECT_TRUE(OfType(lines, "set").empty()) << "nothing was written this time";
    EXPECT_EQ(lines.back()["store"], Json::parse(R"({"Coins":7})")) << second.out;

    // The save file still exists here, but a fresh run starts from an empty store.
    Result fresh = RunFixture({"--fresh", "--seconds", "0.1"});
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(Lines(fresh.out).back()["store"], Json::object());
}

TEST_F(CliE2e, SameScriptAndSeedGiveTheSameTrace) {
    const std::string a = Path("a.jsonl"), b = Path("b.jsonl");
    const std::vector<std::string> common = {"--script", Script("play.script"), "--seed", "3"};
    std::vector<std::string> toA = common, toB = common;
    toA.insert(toA.end(), {"--trace", a});
    toB.insert(toB.end(), {"--trace", b});
    ASSERT_EQ(RunFixture(toA).code, 0);
    ASSERT_EQ(RunFixture(toB).code, 0);
    const std::string traceA = Slurp(a);
    // Two empty traces would be equal as well, so this has to hold before the comparison means
    // anything.
    EXPECT_FALSE(traceA.empty());
    EXPECT_EQ(traceA, Slurp(b));
    // The same arguments without --trace, so this third run writes to standard output.
    Result toStdout = RunFixture(common);
    EXPECT_EQ(toStdout.out, traceA) << "\"-\" and a file get the same trace";
}

TEST_F(CliE2e, MistakesDuringTheRunAreLoggedAndTheRunGoesOn) {
    const std::string script = Script("runtime_errors.script");
    Result r = RunFixture({"--script", script});
    // Unlike an unknown command, which is refused before the run with code 2, a command that finds
    // no target only shows up while the script plays, and the run still ends with 0.
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> logs = OfType(Lines(r.out), "log");
    const char* expected[] = {
        ":1: click: no active object named \"Nobody\" with a Button",
        ":2: tap: no active object named \"Nobody\"",
        ":3: ad: no advert is showing",
    };
    // The counts must match first, because the loop indexes expected by the log's position.
    ASSERT_EQ(logs.size(), std::size(expected)) << r.out;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        EXPECT_EQ(logs[i]["level"], "error");
        EXPECT_EQ(logs[i]["text"], script + expected[i]);
    }
    EXPECT_NE(r.err.find(script + ":1: click"), std::string::npos) << "the log also goes to stderr";
}

TEST_F(CliE2e, ValidateReportsEachMistakeWithFileAndPointer) {
    Result broken = Run({"validate", "--content", kBroken});
    EXPECT_EQ(broken.code, 1) << broken.out << broken.err;
    // A message is the file, then a JSON pointer to the faulty value, here the mass of the first
    // component of the first object. Mistakes from two scene files are expected in one output, so
    // checking must go on after the first.
    EXPECT_NE(broken.out.find(kBroken + "/tutorial.scene.json: /objects/0/components/0/mass: "),
              std::string::npos)
        << broken.out;
    EXPECT_NE(broken.out.find(kBroken + "/game.scene.json: /objects/1/components/0/type: "),
              std::string::npos)
        << broken.out;
    EXPECT_EQ(broken.out.find("boot.scene.json"), std::string::npos) << "scene 0 is fine";

    Result ok = Run({"validate", "--content", kContent});
    EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
    EXPECT_NE(ok.out.find("content OK: 3 scenes"), std::string::npos) << ok.out;
}

TEST_F(CliE2e, WithoutContentGivenTheProgramReadsTheContentThatTravelsWithIt) {
    // Built in the source tree: its content, from any working directory.
    Result built = Run({"validate"});
    EXPECT_EQ(built.code, 0) << built.out << built.err;
    EXPECT_NE(built.out.find("content OK"), std::string::npos) << built.out;

    // A copy away from the source tree finds none there, and says where it looked.
    const fs::path release = dir_ / "a" / "b" / "release";
    const fs::path copy = release / "pullback";
    fs::create_directories(release);
    std::error_code ec;
    // A hard link saves copying the program but fails when the temporary directory is on another
    // file system. The error_code form reports that without throwing, and a real copy is made
    // instead.
    fs::create_hard_link(kBin, copy, ec);
    if (ec) {
        fs::copy_file(kBin, copy);
    }
    Result none = pullback::test::RunProgram(copy.string(), {"validate"}, dir_);
    EXPECT_EQ(none.code, 2) << none.out << none.err;
    EXPECT_NE(none.err.find("no content found beside the program"), std::string::npos) << none.err;
    // The message must hold the full path beside the copy, not the one in the source tree.
    EXPECT_NE(none.err.find((release / "content").string()), std::string::npos) << none.err;
    EXPECT_EQ(none.out, "");

    // With a content folder beside it, that one.
    fs::create_directory_symlink(kContent, release / "content");
    Result beside = pullback::test::RunProgram(copy.string(), {"validate"}, dir_);
    EXPECT_EQ(beside.code, 0) << beside.out << beside.err;
    EXPECT_NE(beside.out.find("content OK: 3 scenes"), std::string::npos) << beside.out;
    // The same program now names a directory created moments ago as its default, so the default is
    // worked out when the program runs and is not fixed at build time.
    Result help = pullback::test::RunProgram(copy.string(), {"run", "--help"}, dir_);
    EXPECT_NE(help.out.find("(default: " + (release / "content").string() + ")"), std::string::npos)
        << help.out;
}

}  // namespace
