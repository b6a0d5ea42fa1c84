/*
 * Asks the world once, at the start, for a delayed removal.
 */
#include "world/Destroy.h"

#include "platform/core/World.h"

namespace pullback {

namespace {
constexpr double kLifetime = 2.0;
}  // namespace

void Destroy::Begin() { world().Destroy(object(), kLifetime); }

}  // namespace pullback
