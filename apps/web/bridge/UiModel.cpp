/*
 * Keeps a flat list of the world's laid-out objects and offers it as a JSON tree and as five
 * floats per node. Both follow the order of nodes_, so a position in that list ties together a
 * node's description, its components and its values. Refresh decides whether the list is rebuilt,
 * finds the components again when needed and then reads the values; Describe builds its JSON from
 * the list Refresh left and keeps it until the next rebuild.
 */
#include "UiModel.h"

#include <nlohmann/json.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchArea.h"

namespace pb::web {

namespace {

nlohmann::json ColorJson(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Steps over parents without a layout: for a panel holding a plain group holding a label, the
// label gets the panel.
const SceneObject* LaidOutAncestor(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p != nullptr; p = p->parent()) {
        if (p->Get<RectLayout>() != nullptr) {
            return p;
        }
    }
    return nullptr;
}

// The object must have a RectLayout, which is used unchecked; Rebuild lists only objects that do.
nlohmann::json NodeJson(const SceneObject& o, int parent) {
    const auto* layout = o.Get<RectLayout>();
    nlohmann::json node = {{"id", {o.handle().index, o.handle().generation}},
                           {"parent", parent},
                           {"name", o.name()},
                           {"path", o.Path()},
                           {"rect", layout->rect},
                           {"style", layout->style},
                           {"active", o.activeSelf()}};
    if (const auto* text = o.Get<Text>()) {
        node["text"] = {{"text", text->text()}, {"fontSize", text->fontSize}};
    }
    if (const auto* image = o.Get<Image>()) {
        node["image"] = {{"sprite", image->sprite}, {"color", ColorJson(image->color)}};
    }
    if (o.Get<Button>() != nullptr) {
        node["button"] = true;
    }
    if (o.Get<Slider>() != nullptr) {
        node["slider"] = true;
    }
    if (o.Get<TouchArea>() != nullptr) {
        node["touch"] = true;
    }
    return node;
}

}  // namespace

void UiModel::Rebuild(World& world) {
    // Room for as many nodes as the world has room for objects (see
    // RenderState::FindDrawn), so interface objects copied in play fit.
    const std::size_t room = world.objects().capacity();
    // The capacity of nodes_ stands for all three buffers, so they must be reserved together.
    if (nodes_.capacity() < room) {
        nodes_.reserve(room);
        parts_.reserve(room);
        values_.reserve(room * kUiFields);
    }
    nodes_.clear();
    for (const auto& o : world.objects()) {
        // An object waiting to be destroyed is still in the world's list; taking it in would force
        // another rebuild once its reference goes empty.
        if (o->Get<RectLayout>() != nullptr && !o->destroyPending()) {
            nodes_.emplace_back(o.get());
        }
    }
    values_.assign(nodes_.size() * kUiFields, 0.0f);
    described_ = false;
}

// Each reference must be live here: Refresh calls this either after a rebuild or after finding no
// empty node.
void UiModel::FindParts() {
    parts_.resize(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const SceneObject& o = *nodes_[i].get();
        parts_[i] = {o.Get<Image>(), o.Get<Button>(), o.Get<Text>(), o.Get<Slider>()};
    }
}

void UiModel::Refresh(World& world, bool changed) {
    // Only a change of the world's objects can take a node away.
    const bool objectsChanged = watch_.Changed(world);
    // Added objects alone do not rebuild the tree; the caller's flag must be set to take in new
    // nodes.
    if (objectsChanged && !changed) {
        for (const auto& node : nodes_) {
            if (!node) {
                changed = true;
                break;
            }
        }
    }
    rebuilt_ = changed;
    if (changed) {
        Rebuild(world);
    }
    // A component added to a listed node needs no new tree, but its pointer must be found before
    // the values are read.
    if (changed || objectsChanged) {
        FindParts();
    }
    float* v = values_.data();
    for (const Parts& node : parts_) {
        std::int32_t flags = 0;
        // Stand for missing components: no image reads as full, no slider as 0 in the range 0 to
        // 1.
        float fill = 1, value = 0, min = 0, max = 1;
        if (const Image* image = node.image) {
            flags |= image->enabled() ? kUiImageShown : 0;
            fill = image->fillAmount;
        }
        if (const Button* button = node.button) {
            flags |= button->enabled() ? kUiButtonEnabled : 0;
            flags |= button->interactable ? kUiInteractable : 0;
        }
        if (const Text* text = node.text) {
            flags |= text->enabled() ? kUiTextShown : 0;
        }
        if (const Slider* slider = node.slider) {
            value = slider->value;
            min = slider->minValue;
            max = slider->maxValue;
        }
        // The bits add up: a shown image with an enabled button that takes clicks gives 1 + 2 + 4
        // = 7.
        v[0] = static_cast<float>(flags);
        v[1] = fill;
        v[2] = value;
        v[3] = min;
        v[4] = max;
        v += kUiFields;
    }
}

const std::string& UiModel::Describe() {
    if (described_) {
        return description_;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& node : nodes_) {
        const SceneObject* o = node.get();
        if (o == nullptr) {
            list.push_back(nullptr);  // keeps the positions of the per-frame values
            continue;
        }
        // The parent is sent as a position in the list; -1 means a root, or an ancestor that is
        // not listed.
        int parent = -1;
        if (const SceneObject* ancestor = LaidOutAncestor(*o)) {
            for (std::size_t i = 0; i < nodes_.size(); ++i) {
                if (nodes_[i].get() == ancestor) {
                    parent = static_cast<int>(i);
                    break;
                }
            }
        }
        list.push_back(NodeJson(*o, parent));
    }
    // With the default handler, dump throws on invalid UTF-8; this one writes a replacement
    // character instead.
    description_ = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    described_ = true;
    return description_;
}

// Both halves of the handle must match, so an index with another generation finds nothing. A
// listed node whose object is gone gives null as well.
SceneObject* UiModel::Find(std::uint32_t index, std::uint32_t generation) const {
    for (const auto& node : nodes_) {
        if (node.handle().index == index && node.handle().generation == generation) {
            return node.get();
        }
    }
    return nullptr;
}

}  // namespace pb::web
