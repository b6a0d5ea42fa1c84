#include "LevelBot.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "Forked.h"
#include "SceneView.h"
#include "Session.h"
#include "Shot.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "world/LevelManager.h"

namespace pb::cli {

namespace {

constexpr int kGameScene = 2;
// Scene 0 hands over to the game scene after 1 s; "Play" comes a little later.
constexpr std::int64_t kBootFrames = 72;
// Below this speed a launched car rolls back: its shot is spent.
constexpr double kRollBackSpeed = 28;
// A car that never got going (a weak launch) is given this long.
constexpr std::int64_t kSlowStartFrames = 120;
constexpr std::int64_t kLongestShotFrames = std::int64_t{60} * kFramesPerSecond;
constexpr std::int64_t kLongestRedWaitFrames = std::int64_t{15} * kFramesPerSecond;
// Frames run after the finish, so that the replay ends with the car parked.
constexpr std::int64_t kFinishTailFrames = kFramesPerSecond;
// Trials of the press time, this far apart, cover the longest hazard cycle.
constexpr std::int64_t kDelayStep = 12;
constexpr double kStopMargin = 1.5;
// How far ahead the timing of hazards matters to a shot: a full shot runs
// about 660 units, a ramp's flight or a boosted launch farther.
constexpr double kReach = 1200;
// Outcomes closer than this along the road count as the same place.
constexpr double kSamePlace = 3;
constexpr std::size_t kBranches = 3;
constexpr int kNodeBudget = 60;

enum class Outcome { Fail, Rest, Finish };

// What one tried shot came to.
struct Trial {
    Shot shot;
    Outcome outcome = Outcome::Fail;
    double endZ = 0;
    std::int64_t endFrame = 0;     // the session's frame count once it stands (or finished)
    std::int64_t finishFrame = 0;  // the frame the finish was reached
    std::int64_t stopRun = -1;     // after a fail: the run that stops clear of the hazard
};

std::string Encode(const Trial& t) {
    std::ostringstream out;
    out << std::setprecision(17) << static_cast<int>(t.outcome) << ' ' << t.endZ << ' '
        << t.endFrame << ' ' << t.finishFrame << ' ' << t.stopRun << ' ' << t.shot.runFrames << ' '
        << (t.shot.brake ? 1 : 0);
    return out.str();
}

bool Decode(const std::string& text, Trial& t) {
    std::istringstream in(text);
    int outcome = 0, brake = 0;
    in >> outcome >> t.endZ >> t.endFrame >> t.finishFrame >> t.stopRun >> t.shot.runFrames >>
        brake;
    t.outcome = static_cast<Outcome>(outcome);
    t.shot.brake = brake != 0;
    return static_cast<bool>(in);
}

struct Found {
    bool ok = false;
    bool lost = false;  // some trial's process could not be started or died
    int nodes = 0;
    std::int64_t finishFrame = 0;
    std::vector<Shot> shots;
};

std::string Encode(const Found& f) {
    std::ostringstream out;
    out << (f.ok ? 1 : 0) << ' ' << (f.lost ? 1 : 0) << ' ' << f.nodes << ' ' << f.finishFrame
        << ' ' << f.shots.size();
    for (const Shot& s : f.shots) {
        out << ' ' << s.delayFrames << ' ' << s.pulls << ' ' << s.runFrames << ' '
            << (s.brake ? 1 : 0);
    }
    return out.str();
}

bool Decode(const std::string& text, Found& f) {
    std::istringstream in(text);
    int ok = 0, lost = 0;
    std::size_t count = 0;
    in >> ok >> lost >> f.nodes >> f.finishFrame >> count;
    f.ok = ok != 0;
    f.lost = lost != 0;
    for (std::size_t i = 0; in && i < count; ++i) {
        Shot s;
        int brake = 0;
        in >> s.delayFrames >> s.pulls >> s.runFrames >> brake;
        s.brake = brake != 0;
        f.shots.push_back(s);
    }
    return static_cast<bool>(in);
}

void RunCommands(Session& session, const std::vector<ScriptCommand>& commands) {
    // The bot's commands come from no file; a failing one logs "autoplay:0: ...".
    const Script source{"autoplay", {}, {}};
    for (const ScriptCommand& c : commands) {
        Execute(session, source, c);
    }
}

class Bot {
  public:
    Bot(Session& session, const BotOptions& options)
        : session_(session), view_(session.world()), options_(options) {}

    SceneView& view() { return view_; }

    void Execute(const std::vector<ScriptCommand>& commands) { RunCommands(session_, commands); }

    // Plays a shot whose run is known.
    Trial Play(const Shot& shot) {
        Trial t;
        t.shot = shot;
        Execute(ShotCommands(shot));
        Settle(t);
        return t;
    }

    // Plays a shot until the car's run is spent, then stops it.
    Trial Try(Shot shot) {
        Trial t;
        std::vector<ScriptCommand> pull;
        AppendPull(shot, pull);
        Execute(pull);
        std::vector<double> path;  // the car's z after each frame of the run
        bool fast = false;
        std::int64_t run = 0;
        t.shot = shot;
        while (run < kLongestShotFrames) {
            session_.Frames(1);
            ++run;
            path.push_back(view_.carZ());
            if (view_.failed()) {
                t.stopRun = StopRun(path);
                t.shot.runFrames = run;
                return t;
            }
            if (view_.finished()) {
                t.finishFrame = session_.framesRun();
                session_.Frames(kFinishTailFrames);
                t.shot.runFrames = run + kFinishTailFrames;
                t.shot.brake = false;
                Settle(t);
                return t;
            }
            const double speed = view_.speed();
            fast = fast || speed > kRollBackSpeed;
            if ((fast || run > kSlowStartFrames) && speed < kRollBackSpeed) {
                // A press in a red zone ends the run: let the car roll out of it first.
                for (std::int64_t wait = 0;
                     view_.InRedArea(view_.carZ()) && wait < kLongestRedWaitFrames; ++wait) {
                    session_.Frames(1);
                    ++run;
                    if (view_.failed()) {
                        t.shot.runFrames = run;
                        return t;
                    }
                }
                t.shot.runFrames = run;
                std::vector<ScriptCommand> brake;
                AppendBrake(brake);
                Execute(brake);
                Settle(t);
                return t;
            }
        }
        t.shot.runFrames = run;
        return t;
    }

    Found Search(int depth, int budget) {
        Found result = Expand(depth, budget);
        result.lost = result.lost || lost_;
        return result;
    }

  private:
    Found Expand(int depth, int budget) {
        Found result;
        result.nodes = 1;
        const double startZ = view_.carZ();
        const std::int64_t cycle = static_cast<std::int64_t>(
            std::ceil(view_.LongestCycleAhead(startZ, kReach) * kFramesPerSecond));
        std::vector<Shot> delays;
        for (std::int64_t d = 0; d <= cycle; d += kDelayStep) {
            Shot s;
            s.delayFrames = d;
            delays.push_back(s);
        }
        std::vector<Trial> trials = TryAll(delays, [this](const Shot& s) { return Try(s); });

        // The earliest finish wins outright.
        const Trial* best = nullptr;
        for (const Trial& t : trials) {
            if (t.outcome == Outcome::Finish &&
                (best == nullptr || t.finishFrame < best->finishFrame)) {
                best = &t;
            }
        }
        if (best != nullptr) {
            result.ok = true;
            result.finishFrame = best->finishFrame;
            result.shots.push_back(best->shot);
            return result;
        }
        if (depth + 1 >= options_.maxShots) {
            return result;
        }

        // Shots that end in a crash may still be good up to just before the hazard.
        // Stopped after the same run, they stand in the same place whenever they
        // started: the earliest start is enough (the next shot tries the timing).
        std::vector<Shot> stops;
        std::set<std::int64_t> stopRuns;
        for (const Trial& t : trials) {
            if (t.outcome == Outcome::Fail && t.stopRun >= 0 && stopRuns.insert(t.stopRun).second) {
                Shot s = t.shot;
                s.runFrames = t.stopRun;
                s.brake = true;
                stops.push_back(s);
            }
        }
        for (Trial& t : TryAll(stops, [this](const Shot& s) { return Play(s); })) {
            trials.push_back(t);
        }

        std::vector<const Trial*> options;
        for (const Trial& t : trials) {
            if (t.outcome == Outcome::Rest && t.endZ > startZ + 1) {
                options.push_back(&t);
            }
        }
        std::stable_sort(options.begin(), options.end(), [](const Trial* a, const Trial* b) {
            if (std::abs(a->endZ - b->endZ) >= kSamePlace) {
                return a->endZ > b->endZ;
            }
            return a->endFrame < b->endFrame;
        });
        std::vector<const Trial*> kept;
        for (const Trial* t : options) {
            const bool same = std::any_of(kept.begin(), kept.end(), [&](const Trial* k) {
                return std::abs(k->endZ - t->endZ) < kSamePlace;
            });
            if (!same) {
                kept.push_back(t);
            }
            if (kept.size() == kBranches) {
                break;
            }
        }

        for (const Trial* t : kept) {
            if (result.nodes >= budget) {
                break;
            }
            const Shot shot = t->shot;
            const int left = budget - result.nodes;
            auto answers = RunForked({[this, shot, depth, left]() {
                                         Play(shot);
                                         return Encode(Search(depth + 1, left));
                                     }},
                                     1);
            Found below;
            if (!answers[0] || !Decode(*answers[0], below)) {
                result.lost = true;
                continue;
            }
            result.nodes += below.nodes;
            result.lost = result.lost || below.lost;
            if (below.ok) {
                result.ok = true;
                result.finishFrame = below.finishFrame;
                result.shots.push_back(shot);
                result.shots.insert(result.shots.end(), below.shots.begin(), below.shots.end());
                return result;
            }
        }
        return result;
    }

    void Settle(Trial& t) {
        t.endZ = view_.carZ();
        t.endFrame = session_.framesRun();
        if (view_.failed()) {
            t.outcome = Outcome::Fail;
        } else if (view_.finished()) {
            t.outcome = Outcome::Finish;
        } else {
            t.outcome = Outcome::Rest;
        }
    }

    // The longest run after which a stopping press halts the car clear of the
    // hazard that `path` ran into and out of every red zone.
    std::int64_t StopRun(const std::vector<double>& path) const {
        const double edge = view_.HazardEdgeAhead(path.back());
        const double target = view_.ClearOfRedAreas(edge - view_.carSpanAt(0).zmax - kStopMargin);
        // A press after k frames of the run is felt in frame k + 1.
        std::int64_t run = -1;
        for (std::size_t k = 0; k < path.size(); ++k) {
            if (path[k] <= target) {
                run = static_cast<std::int64_t>(k);
            }
        }
        return run;
    }

    template <class Fn>
    std::vector<Trial> TryAll(const std::vector<Shot>& shots, Fn fn) {
        std::vector<ForkedWork> work;
        work.reserve(shots.size());
        for (const Shot& s : shots) {
            work.push_back([s, fn]() { return Encode(fn(s)); });
        }
        std::vector<Trial> trials;
        const auto answers = RunForked(work, options_.jobs);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            Trial t;
            t.shot = shots[i];
            if (answers[i] && Decode(*answers[i], t)) {
                trials.push_back(t);
            } else {
                lost_ = true;
            }
        }
        return trials;
    }

    Session& session_;
    SceneView view_;
    const BotOptions& options_;
    bool lost_ = false;
};

ScriptCommand SetCommand(const std::string& key, int value) {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Set;
    c.name = key;
    c.value = value;
    return c;
}

ScriptCommand ClickCommand(const std::string& name) {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Click;
    c.name = name;
    return c;
}

// The save of a player who has finished the tutorial and reached `level`,
// written before the boot scene reads it, then "Play".
std::vector<ScriptCommand> Opening(int level) {
    return {SetCommand("Tutorial", 1), SetCommand("level", level), FramesCommand(kBootFrames),
            ClickCommand("PlayButton"), FramesCommand(1)};
}

RunOptions Fresh(std::uint64_t seed) {
    RunOptions run;
    run.fresh = true;
    run.seed = seed;
    return run;
}

std::string Seconds(double s) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << s;
    return out.str();
}

// Plays the printed script in a new world: what `pullback run` will see.
bool Replays(const std::string& text, const BotOptions& options,
             const ComponentRegistry& registry) {
    Script script = ParseScript(text, "autoplay");
    if (!script.errors.empty()) {
        return false;
    }
    std::ostream none(nullptr);
    Session session(Fresh(options.seed), registry, none, options.contentDir);
    if (!session.Boot()) {
        return false;
    }
    for (const ScriptCommand& c : script.commands) {
        Execute(session, script, c);
    }
    SceneView view(session.world());
    return view.finished() && !view.failed();
}

}  // namespace

std::vector<std::vector<std::string>> LevelRoads(const std::string& contentDir,
                                                 std::uint64_t seed) {
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    std::ostream none(nullptr);
    Session session(Fresh(seed), registry, none, contentDir);
    std::vector<std::vector<std::string>> roads;
    if (!session.Boot()) {
        return roads;
    }
    RunCommands(session, Opening(1));
    const auto* manager = pullback::LevelManager::Instance.get();
    if (session.world().sceneIndex() != kGameScene || manager == nullptr) {
        return roads;
    }
    for (const auto& level : manager->levels) {
        std::vector<std::string> road;
        for (const auto& chunk : level.levelChunks) {
            road.push_back(chunk ? chunk.root->name() : std::string("?"));
        }
        roads.push_back(road);
    }
    return roads;
}

BotResult PlayLevel(const BotOptions& options) {
    BotResult result;
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    std::ostream none(nullptr);
    std::vector<ScriptCommand> commands = Opening(options.level);
    Found found;
    std::int64_t playFrame = 0;
    {
        Session session(Fresh(options.seed), registry, none, options.contentDir);
        if (!session.Boot()) {
            result.problem = "scene 0 did not load";
            return result;
        }
        RunCommands(session, commands);
        playFrame = session.framesRun();
        if (session.world().sceneIndex() != kGameScene || !SceneView(session.world()).hasCar()) {
            result.problem = "the game scene with its car did not load";
            return result;
        }
        Bot player(session, options);
        found = player.Search(0, kNodeBudget);
    }
    if (!found.ok) {
        result.problem = found.lost ? "the search was cut short: processes trying shots could "
                                      "not be started or failed"
                                    : "no sequence of at most " + std::to_string(options.maxShots) +
                                          " shots reaches the finish";
        return result;
    }
    std::string shotsText;
    for (std::size_t i = 0; i < found.shots.size(); ++i) {
        const Shot& shot = found.shots[i];
        shotsText += "# Shot " + std::to_string(i + 1) + ": stand " +
                     Seconds(static_cast<double>(shot.delayFrames) / kFramesPerSecond) +
                     " s, pull, let go, " +
                     (shot.brake ? "stop the car after " : "on to the finish for ") +
                     Seconds(static_cast<double>(shot.runFrames) / kFramesPerSecond) + " s.\n" +
                     ScriptText(ShotCommands(shot));
    }
    result.shots = static_cast<int>(found.shots.size());
    result.seconds = static_cast<double>(found.finishFrame - playFrame) / kFramesPerSecond;
    std::ostringstream text;
    text << "# Level " << options.level << ", played by `pullback autoplay`: " << result.shots
         << " shots, the finish " << Seconds(result.seconds) << " game seconds after \"Play\".\n"
         << "# Replay: pullback run --fresh --seed " << options.seed << " --script FILE\n"
         << "# It starts from the save of a player who has finished the tutorial and reached\n"
         << "# this level; then it only touches the screen.\n"
         << ScriptText(commands) << shotsText;
    result.script = text.str();
    if (!Replays(result.script, options, registry)) {
        result.problem = "the script found does not replay to the finish";
        return result;
    }
    result.found = true;
    return result;
}

}  // namespace pb::cli
