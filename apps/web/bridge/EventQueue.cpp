/*
 * Records world events for the page as flat integer records, with their texts and shatter data in
 * side buffers. Push is the single place where a record is laid out, and the event methods choose
 * what goes into it. Observer events are then forwarded to next_ when one is set, even those that
 * leave no record here. Changes to the interface also raise a flag that is taken separately from
 * the records and survives Clear.
 */
#include "EventQueue.h"

#include <iterator>

#include "platform/core/SceneObject.h"
#include "platform/effects/Mesh.h"
#include "platform/effects/MeshShatter.h"
#include "platform/effects/SoundSource.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace pb::web {

namespace {

// Searches the whole subtree depth first and stops at the first layout, so a copy counts even if
// only a deep descendant belongs to the interface.
bool HasLayout(const SceneObject& object) {
    if (object.Get<RectLayout>() != nullptr) {
        return true;
    }
    for (const SceneObject* child : object.children()) {
        if (HasLayout(*child)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void EventQueue::Push(EventKind kind, const SceneObject* object, std::int32_t value,
                      std::string_view text) {
    Handle h = object != nullptr ? object->handle() : Handle{};
    // The number and order of these pushes must match kEventFields and the record layout in the
    // header, since count() divides by that number. An event without an object has index -1.
    records_.push_back(static_cast<std::int32_t>(kind));
    records_.push_back(object != nullptr ? static_cast<std::int32_t>(h.index) : -1);
    records_.push_back(static_cast<std::int32_t>(h.generation));
    records_.push_back(value);
    // The offset is taken before the text is appended, so it marks where this text starts. If
    // texts_ holds 4 bytes, a 2-byte text gets offset 4 and length 2, counted in bytes with no
    // terminator between texts.
    records_.push_back(static_cast<std::int32_t>(texts_.size()));
    records_.push_back(static_cast<std::int32_t>(text.size()));
    texts_.append(text);
}

void EventQueue::SceneLoaded(int index, std::string_view name) {
    Push(EventKind::Scene, nullptr, index, name);
    // Sets the flag directly instead of calling InterfaceChanged, so a load queues a Scene record
    // without a UiChanged one.
    interfaceChanged_ = true;
    if (next_ != nullptr) {
        next_->SceneLoaded(index, name);
    }
}

void EventQueue::UiActiveChanged(const SceneObject& object, bool active) {
    Push(EventKind::UiActive, &object, active ? 1 : 0, {});
    if (next_ != nullptr) {
        next_->UiActiveChanged(object, active);
    }
}

void EventQueue::TextChanged(const Text& text) {
    Push(EventKind::Text, &text.object(), 0, text.text());
    if (next_ != nullptr) {
        next_->TextChanged(text);
    }
}

void EventQueue::SoundChanged(const SoundSource& source, bool playing) {
    Push(EventKind::Sound, &source.object(), playing ? 1 : 0, source.displayName());
    if (next_ != nullptr) {
        next_->SoundChanged(source, playing);
    }
}

void EventQueue::Spawned(const SceneObject& source, const SceneObject& copy) {
    // A copy without a layout leaves no record in the queue; it only goes on to next_.
    if (HasLayout(copy)) {
        InterfaceChanged();
    }
    if (next_ != nullptr) {
        next_->Spawned(source, copy);
    }
}

void EventQueue::ZoneContactBegan(const SceneObject& a, const SceneObject& b) {
    if (next_ != nullptr) {
        next_->ZoneContactBegan(a, b);
    }
}

void EventQueue::MeshShattered(const MeshShatter& shatter) {
    const SceneObject& o = shatter.object();
    const Mesh* mesh = o.Get<Mesh>();
    if (mesh != nullptr) {
        // Taken before the insert, so it is the index of the record about to be added: with 30
        // floats stored, 30 / 15 gives 2.
        const auto record = static_cast<std::int32_t>(shatters_.size() / kShatterFields);
        const Vec3 p = o.position();
        const Quat q = o.rotation();
        const Vec3 size = Scale(mesh->size, o.lossyScale());
        // Must hold exactly kShatterFields values: 3 + 4 + 3 + 4 + 1 = 15. One more or less would
        // shift every later record. They are copies, so the record no longer depends on the
        // object.
        const float values[] = {p.x,           p.y,           p.z,
                                q.x,           q.y,           q.z,
                                q.w,           size.x,        size.y,
                                size.z,        mesh->color.r, mesh->color.g,
                                mesh->color.b, mesh->color.a, static_cast<float>(shatter.pieces)};
        shatters_.insert(shatters_.end(), std::begin(values), std::end(values));
        Push(EventKind::Shatter, &o, record, {});
    }
    if (next_ != nullptr) {
        next_->MeshShattered(shatter);
    }
}

void EventQueue::LogLine(LogLevel level, std::string_view text) {
    // Log lines stay in this queue and are not handed to next_.
    Push(EventKind::Log, nullptr, level == LogLevel::Error ? 1 : 0, text);
}

void EventQueue::InterfaceChanged() {
    Push(EventKind::UiChanged, nullptr, 0, {});
    interfaceChanged_ = true;
}

void EventQueue::Name(std::int32_t id, std::string_view name) {
    // The id travels in the value field, and the object index is -1.
    Push(EventKind::Name, nullptr, id, name);
}

}  // namespace pb::web
