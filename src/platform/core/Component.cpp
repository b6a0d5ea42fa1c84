/*
 * Runs operations by name through the component's TypeInfo and tells the World when the enabled
 * flag changes.
 */
#include "platform/core/Component.h"

#include "platform/core/World.h"

namespace pb {

const std::shared_ptr<HandleTable>& HandlesOf(const Component& component) {
    return component.world().handles();
}

Handle HandleOf(const Component& component) { return component.handle(); }

bool Component::Call(std::string_view op, const OpArg& arg) {
    const OpInfo* info = type_->FindOp(op);
    return info != nullptr && info->invoke(*this, arg);
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    // Set before the World is told, so live() already reflects the new flag during that call.
    enabled_ = enabled;
    world().ComponentEnabledChanged(*this);
}

}  // namespace pb
