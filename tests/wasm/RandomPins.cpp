// The web build's half of the random pins: run under node, it draws the same
// numbers as the native RandomTest and fails on the first that differs.

#include "platform/core/RandomPins.h"

#include <cstdio>

#include "platform/core/Random.h"

int main() {
    pb::Random random(pb::pins::kSeed);
    int wrong = 0;
    for (const pb::pins::Draw& d : pb::pins::kDraws) {
        const int got = random.Range(d.a, d.b);
        if (got != d.value) {
            std::printf("Range(%d, %d) gave %d, pinned %d\n", d.a, d.b, got, d.value);
            ++wrong;
        }
    }
    std::printf("random pins: %s\n", wrong == 0 ? "all agree" : "MISMATCH");
    return wrong == 0 ? 0 : 1;
}
