// The broadphase against a brute-force pair list while boxes come, move,
// stop, settle into the scenery grids, leave and get renumbered; and with
// bodies that meet only triggers.

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/physics/Broadphase.h"

namespace pb {
namespace {

using Pair = Broadphase::Pair;

struct Box {
    Aabb bounds;
    std::uint32_t group;
};

std::vector<Pair> BruteForcePairs(const std::map<std::uint32_t, Box>& boxes) {
    std::vector<Pair> pairs;
    for (auto a = boxes.begin(); a != boxes.end(); ++a) {
        for (auto b = std::next(a); b != boxes.end(); ++b) {
            if (a->second.group != b->second.group &&
                Overlaps(a->second.bounds, b->second.bounds)) {
                pairs.emplace_back(a->first, b->first);
            }
        }
    }
    return pairs;
}

float Coord(Random& random, int lo, int hi) {
    return static_cast<float>(random.Range(lo * 4, hi * 4)) / 4;
}

// Coarse coordinates, so bounds often touch exactly; a long box or two, as
// the ground under a level; most boxes scenery that stays put for a while.
Aabb MakeBox(Random& random) {
    Vec3 min{Coord(random, -5, 5), Coord(random, 0, 2), Coord(random, 0, 300)};
    Vec3 size{Coord(random, 0, 3), Coord(random, 0, 2),
              random.Range(0, 20) == 0 ? Coord(random, 50, 300) : Coord(random, 0, 4)};
    return {min, min + size};
}

TEST(BroadphaseTest, FindsExactlyTheOverlappingPairsOfDifferentGroups) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Random random(seed);
        Broadphase broadphase;
        std::map<std::uint32_t, Box> boxes;
        std::uint32_t nextId = 0;
        for (int step = 0; step < 120; ++step) {
            const int changes = step == 0 ? 200 : random.Range(0, 12);
            for (int c = 0; c < changes; ++c) {
                const int roll = random.Range(0, 10);
                if (roll < 3 || boxes.empty()) {
                    // Bodies are groups 1..4; group 0 is scenery.
                    Box box{MakeBox(random), static_cast<std::uint32_t>(
                                                 random.Range(0, 3) == 0 ? random.Range(1, 5) : 0)};
                    broadphase.Insert(nextId, box.bounds, box.group);
                    boxes[nextId++] = box;
                    continue;
                }
                auto it = boxes.begin();
                std::advance(it, random.Range(0, static_cast<int>(boxes.size())));
                if (roll < 5) {
                    broadphase.Remove(it->first);
                    boxes.erase(it);
                } else {
                    Vec3 d{Coord(random, -1, 1), 0, Coord(random, -2, 2)};
                    it->second.bounds = {it->second.bounds.min + d, it->second.bounds.max + d};
                    if (roll == 9) {
                        it->second.group = static_cast<std::uint32_t>(random.Range(0, 5));
                    }
                    broadphase.Update(it->first, it->second.bounds, it->second.group);
                }
            }
            if (step % 40 == 39) {
                // Ids of the present boxes, packed in order.
                std::vector<std::uint32_t> newIdOf(nextId, UINT32_MAX);
                std::map<std::uint32_t, Box> renumbered;
                std::uint32_t next = 0;
                for (const auto& [id, box] : boxes) {
                    newIdOf[id] = next;
                    renumbered[next++] = box;
                }
                broadphase.Renumber(newIdOf);
                boxes.swap(renumbered);
                nextId = next;
            }
            ASSERT_EQ(broadphase.FindPairs(), BruteForcePairs(boxes))
                << "seed " << seed << ", step " << step;
        }
        EXPECT_GT(broadphase.settled(), 0u) << "seed " << seed << ": scenery never settled";
    }
}

// Boxes of bodies that meet only triggers this step (meetsSolids false) have
// no pairs with solid scenery, whether it waits in the sweep or has settled.
TEST(BroadphaseTest, LeavesOutSolidSceneryOfBoxesThatMeetOnlyTriggers) {
    std::size_t leftOut = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Random random(seed);
        Broadphase broadphase;
        std::map<std::uint32_t, Box> boxes;
        std::map<std::uint32_t, bool> triggers;
        std::uint32_t nextId = 0;
        for (int step = 0; step < 100; ++step) {
            const int changes = step == 0 ? 200 : random.Range(0, 12);
            for (int c = 0; c < changes; ++c) {
                const int roll = random.Range(0, 10);
                if (roll < 3 || boxes.empty()) {
                    Box box{MakeBox(random), static_cast<std::uint32_t>(
                                                 random.Range(0, 3) == 0 ? random.Range(1, 5) : 0)};
                    const bool trigger = random.Range(0, 3) == 0;
                    broadphase.Insert(nextId, box.bounds, box.group, trigger);
                    triggers[nextId] = trigger;
                    boxes[nextId++] = box;
                    continue;
                }
                auto it = boxes.begin();
                std::advance(it, random.Range(0, static_cast<int>(boxes.size())));
                if (roll < 5) {
                    broadphase.Remove(it->first);
                    triggers.erase(it->first);
                    boxes.erase(it);
                } else {
                    // Mostly the trigger switch alone, so settled boxes change kind.
                    if (roll < 8) {
                        Vec3 d{Coord(random, -1, 1), 0, Coord(random, -2, 2)};
                        it->second.bounds = {it->second.bounds.min + d, it->second.bounds.max + d};
                    } else {
                        triggers[it->first] = !triggers[it->first];
                    }
                    broadphase.Update(it->first, it->second.bounds, it->second.group,
                                      triggers[it->first]);
                }
            }
            std::vector<bool> meets(nextId);
            for (std::uint32_t id = 0; id < nextId; ++id) {
                meets[id] = random.Range(0, 2) == 0;
            }
            std::vector<Pair> expected;
            const std::vector<Pair> all = BruteForcePairs(boxes);
            for (const Pair& p : all) {
                const bool aSolidScenery = boxes[p.first].group == 0 && !triggers[p.first];
                const bool bSolidScenery = boxes[p.second].group == 0 && !triggers[p.second];
                if ((!aSolidScenery || meets[p.second]) && (!bSolidScenery || meets[p.first])) {
                    expected.push_back(p);
                }
            }
            leftOut += all.size() - expected.size();
            ASSERT_EQ(broadphase.FindPairs([&](std::uint32_t id) { return meets[id]; }), expected)
                << "seed " << seed << ", step " << step;
        }
        EXPECT_GT(broadphase.settled(), 0u) << "seed " << seed << ": scenery never settled";
    }
    EXPECT_GT(leftOut, 0u) << "no pair was ever left out";
}

// The settled scenery's pairs are sorted by a way that depends on how many
// there are and how they spread over the ids: a few, some spread out, some
// all on one box (the ground under every body), many.
TEST(BroadphaseTest, PairsWithTheGridComeInOrderHoweverTheySpread) {
    struct Case {
        const char* name;
        int bodies;
        bool onOneGround;
    };
    for (const Case& c : {Case{"few", 6, false}, Case{"some spread", 60, false},
                          Case{"some on one box", 60, true}, Case{"many", 700, false}}) {
        Random random(static_cast<std::uint64_t>(c.bodies));
        Broadphase broadphase;
        std::map<std::uint32_t, Box> boxes;
        std::uint32_t nextId = 0;
        auto add = [&](const Aabb& bounds, std::uint32_t group) {
            broadphase.Insert(nextId, bounds, group);
            boxes[nextId++] = {bounds, group};
        };
        // Bodies' ids among the scenery's, so pairs have either order of ids.
        std::vector<std::uint32_t> bodies;
        if (c.onOneGround) {
            add({{-10, -1, 0}, {10, 0, 4.0f * static_cast<float>(c.bodies)}}, 0);
        }
        for (int i = 0; i < 24; ++i) {  // enough scenery to settle, away from the bodies
            const float z = -10.0f - 4.0f * static_cast<float>(i);
            add({{0, 0, z}, {1, 1, z + 1}}, 0);
        }
        // Each body over a scenery box of its own, the pairs in shuffled places
        // along z, so that the lookups (along z) find them out of order.
        std::vector<int> place(static_cast<std::size_t>(c.bodies));
        for (int i = 0; i < c.bodies; ++i) {
            place[static_cast<std::size_t>(i)] = i;
            std::swap(place[static_cast<std::size_t>(i)],
                      place[static_cast<std::size_t>(random.Range(0, i + 1))]);
        }
        for (int i = 0; i < c.bodies; ++i) {
            const float z = 4.0f * static_cast<float>(place[static_cast<std::size_t>(i)]);
            add({{0, 0, z}, {1, 1, z + 1}}, 0);
            bodies.push_back(nextId);
            add({{0.5f, c.onOneGround ? -0.5f : 0.5f, z + 0.5f}, {1.5f, 1.5f, z + 1.5f}},
                static_cast<std::uint32_t>(i + 1));
        }
        for (int step = 0; step < 12; ++step) {
            for (std::uint32_t id : bodies) {
                Box& box = boxes[id];
                const Vec3 d{0, 0, step % 2 == 0 ? 0.25f : -0.25f};
                box.bounds = {box.bounds.min + d, box.bounds.max + d};
                broadphase.Update(id, box.bounds, box.group);
            }
            ASSERT_EQ(broadphase.FindPairs(), BruteForcePairs(boxes))
                << c.name << ", step " << step;
        }
        EXPECT_GT(broadphase.settled(), 0u) << c.name << ": scenery never settled";
    }
}

}  // namespace
}  // namespace pb
