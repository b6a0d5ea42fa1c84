#pragma once
// What the player bot reads from a play scene, as any front end may: where
// the car is and how fast it goes, where the zones lie along the road, how
// long the hazards' cycles are, and whether the run has failed or finished.
// It never calls an operation of the game.

#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace pb {
class BoxCollider;
class SceneObject;
class World;
}  // namespace pb

namespace pb::cli {

// A collider's extent along the road.
struct Span {
    double zmin = 0;
    double zmax = 0;
    bool Overlaps(Span other) const { return zmin < other.zmax && other.zmin < zmax; }
};

Span RoadSpan(const BoxCollider& box);

class SceneView {
  public:
    // Reads the scene that `world` has loaded; the car must be in it.
    explicit SceneView(World& world);

    bool hasCar() const { return static_cast<bool>(car_); }
    double carZ() const;
    double speed() const;  // along the road
    Span carSpan() const;  // at the car's current place
    Span carSpanAt(double z) const;

    bool failed() const;
    bool finished() const;

    // Red zones: a press while the car stands in one ends the run.
    bool InRedArea(double z) const;
    // The nearest point behind `z` at which the car stands clear of every red zone.
    double ClearOfRedAreas(double z) const;
    // The near edge of the deadly object the car is touching or about to touch
    // (a hazard, a gap, a vehicle), looked up in the scene as it is now; when
    // none is near, the car's own front.
    double HazardEdgeAhead(double z) const;
    // The longest cycle of the moving hazards and crossings that lie less than
    // `reach` ahead of `z`, in seconds (0 without any).
    double LongestCycleAhead(double z, double reach) const;

  private:
    World* world_;
    Ref<SceneObject> car_;
    double carHalfLength_ = 2;
    std::vector<Span> redAreas_;
    struct Cycle {
        Span span;
        double seconds;
    };
    std::vector<Cycle> cycles_;
};

// Tags and names that end a run on contact.
bool IsDeadly(const SceneObject& object);

}  // namespace pb::cli
