// Trigger detection along a road: our sweep-and-prune, box test and contact
// diff against Bullet doing the same job (Bullet is used here only, as the
// yardstick). Boxes of size about 2 lie on a road 10 wide, on average 20
// apart in z; every 20th box moves a little each step, sliding and turning.
// Both sides end a step with the same sorted list of touching pairs fed to a
// ContactTracker, so each produces the same begin / stay / end lists.
//
// Heap allocations are counted (operator new and Bullet's allocator hooks)
// and reported per step; a summary with the ratio per size is printed last.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Obb.h"
#include "platform/physics/SweepAndPrune.h"

namespace {
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

// Out of line, so the compiler does not pair an inlined new with free().
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace pb {
namespace {

using Pair = ContactTracker::Pair;

void* CountedBulletAlloc(std::size_t size) {
    ++gAllocations;
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

struct Road {
    std::vector<Obb> boxes;
    std::vector<Vec3> home;
    std::vector<float> yaw, phase;
    std::vector<std::uint32_t> movers;
    int step = 0;
};

Road MakeRoad(int count) {
    Random random(static_cast<std::uint64_t>(count));
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random.Range(0, 1 << 20)) /
                        static_cast<float>(1 << 20);
    };
    Road road;
    const float length = 20.0f * static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        Vec3 half{uniform(0.75f, 1.25f), uniform(0.75f, 1.25f), uniform(0.75f, 1.25f)};
        Vec3 at{uniform(-5, 5), half.y, uniform(0, length)};
        float yaw = uniform(0, 360);
        road.boxes.push_back({at, half, Quat::AxisAngle({0, 1, 0}, yaw)});
        road.home.push_back(at);
        road.yaw.push_back(yaw);
        road.phase.push_back(uniform(0, 6.2831853f));
        if (i % 20 == 0) {
            road.movers.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return road;
}

// Movers slide up to 3 along the road and 0.5 across it, turning as they go:
// at most about 0.15 per step, so neighbours come and go.
void Advance(Road& road) {
    ++road.step;
    for (std::uint32_t i : road.movers) {
        float a = 0.05f * static_cast<float>(road.step) + road.phase[i];
        road.boxes[i].center = road.home[i] + Vec3{0.5f * std::cos(a), 0, 3 * std::sin(a)};
        road.boxes[i].rotation = Quat::AxisAngle({0, 1, 0}, road.yaw[i] + 20 * std::sin(a));
    }
}

struct StepStats {
    double candidates = 0, touching = 0, events = 0;
};

class OurDetector {
  public:
    explicit OurDetector(const Road& road) {
        sap_.Reserve(road.boxes.size());
        for (std::size_t i = 0; i < road.boxes.size(); ++i) {
            sap_.Insert(static_cast<std::uint32_t>(i), road.boxes[i].Bounds());
        }
    }
    void Step(const Road& road, StepStats& stats) {
        for (std::uint32_t i : road.movers) {
            sap_.Update(i, road.boxes[i].Bounds());
        }
        const std::vector<Pair>& candidates = sap_.FindPairs();
        touching_.clear();
        for (const Pair& p : candidates) {
            if (Overlaps(road.boxes[p.first], road.boxes[p.second])) {
                touching_.push_back(p);
            }
        }
        tracker_.Update(touching_);
        stats.candidates += static_cast<double>(candidates.size());
        stats.touching += static_cast<double>(touching_.size());
        stats.events += static_cast<double>(tracker_.Began().size() + tracker_.Ended().size());
    }
    const std::vector<Pair>& Touching() const { return tracker_.Touching(); }

  private:
    SweepAndPrune sap_;
    ContactTracker tracker_;
    std::vector<Pair> touching_;
};

enum class BulletKind { Dbvt, AxisSweep, DbvtMoversOnly };

btTransform ToBullet(const Obb& box) {
    return btTransform(btQuaternion(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w),
                       btVector3(box.center.x, box.center.y, box.center.z));
}

class BulletDetector {
  public:
    BulletDetector(const Road& road, BulletKind kind) : dispatcher_(&config_) {
        const float length = 20.0f * static_cast<float>(road.boxes.size()) + 100;
        if (kind == BulletKind::AxisSweep) {
            broadphase_ = std::make_unique<bt32BitAxisSweep3>(
                btVector3(-100, -100, -100), btVector3(100, 100, length),
                static_cast<unsigned int>(road.boxes.size() + 16));
        } else {
            broadphase_ = std::make_unique<btDbvtBroadphase>();
        }
        world_ = std::make_unique<btCollisionWorld>(&dispatcher_, broadphase_.get(), &config_);
        std::vector<bool> moves(road.boxes.size(), false);
        for (std::uint32_t i : road.movers) {
            moves[i] = true;
        }
        objects_.resize(road.boxes.size());
        for (std::size_t i = 0; i < road.boxes.size(); ++i) {
            const Obb& box = road.boxes[i];
            shapes_.push_back(
                std::make_unique<btBoxShape>(btVector3(box.half.x, box.half.y, box.half.z)));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shapes_.back().get());
            object->setWorldTransform(ToBullet(box));
            object->setUserIndex(static_cast<int>(i));
            if (kind == BulletKind::DbvtMoversOnly) {
                // Bullet's own way to skip boxes that do not move: they sleep,
                // and only awake boxes get new bounds and narrow-phase work.
                object->setActivationState(moves[i] ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            }
            world_->addCollisionObject(object.get());
            objects_[i] = std::move(object);
        }
        if (kind == BulletKind::DbvtMoversOnly) {
            world_->setForceUpdateAllAabbs(false);
        }
    }
    ~BulletDetector() {
        for (auto& object : objects_) {
            world_->removeCollisionObject(object.get());
        }
    }
    BulletDetector(const BulletDetector&) = delete;
    BulletDetector& operator=(const BulletDetector&) = delete;

    void Step(const Road& road, StepStats& stats) {
        for (std::uint32_t i : road.movers) {
            objects_[i]->setWorldTransform(ToBullet(road.boxes[i]));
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
        stats.candidates += static_cast<double>(world_->getPairCache()->getNumOverlappingPairs());
        stats.touching += static_cast<double>(touching_.size());
        stats.events += static_cast<double>(tracker_.Began().size() + tracker_.Ended().size());
    }
    const std::vector<Pair>& Touching() const { return tracker_.Touching(); }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<std::unique_ptr<btBoxShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    ContactTracker tracker_;
    std::vector<Pair> touching_;
};

constexpr int kWarmupSteps = 50;

template <class Detector>
void RunSteps(benchmark::State& state, Road& road, Detector& detector) {
    StepStats warmup;
    for (int i = 0; i < kWarmupSteps; ++i) {
        Advance(road);
        detector.Step(road, warmup);
    }
    StepStats stats;
    std::uint64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        Advance(road);
        detector.Step(road, stats);
    }
    auto perStep = benchmark::Counter::kAvgIterations;
    state.counters["candidates"] = benchmark::Counter(stats.candidates, perStep);
    state.counters["touching"] = benchmark::Counter(stats.touching, perStep);
    state.counters["events"] = benchmark::Counter(stats.events, perStep);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - allocationsBefore), perStep);
    state.SetComplexityN(state.range(0));
}

void BM_Ours(benchmark::State& state) {
    Road road = MakeRoad(static_cast<int>(state.range(0)));
    OurDetector detector(road);
    RunSteps(state, road, detector);
}

void RunBullet(benchmark::State& state, BulletKind kind) {
    Road road = MakeRoad(static_cast<int>(state.range(0)));
    BulletDetector detector(road, kind);
    RunSteps(state, road, detector);
}
void BM_BulletDbvt(benchmark::State& state) { RunBullet(state, BulletKind::Dbvt); }
void BM_BulletAxisSweep(benchmark::State& state) { RunBullet(state, BulletKind::AxisSweep); }
void BM_BulletDbvtMoversOnly(benchmark::State& state) {
    RunBullet(state, BulletKind::DbvtMoversOnly);
}

// What a broadphase that sorts from scratch would pay every step (movers'
// bounds refreshed, then every box's key sorted), for comparison with the
// incremental repair inside BM_Ours.
void BM_FullSortOfBounds(benchmark::State& state) {
    Road road = MakeRoad(static_cast<int>(state.range(0)));
    std::vector<float> minZ(road.boxes.size());
    for (std::size_t i = 0; i < road.boxes.size(); ++i) {
        minZ[i] = road.boxes[i].Bounds().min.z;
    }
    std::vector<std::pair<float, std::uint32_t>> keys(road.boxes.size());
    for (auto _ : state) {
        Advance(road);
        for (std::uint32_t i : road.movers) {
            minZ[i] = road.boxes[i].Bounds().min.z;
        }
        for (std::size_t i = 0; i < minZ.size(); ++i) {
            keys[i] = {minZ[i], static_cast<std::uint32_t>(i)};
        }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetComplexityN(state.range(0));
}

#define PB_SIZES RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Ours)->PB_SIZES->Complexity(benchmark::oAuto);
BENCHMARK(BM_BulletDbvt)->PB_SIZES->Complexity(benchmark::oAuto);
// btAxisSweep3 also sorts each new box into x and y, so setting up 100,000
// boxes takes many minutes; it stops at 10,000.
BENCHMARK(BM_BulletAxisSweep)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oAuto);
BENCHMARK(BM_BulletDbvtMoversOnly)->PB_SIZES->Complexity(benchmark::oAuto);
BENCHMARK(BM_FullSortOfBounds)->PB_SIZES->Complexity(benchmark::oAuto);

// Both sides must see the same touching pairs, or the timings compare
// different work. Also counts our allocations once warmed up.
void CheckAgreement(int count, int steps) {
    Road ours = MakeRoad(count);
    Road theirs = MakeRoad(count);
    OurDetector our(ours);
    BulletDetector bullet(theirs, BulletKind::Dbvt);
    int same = 0;
    double pairs = 0;
    StepStats unused;
    std::uint64_t ourAllocations = 0;
    for (int i = 0; i < kWarmupSteps + steps; ++i) {
        Advance(ours);
        Advance(theirs);
        std::uint64_t before = gAllocations.load();
        our.Step(ours, unused);
        if (i >= kWarmupSteps) {
            ourAllocations += gAllocations.load() - before;
        }
        bullet.Step(theirs, unused);
        if (i >= kWarmupSteps) {
            same += our.Touching() == bullet.Touching() ? 1 : 0;
            pairs += static_cast<double>(our.Touching().size());
        }
    }
    std::printf(
        "check n=%d: touching pairs identical to Bullet's on %d of %d steps (%.1f pairs/step); "
        "our allocations in those steps: %llu\n",
        count, same, steps, pairs / steps, static_cast<unsigned long long>(ourAllocations));
}

// Keeps the real time per step of every run, and shows them as usual.
class Recorder : public benchmark::ConsoleReporter {
  public:
    Recorder() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name][run.run_name.args].push_back(
                    run.GetAdjustedRealTime());
            }
        }
    }
    std::map<std::string, std::map<std::string, std::vector<double>>> times;
};

double Median(std::vector<double> v) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void PrintSummary(const Recorder& recorder) {
    auto at = [&](const char* name, const std::string& n) {
        auto it = recorder.times.find(name);
        if (it == recorder.times.end() || it->second.count(n) == 0) {
            return static_cast<double>(NAN);
        }
        return Median(it->second.at(n));
    };
    std::printf("\nmicroseconds per step (median over repetitions); ratio = Bullet / ours\n");
    std::printf("%7s %9s %9s %12s %6s %12s %6s %12s %6s %10s\n", "boxes", "ours", "ours/1k",
                "bullet dbvt", "ratio", "bullet sweep", "ratio", "dbvt movers", "ratio",
                "full sort");
    for (const char* n : {"100", "1000", "10000", "100000"}) {
        double ours = at("BM_Ours", n);
        double dbvt = at("BM_BulletDbvt", n);
        double sweep = at("BM_BulletAxisSweep", n);
        double movers = at("BM_BulletDbvtMoversOnly", n);
        std::printf("%7s %9.2f %9.2f %12.2f %6.1f %12.2f %6.1f %12.2f %6.1f %10.2f\n", n, ours,
                    ours / (std::atof(n) / 1000), dbvt, dbvt / ours, sweep, sweep / ours, movers,
                    movers / ours, at("BM_FullSortOfBounds", n));
    }
}

}  // namespace
}  // namespace pb

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(pb::CountedBulletAlloc, pb::BulletFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    for (int n : {100, 1000, 10000}) {
        pb::CheckAgreement(n, 1000);
    }
    pb::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    pb::PrintSummary(recorder);
    benchmark::Shutdown();
    return 0;
}
