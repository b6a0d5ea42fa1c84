#pragma once
// The interface as the page builds it: every object with a layout, in
// creation order, with its nearest laid-out ancestor. The tree is described
// once as JSON when it changes (a scene load, interface objects created or
// destroyed); afterwards only the values that move without an event (image
// fill, slider, button and image switches) are refilled in place each frame,
// from the components found on each node when objects or components last
// came or went (ObjectListWatch), not searched for every frame.

#include <cstdint>
#include <string>
#include <vector>

#include "ObjectListWatch.h"
#include "platform/core/Ref.h"

namespace pb {
class Button;
class Image;
class SceneObject;
class Slider;
class Text;
class World;
}  // namespace pb

namespace pb::web {

// Per node: flags (see UiFlag), image fill, slider value, slider min, slider max.
constexpr int kUiFields = 5;

enum UiFlag : std::int32_t {
    kUiImageShown = 1,     // the Image component is enabled
    kUiButtonEnabled = 2,  // the Button component is enabled
    kUiInteractable = 4,   // the button takes clicks
    kUiTextShown = 8,      // the Text component is enabled
};

class UiModel {
  public:
    // Marks the tree as changed when a node went away; rebuilds it when changed.
    void Refresh(World& world, bool changed);
    // The tree as JSON, built again only after a change.
    const std::string& Describe();
    const float* values() const { return values_.data(); }
    int count() const { return static_cast<int>(nodes_.size()); }
    // The node's object, when the page's id still names one of ours.
    SceneObject* Find(std::uint32_t index, std::uint32_t generation) const;
    // Whether the last Refresh rebuilt the tree (the page then reads it again).
    bool rebuilt() const { return rebuilt_; }

  private:
    // The components whose values a node shows.
    struct Parts {
        const Image* image = nullptr;
        const Button* button = nullptr;
        const Text* text = nullptr;
        const Slider* slider = nullptr;
    };
    void Rebuild(World& world);
    void FindParts();
    std::vector<Ref<SceneObject>> nodes_;
    std::vector<Parts> parts_;  // beside nodes_
    ObjectListWatch watch_;
    std::vector<float> values_;
    std::string description_;
    bool described_ = false;
    bool rebuilt_ = false;
};

}  // namespace pb::web
