#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/physics/SweepAndPrune.h"

namespace pb {
namespace {

using Pair = SweepAndPrune::Pair;

std::vector<Pair> BruteForcePairs(const std::map<std::uint32_t, Aabb>& boxes) {
    std::vector<Pair> pairs;
    for (auto a = boxes.begin(); a != boxes.end(); ++a) {
        for (auto b = std::next(a); b != boxes.end(); ++b) {
            if (Overlaps(a->second, b->second)) {
                pairs.emplace_back(a->first, b->first);
            }
        }
    }
    return pairs;
}

std::string Describe(const std::vector<Pair>& pairs) {
    std::string out;
    for (const Pair& p : pairs) {
        out += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ") ";
    }
    return out;
}

// Boxes along a road on a coarse grid, so bounds often touch exactly.
class RandomRoad {
  public:
    explicit RandomRoad(std::uint64_t seed) : random_(seed) {}

    float Coord(int lo, int hi) { return static_cast<float>(random_.Range(lo * 4, hi * 4)) / 4; }
    int Roll(int n) { return random_.Range(0, n); }

    Aabb Box() {
        Vec3 min{Coord(-5, 5), Coord(0, 2), Coord(0, 200)};
        Vec3 size{Coord(0, 3), Coord(0, 2), Coord(0, 4)};
        return {min, min + size};
    }
    Aabb Nudge(Aabb box) {
        Vec3 d{Coord(-1, 1), 0, Coord(-2, 2)};
        return {box.min + d, box.max + d};
    }
    // Small ids as indices would be, large ones as handles with generations
    // (past SweepAndPrune::kFlatIds), or a mix of both.
    enum class Ids { Small, Large, Mixed };
    std::uint32_t FreshId(const std::map<std::uint32_t, Aabb>& present, Ids ids) {
        std::uint32_t id;
        do {
            bool large = ids == Ids::Large || (ids == Ids::Mixed && Roll(2) == 0);
            id = large ? static_cast<std::uint32_t>(random_.Range(0, 1 << 30)) * 3u + 7u
                       : static_cast<std::uint32_t>(random_.Range(2, 3000));
        } while (present.count(id) != 0);
        return id;
    }
    std::uint32_t AnyId(const std::map<std::uint32_t, Aabb>& present) {
        auto it = present.begin();
        std::advance(it, Roll(static_cast<int>(present.size())));
        return it->first;
    }

  private:
    Random random_;
};

// Inserts, nudges, teleports and removals over many steps, checked against
// every pair a brute-force bounds test finds.
TEST(SweepAndPruneTest, FindsExactlyTheBruteForcePairs) {
    for (std::uint64_t seed = 1; seed <= 9; ++seed) {
        RandomRoad road(seed);
        const auto ids = static_cast<RandomRoad::Ids>(seed % 3);
        SweepAndPrune sap;
        std::map<std::uint32_t, Aabb> present;
        // A road under everything, spanning all of z.
        present[1] = {{-6, -1, -10}, {6, 0, 210}};
        sap.Insert(1, present[1]);
        for (int step = 0; step < 60; ++step) {
            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            int inserts = step < 5 ? 40 : road.Roll(6);
            for (int i = 0; i < inserts; ++i) {
                std::uint32_t id = road.FreshId(present, ids);
                present[id] = road.Box();
                sap.Insert(id, present[id]);
            }
            for (int i = 0; i < static_cast<int>(present.size()) / 10; ++i) {
                std::uint32_t id = road.AnyId(present);
                present[id] = road.Nudge(present[id]);
                sap.Update(id, present[id]);
            }
            // Now and then the whole order is scrambled, as at a level reset.
            bool scramble = step % 17 == 16;
            for (auto& [id, box] : present) {
                if (scramble && id != 1) {
                    box = road.Box();
                    sap.Update(id, box);
                }
            }
            for (int i = road.Roll(5); i > 0 && present.size() > 2; --i) {
                std::uint32_t id = road.AnyId(present);
                present.erase(id);
                sap.Remove(id);
                if (road.Roll(3) == 0) {
                    // Gone and back in the same step, in a new place.
                    present[id] = road.Box();
                    sap.Insert(id, present[id]);
                }
            }
            ASSERT_EQ(sap.Size(), present.size()) << where;
            const std::vector<Pair> expected = BruteForcePairs(present);
            const std::vector<Pair>& found = sap.FindPairs();
            ASSERT_EQ(found, expected) << where << "\nfound:    " << Describe(found)
                                       << "\nexpected: " << Describe(expected);
        }
    }
}

TEST(SweepAndPruneTest, PairsNeedOverlapOnEveryAxisAndCountTouching) {
    SweepAndPrune sap;
    sap.Insert(10, {{0, 0, 0}, {1, 1, 1}});
    sap.Insert(4, {{1, 0, 0}, {2, 1, 1}});        // touches 10 on x
    sap.Insert(7, {{0, 2, 0}, {1, 3, 1}});        // same x and z as 10, above it
    sap.Insert(3, {{0.5f, 0, 0.5f}, {5, 1, 1}});  // overlaps 10 and 4
    EXPECT_EQ(sap.FindPairs(), (std::vector<Pair>{{3, 4}, {3, 10}, {4, 10}}));

    // Down onto 10 and 3; it meets 4 only along an edge, which counts too.
    sap.Update(7, {{0, 1, 0}, {1, 3, 1}});
    EXPECT_EQ(sap.FindPairs(),
              (std::vector<Pair>{{3, 4}, {3, 7}, {3, 10}, {4, 7}, {4, 10}, {7, 10}}));

    sap.Remove(3);
    EXPECT_FALSE(sap.Contains(3));
    const std::vector<Pair> without3 = {{4, 7}, {4, 10}, {7, 10}};
    EXPECT_EQ(sap.FindPairs(), without3);
    EXPECT_EQ(sap.FindPairs(), without3) << "asking twice changes nothing";
}

TEST(SweepAndPruneTest, EmptyAndSingleHaveNoPairs) {
    SweepAndPrune sap;
    EXPECT_TRUE(sap.FindPairs().empty());
    sap.Insert(0, {{0, 0, 0}, {1, 1, 1}});
    EXPECT_TRUE(sap.FindPairs().empty());
    sap.Remove(0);
    EXPECT_EQ(sap.Size(), 0u);
    EXPECT_TRUE(sap.FindPairs().empty());
}

}  // namespace
}  // namespace pb
