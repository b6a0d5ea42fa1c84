// The engine's physics step against Bullet's on one road workload, in one
// run. Ours is the real path: PhysicsSystem::Step in a World whose objects
// carry the boxes as colliders, moved the way game code moves them. Bullet
// (used here only, as the yardstick) gets the same boxes and the same moves,
// in its fastest fitting set-ups: a 32-bit axis sweep with bounds fitted to
// the road, and the dynamic AABB tree; each as broadphase alone and with its
// narrow phase.
//
// The road, for n boxes: a tenth are road tiles (solid, no body) laid end to
// end, four tenths props (solid, no body), four tenths pickups (triggers, no
// body) and a tenth movers (kinematic bodies with a behaviour that counts its
// contact hooks), which slide up to 3 along the road and 0.5 across it and
// turn as they go, at most about 0.15 a step, so pickups come and go. The
// moves are planned before timing; a step is setting the movers' transforms
// and the physics step.
//
// Prints a table of microseconds per step, the ratio ours / Bullet's per n
// and the growth from 1k to 10k boxes (the checked one measured with both
// sizes stepping in turn, see GrowthInTurn), then lines "check NAME VALUE"
// that bench/check compares with its targets.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Obb.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SweepAndPrune.h"
#include "support/AllocationCounter.h"
#include "support/FastestRepetition.h"

namespace pb {
namespace {

using Pair = ContactTracker::Pair;
constexpr double kStep = 0.02;

enum class Kind { Tile, Prop, Pickup, Mover };

struct Road {
    std::vector<Obb> boxes;
    std::vector<Kind> kinds;
    std::vector<Vec3> home;
    std::vector<float> yaw, phase;
    std::vector<std::uint32_t> movers;
    std::vector<Obb> track;
    float length = 0;
    int step = 0;
};

void PlanMotion(Road& road);

Road MakeRoad(int count) {
    Random random(static_cast<std::uint64_t>(count));
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random.Range(0, 1 << 20)) /
                        static_cast<float>(1 << 20);
    };
    Road road;
    road.length = 20.0f * static_cast<float>(count);
    const int tiles = std::max(1, count / 10);
    const float tileLength = road.length / static_cast<float>(tiles);
    int tile = 0;
    for (int i = 0; i < count; ++i) {
        const int slot = i % 10;
        Kind kind = slot == 0   ? Kind::Mover
                    : slot == 1 ? Kind::Tile
                    : slot < 6  ? Kind::Prop
                                : Kind::Pickup;
        if (kind == Kind::Tile && tile >= tiles) {
            kind = Kind::Prop;
        }
        Obb box;
        float yaw = 0;
        if (kind == Kind::Tile) {
            // The top at y = 0.05, a little above the movers' floor, so they
            // overlap it rather than graze it.
            box = {{0, -0.2f, (static_cast<float>(tile) + 0.5f) * tileLength},
                   {6, 0.25f, tileLength / 2},
                   Quat{}};
            ++tile;
        } else {
            Vec3 half{uniform(0.75f, 1.25f), uniform(0.75f, 1.25f), uniform(0.75f, 1.25f)};
            yaw = uniform(0, 360);
            box = {{uniform(-5, 5), half.y, uniform(0, road.length)},
                   half,
                   Quat::AxisAngle({0, 1, 0}, yaw)};
        }
        road.boxes.push_back(box);
        road.kinds.push_back(kind);
        road.home.push_back(box.center);
        road.yaw.push_back(yaw);
        road.phase.push_back(uniform(0, 6.2831853f));
        if (kind == Kind::Mover) {
            road.movers.push_back(static_cast<std::uint32_t>(i));
        }
    }
    PlanMotion(road);
    return road;
}

// The movers' boxes for every step of one period of their motion, worked
// out before timing so that neither side pays for the sines.
constexpr int kPeriod = 128;

void PlanMotion(Road& road) {
    road.track.reserve(road.movers.size() * kPeriod);
    for (int step = 0; step < kPeriod; ++step) {
        const float turn = 6.2831853f * static_cast<float>(step) / kPeriod;
        for (std::uint32_t i : road.movers) {
            const float a = turn + road.phase[i];
            Obb box = road.boxes[i];
            box.center = road.home[i] + Vec3{0.5f * std::cos(a), 0, 3 * std::sin(a)};
            box.rotation = Quat::AxisAngle({0, 1, 0}, road.yaw[i] + 20 * std::sin(a));
            road.track.push_back(box);
        }
    }
}

// Moves on one step: the movers' boxes are then Moves(road)[k] for the k-th mover.
void Advance(Road& road) { road.step = (road.step + 1) % kPeriod; }
const Obb* Moves(const Road& road) {
    return road.track.data() + static_cast<std::size_t>(road.step) * road.movers.size();
}

struct StepStats {
    double touching = 0, events = 0;
};

// Counts the contact hooks of a mover, so that dispatching them is real work.
class HookCounter : public Behaviour {
  public:
    static inline std::uint64_t hooks = 0;
    void ZoneEnter(BoxCollider&) override { ++hooks; }
    void ZoneStay(BoxCollider&) override { ++hooks; }
    void ZoneLeave(BoxCollider&) override { ++hooks; }
    void BumpBegin(BoxCollider&) override { ++hooks; }
};

class EngineStep {
  public:
    explicit EngineStep(const Road& road) {
        RegisterEngineTypes(registry_);
        registry_.Register<HookCounter>("HookCounter");
        log_.SetEcho(false);
        world_ = std::make_unique<World>(registry_, log_);
        for (std::size_t i = 0; i < road.boxes.size(); ++i) {
            const Obb& box = road.boxes[i];
            SceneObject& o = world_->CreateObject("box");
            o.SetPosition(box.center);
            o.SetRotation(box.rotation);
            if (road.kinds[i] == Kind::Mover) {
                auto& body = world_->AddComponent<PhysicsBody>(o);
                body.isKinematic = true;
                body.useGravity = false;
                world_->AddComponent<HookCounter>(o);
            }
            auto& collider = world_->AddComponent<BoxCollider>(o);
            collider.SetBox({}, box.half * 2);
            collider.SetTrigger(road.kinds[i] == Kind::Pickup);
            objects_.push_back(&o);
        }
    }
    void Step(const Road& road, StepStats& stats) {
        const Obb* moves = Moves(road);
        for (std::size_t k = 0; k < road.movers.size(); ++k) {
            SceneObject& o = *objects_[road.movers[k]];
            o.SetPosition(moves[k].center);
            o.SetRotation(moves[k].rotation);
        }
        const std::uint64_t before = HookCounter::hooks;
        world_->physics().Step(kStep);
        stats.events += static_cast<double>(HookCounter::hooks - before);
        stats.touching += static_cast<double>(world_->physics().touchingTriggers());
    }

  private:
    ComponentRegistry registry_;
    Log log_;
    std::unique_ptr<World> world_;
    std::vector<SceneObject*> objects_;
};

// The sweep core alone, told which boxes moved: what the engine's step
// costs at least.
class SweepCore {
  public:
    explicit SweepCore(const Road& road) : boxes_(road.boxes) {
        sap_.Reserve(road.boxes.size());
        for (std::size_t i = 0; i < road.boxes.size(); ++i) {
            sap_.Insert(static_cast<std::uint32_t>(i), road.boxes[i].Bounds(), GroupOf(road, i));
        }
    }
    void Step(const Road& road, StepStats& stats) {
        const Obb* moves = Moves(road);
        for (std::size_t k = 0; k < road.movers.size(); ++k) {
            const std::uint32_t i = road.movers[k];
            boxes_[i] = moves[k];
            sap_.Update(i, boxes_[i].Bounds(), GroupOf(road, i));
        }
        touching_.clear();
        for (const Pair& p : sap_.FindPairs()) {
            if (Overlaps(boxes_[p.first], boxes_[p.second])) {
                touching_.push_back(p);
            }
        }
        tracker_.Update(touching_);
        stats.touching += static_cast<double>(touching_.size());
        stats.events += static_cast<double>(tracker_.Began().size() + tracker_.Ended().size());
    }

  private:
    static std::uint32_t GroupOf(const Road& road, std::size_t i) {
        return road.kinds[i] == Kind::Mover ? static_cast<std::uint32_t>(i) + 1 : 0;
    }
    std::vector<Obb> boxes_;
    SweepAndPrune sap_;
    ContactTracker tracker_;
    std::vector<Pair> touching_;
};

enum class BulletKind { AxisSweep, Dbvt };

btTransform ToBullet(const Obb& box) {
    return btTransform(btQuaternion(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w),
                       btVector3(box.center.x, box.center.y, box.center.z));
}

class BulletStep {
  public:
    BulletStep(const Road& road, BulletKind kind, bool narrowPhase)
        : dispatcher_(&config_), narrowPhase_(narrowPhase) {
        if (kind == BulletKind::AxisSweep) {
            broadphase_ = std::make_unique<bt32BitAxisSweep3>(
                btVector3(-10, -5, -10), btVector3(10, 5, road.length + 10),
                static_cast<unsigned int>(road.boxes.size() + 16));
        } else {
            broadphase_ = std::make_unique<btDbvtBroadphase>();
        }
        world_ = std::make_unique<btCollisionWorld>(&dispatcher_, broadphase_.get(), &config_);
        // Bullet's own way to skip what does not move: static objects are
        // left out of each other's pairs, and sleeping ones keep their bounds.
        world_->setForceUpdateAllAabbs(false);
        objects_.resize(road.boxes.size());
        for (std::size_t i = 0; i < road.boxes.size(); ++i) {
            const Obb& box = road.boxes[i];
            shapes_.push_back(
                std::make_unique<btBoxShape>(btVector3(box.half.x, box.half.y, box.half.z)));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shapes_.back().get());
            object->setWorldTransform(ToBullet(box));
            object->setUserIndex(static_cast<int>(i));
            if (road.kinds[i] == Kind::Mover) {
                object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                object->setActivationState(DISABLE_DEACTIVATION);
            } else {
                int flags = btCollisionObject::CF_STATIC_OBJECT;
                if (road.kinds[i] == Kind::Pickup) {
                    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                }
                object->setCollisionFlags(flags);
                object->setActivationState(ISLAND_SLEEPING);
            }
            world_->addCollisionObject(object.get());
            objects_[i] = std::move(object);
        }
    }
    ~BulletStep() {
        for (auto& object : objects_) {
            world_->removeCollisionObject(object.get());
        }
    }
    BulletStep(const BulletStep&) = delete;
    BulletStep& operator=(const BulletStep&) = delete;

    void Step(const Road& road, StepStats& stats) {
        const Obb* moves = Moves(road);
        for (std::size_t k = 0; k < road.movers.size(); ++k) {
            objects_[road.movers[k]]->setWorldTransform(ToBullet(moves[k]));
        }
        if (!narrowPhase_) {
            world_->updateAabbs();
            world_->computeOverlappingPairs();
            stats.touching += static_cast<double>(world_->getPairCache()->getNumOverlappingPairs());
            return;
        }
        world_->performDiscreteCollisionDetection();
        touching_.clear();
        btDispatcher* dispatcher = world_->getDispatcher();
        const int manifolds = dispatcher->getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            bool touches = false;
            for (int c = 0; c < manifold->getNumContacts() && !touches; ++c) {
                touches = manifold->getContactPoint(c).getDistance() <= 0;
            }
            if (touches) {
                auto a = static_cast<std::uint32_t>(manifold->getBody0()->getUserIndex());
                auto b = static_cast<std::uint32_t>(manifold->getBody1()->getUserIndex());
                touching_.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        std::sort(touching_.begin(), touching_.end());
        tracker_.Update(touching_);
        stats.touching += static_cast<double>(touching_.size());
        stats.events += static_cast<double>(tracker_.Began().size() + tracker_.Ended().size());
    }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    bool narrowPhase_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<std::unique_ptr<btBoxShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    ContactTracker tracker_;
    std::vector<Pair> touching_;
};

constexpr int kWarmupSteps = 50;

template <class Stepper>
void RunSteps(benchmark::State& state, Road& road, Stepper& stepper) {
    StepStats warmup;
    for (int i = 0; i < kWarmupSteps; ++i) {
        Advance(road);
        stepper.Step(road, warmup);
    }
    StepStats stats;
    const std::uint64_t allocationsBefore = g_allocations;
    for (auto _ : state) {
        Advance(road);
        stepper.Step(road, stats);
    }
    auto perStep = benchmark::Counter::kAvgIterations;
    state.counters["touching"] = benchmark::Counter(stats.touching, perStep);
    state.counters["events"] = benchmark::Counter(stats.events, perStep);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(g_allocations - allocationsBefore), perStep);
}

int Boxes(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Engine(benchmark::State& state) {
    Road road = MakeRoad(Boxes(state));
    EngineStep stepper(road);
    RunSteps(state, road, stepper);
}
void BM_SweepCore(benchmark::State& state) {
    Road road = MakeRoad(Boxes(state));
    SweepCore stepper(road);
    RunSteps(state, road, stepper);
}
void RunBullet(benchmark::State& state, BulletKind kind, bool narrowPhase) {
    Road road = MakeRoad(Boxes(state));
    BulletStep stepper(road, kind, narrowPhase);
    RunSteps(state, road, stepper);
}
void BM_BulletSweep(benchmark::State& state) { RunBullet(state, BulletKind::AxisSweep, false); }
void BM_BulletDbvt(benchmark::State& state) { RunBullet(state, BulletKind::Dbvt, false); }
void BM_BulletSweepNarrow(benchmark::State& state) {
    RunBullet(state, BulletKind::AxisSweep, true);
}
void BM_BulletDbvtNarrow(benchmark::State& state) { RunBullet(state, BulletKind::Dbvt, true); }

const std::vector<std::int64_t> kSizes{100, 500, 1000, 5000, 10000, 100000};
// Putting 100,000 boxes into btAxisSweep3 takes many minutes (it sorts each
// new box into x, y and z), so the axis sweep stops at 10,000.
const std::vector<std::int64_t> kSweepSizes{100, 500, 1000, 5000, 10000};

void Sizes(benchmark::internal::Benchmark* b, const std::vector<std::int64_t>& sizes) {
    for (std::int64_t n : sizes) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMicrosecond);
}

// Keeps the CPU time per step of every run (steadier than wall time on a
// shared machine), and shows them as usual.
class Recorder : public benchmark::ConsoleReporter {
  public:
    Recorder() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name][std::stoll(run.run_name.args)].push_back(
                    run.GetAdjustedCPUTime());
            }
        }
    }
    double Best(const std::string& name, std::int64_t n) const {
        auto it = times.find(name);
        if (it == times.end() || it->second.count(n) == 0) {
            return NAN;
        }
        return pullback::bench::FastestRepetition(it->second.at(n));
    }
    std::map<std::string, std::map<std::int64_t, std::vector<double>>> times;
};

double Fastest(double a, double b) {
    if (std::isnan(a)) {
        return b;
    }
    return std::isnan(b) ? a : std::min(a, b);
}

void PrintSummary(const Recorder& r) {
    std::printf(
        "\nCPU microseconds per step (the fastest repetition); Bullet's best = the faster of its "
        "axis sweep and tree\n");
    std::printf("%7s %9s %9s | %9s %9s %9s %9s | %8s %8s\n", "boxes", "engine", "sweep core",
                "bt sweep", "bt tree", "bt sw+np", "bt tr+np", "/bt bp", "/bt full");
    for (std::int64_t n : kSizes) {
        const double engine = r.Best("BM_Engine", n);
        const double broad = Fastest(r.Best("BM_BulletSweep", n), r.Best("BM_BulletDbvt", n));
        const double full =
            Fastest(r.Best("BM_BulletSweepNarrow", n), r.Best("BM_BulletDbvtNarrow", n));
        std::printf("%7lld %9.2f %9.2f | %9.2f %9.2f %9.2f %9.2f | %8.3f %8.3f\n",
                    static_cast<long long>(n), engine, r.Best("BM_SweepCore", n),
                    r.Best("BM_BulletSweep", n), r.Best("BM_BulletDbvt", n),
                    r.Best("BM_BulletSweepNarrow", n), r.Best("BM_BulletDbvtNarrow", n),
                    engine / broad, engine / full);
    }
    auto growth = [&](const char* name) { return r.Best(name, 10000) / r.Best(name, 1000); };
    std::printf(
        "growth 1k -> 10k, separate runs: engine %.1fx, Bullet sweep %.1fx, Bullet tree %.1fx\n",
        growth("BM_Engine"), growth("BM_BulletSweep"), growth("BM_BulletDbvt"));
    for (std::int64_t n : kSizes) {
        const double broad = Fastest(r.Best("BM_BulletSweep", n), r.Best("BM_BulletDbvt", n));
        const double ratio = r.Best("BM_Engine", n) / broad;
        if (!std::isnan(ratio)) {
            std::printf("check physics_engine_over_bullet_broadphase_%lld %.4f\n",
                        static_cast<long long>(n), ratio);
        }
    }
}

double CpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The growth from 1k to 10k boxes with both roads stepping in turn in one
// process: 400 steps of the 1k road, then 40 of the 10k one, round after
// round, and the median of the rounds' ratios. Separate runs of each size,
// seconds apart, meet the machine in different moods (whole runs shift by
// 10 %, and the two sizes do not shift together), which swung the ratio by
// +-0.2 or more; in turn, a busy moment falls on both alike.
double GrowthInTurn(int rounds) {
    Road small = MakeRoad(1000);
    Road large = MakeRoad(10000);
    EngineStep a(small);
    EngineStep b(large);
    StepStats stats;
    auto steps = [&stats](Road& road, EngineStep& stepper, int count) {
        for (int i = 0; i < count; ++i) {
            Advance(road);
            stepper.Step(road, stats);
        }
    };
    steps(small, a, kWarmupSteps);
    steps(large, b, kWarmupSteps);
    constexpr int kSmallSteps = 400;
    constexpr int kLargeSteps = 40;
    std::vector<double> ratios, smallTimes, largeTimes;
    for (int r = 0; r < rounds; ++r) {
        // The 1k road's boxes back in the caches the 10k road took, untimed.
        steps(small, a, 10);
        const double t0 = CpuNanoseconds();
        steps(small, a, kSmallSteps);
        const double t1 = CpuNanoseconds();
        steps(large, b, kLargeSteps);
        const double t2 = CpuNanoseconds();
        smallTimes.push_back((t1 - t0) / kSmallSteps);
        largeTimes.push_back((t2 - t1) / kLargeSteps);
        ratios.push_back(largeTimes.back() / smallTimes.back());
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double growth = median(ratios);
    std::printf("in turn, %d rounds: 1k %.2f us, 10k %.2f us per step (medians), growth %.2fx\n\n",
                rounds, median(smallTimes) / 1000, median(largeTimes) / 1000, growth);
    return growth;
}

}  // namespace
}  // namespace pb

int main(int argc, char** argv) {
    using namespace pb;
    Sizes(benchmark::RegisterBenchmark("BM_Engine", BM_Engine), kSizes);
    Sizes(benchmark::RegisterBenchmark("BM_SweepCore", BM_SweepCore), kSizes);
    Sizes(benchmark::RegisterBenchmark("BM_BulletSweep", BM_BulletSweep), kSweepSizes);
    Sizes(benchmark::RegisterBenchmark("BM_BulletDbvt", BM_BulletDbvt), kSizes);
    Sizes(benchmark::RegisterBenchmark("BM_BulletSweepNarrow", BM_BulletSweepNarrow), kSweepSizes);
    Sizes(benchmark::RegisterBenchmark("BM_BulletDbvtNarrow", BM_BulletDbvtNarrow), kSizes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    PrintSummary(recorder);
    const double growth = GrowthInTurn(300);  // about a second
    std::printf("check physics_engine_growth_1k_to_10k %.4f\n", growth);
    benchmark::Shutdown();
    return 0;
}
