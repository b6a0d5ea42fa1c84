/*
 * Runs the level bot on one level or on the whole catalogue and reports what it found. Autoplay
 * checks the content directory, reads the levels' roads and then hands over to PlayOne or PlayAll.
 * PlayOne searches in this process and writes one script; PlayAll gives each level a forked
 * process, whose result travels back as text through Encode and Decode. The roads supply both the
 * level count and the names in the messages, so they are read before any level is played.
 */
#include "Autoplay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

#include "ContentDir.h"
#include "Forked.h"
#include "LevelBot.h"

namespace pb::cli {

namespace {

// hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the job count
// usable.
int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// "Chunk_Meadow, Chunk_Rail, Chunk_Finish" reads "Meadow, Rail": every level ends at the finish.
std::string RoadText(const std::vector<std::string>& road) {
    std::string text;
    for (const std::string& chunk : road) {
        if (chunk == "Chunk_Finish") {
            continue;
        }
        // A name without the prefix is kept whole, such as the "?" that LevelRoads gives for an
        // empty chunk.
        const std::string name = chunk.rfind("Chunk_", 0) == 0 ? chunk.substr(6) : chunk;
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string Seconds(double s) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << s;
    return out.str();
}

// The first line holds the numbers, the second the problem, and everything after that is the
// script. The problem must therefore stay on one line, while the script may have many. 17 digits
// bring a double back exactly.
std::string Encode(const BotResult& r) {
    std::ostringstream out;
    out << std::setprecision(17) << (r.found ? 1 : 0) << ' ' << r.shots << ' ' << r.seconds << '\n'
        << r.problem << '\n'
        << r.script;
    return out.str();
}

BotResult Decode(const std::string& text) {
    BotResult r;
    std::istringstream in(text);
    int found = 0;
    in >> found >> r.shots >> r.seconds;
    // Skips the line break after the numbers; otherwise getline would stop at it and read an empty
    // problem.
    in.ignore(1);
    std::getline(in, r.problem);
    // Tested after the problem line was read, so a text cut off before that point never counts as
    // found.
    r.found = found != 0 && static_cast<bool>(in);
    r.script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string Describe(int level, const std::vector<std::string>& road) {
    return "level " + std::to_string(level) + " (" + RoadText(road) + ")";
}

// The level must already be within range, since it indexes roads. The summary goes to stderr,
// which leaves stdout holding nothing but the script when out is "-".
int PlayOne(const AutoplayOptions& options, const std::string& contentDir,
            const std::vector<std::vector<std::string>>& roads) {
    BotOptions bot{contentDir, options.seed, options.level, options.maxShots,
                   options.jobs > 0 ? options.jobs : Cores()};
    const BotResult r = PlayLevel(bot);
    const std::string name =
        Describe(options.level, roads[static_cast<std::size_t>(options.level - 1)]);
    if (!r.found) {
        std::cerr << "pullback autoplay: " << name << ": " << r.problem << '\n';
        return 1;
    }
    if (options.out == "-") {
        std::cout << r.script;
    } else if (!WriteText(options.out, r.script)) {
        std::cerr << "pullback autoplay: cannot write \"" << options.out << "\"\n";
        return 2;
    }
    std::cerr << name << ": " << r.shots << " shots, " << Seconds(r.seconds) << " game seconds\n";
    return 0;
}

int PlayAll(const AutoplayOptions& options, const std::string& contentDir,
            const std::vector<std::vector<std::string>>& roads) {
    const int jobs = options.jobs > 0 ? options.jobs : Cores();
    // Never 0 here, because Autoplay turns away an empty catalogue, so the division below is
    // sound. With 8 jobs and 3 levels each level gets 2; with 20 levels the floor gives each 1.
    const int count = static_cast<int>(roads.size());
    // Every level in a process of its own; what cores are left over go to trying shots.
    const int perLevel = std::max(1, jobs / count);
    std::vector<ForkedWork> work;
    for (int level = 1; level <= count; ++level) {
        BotOptions bot{contentDir, options.seed, level, options.maxShots, perLevel};
        // Captured by value, since this bot is gone after its round of the loop and the work runs
        // later.
        work.push_back([bot]() { return Encode(PlayLevel(bot)); });
    }
    // Returns only when all levels are done, with the answers in level order, so the report below
    // is in that order too.
    const auto answers = RunForked(work, jobs);
    if (!options.scriptsDir.empty()) {
        std::error_code ec;
        // An error here is not reported at once: the first script written into the folder fails
        // and ends the run with 2.
        std::filesystem::create_directories(options.scriptsDir, ec);
    }
    int failures = 0;
    std::ostringstream table;
    table << "| Level | Road | Shots | Game seconds |\n|---|---|---|---|\n";
    for (int level = 1; level <= count; ++level) {
        const auto& road = roads[static_cast<std::size_t>(level - 1)];
        const BotResult r = answers[static_cast<std::size_t>(level - 1)]
                                ? Decode(*answers[static_cast<std::size_t>(level - 1)])
                                : BotResult{false, 0, 0, {}, "the bot's process failed"};
        const std::string name = Describe(level, road);
        if (!r.found) {
            std::cerr << "pullback autoplay: " << name << ": " << r.problem << '\n';
            // A level without a solution does not stop the report; the others still get their
            // scripts and lines.
            ++failures;
            continue;
        }
        if (!options.scriptsDir.empty()) {
            std::ostringstream file;
            // Padded to two digits so that names sort by level: 3 gives level-03.txt, 12 gives
            // level-12.txt.
            file << options.scriptsDir << "/level-" << std::setw(2) << std::setfill('0') << level
                 << ".txt";
            if (!WriteText(file.str(), r.script)) {
                std::cerr << "pullback autoplay: cannot write \"" << file.str() << "\"\n";
                return 2;
            }
        }
        table << "| " << level << " | " << RoadText(road) << " | " << r.shots << " | "
              << Seconds(r.seconds) << " |\n";
        if (!options.table) {
            std::cout << name << ": " << r.shots << " shots, " << Seconds(r.seconds)
                      << " game seconds\n";
        }
    }
    // Printed only when complete, so stdout never carries a table with levels left out.
    if (options.table && failures == 0) {
        std::cout << table.str();
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int Autoplay(const AutoplayOptions& options, const std::string& contentDir) {
    if (std::string problem = ContentDirProblem(contentDir); !problem.empty()) {
        std::cerr << "pullback autoplay: " << problem << '\n';
        return 2;
    }
    const auto roads = LevelRoads(contentDir, options.seed);
    if (roads.empty()) {
        std::cerr << "pullback autoplay: " << contentDir
                  << " does not boot into a game scene with levels\n";
        return 2;
    }
    if (options.all) {
        return PlayAll(options, contentDir, roads);
    }
    // PlayOne relies on this check for its index. With all set, the level number is not looked at.
    if (options.level < 1 || options.level > static_cast<int>(roads.size())) {
        std::cerr << "pullback autoplay: there is no level " << options.level << "; the game has "
                  << roads.size() << '\n';
        return 2;
    }
    return PlayOne(options, contentDir, roads);
}

}  // namespace pb::cli
