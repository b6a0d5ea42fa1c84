#pragma once
// Weak reference to a SceneObject or a component. It never dangles: once its
// target is destroyed (or the world that held it is gone) it reads as empty.

#include <cassert>
#include <memory>
#include <type_traits>

#include "platform/core/HandleTable.h"

namespace pb {

class Component;
class SceneObject;

// Where a target's slot lives (defined with SceneObject and Component).
const std::shared_ptr<HandleTable>& HandlesOf(const SceneObject& object);
const std::shared_ptr<HandleTable>& HandlesOf(const Component& component);
Handle HandleOf(const SceneObject& object);
Handle HandleOf(const Component& component);

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<HandleTable>& table, Handle handle)
        : table_(table), handle_(handle) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other)
        : table_(other.table()), handle_(other.handle()) {}
    Ref(T* target) {
        if (target != nullptr) {
            table_ = HandlesOf(*target);
            handle_ = HandleOf(*target);
        }
    }

    T* get() const {
        auto table = table_.lock();
        if (!table) {
            return nullptr;
        }
        void* raw = table->Get(handle_);
        if (raw == nullptr) {
            return nullptr;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            return static_cast<SceneObject*>(raw);
        } else {
            // Components are stored as Component*; the loader checked the type.
            return static_cast<T*>(static_cast<Component*>(raw));
        }
    }
    // Reaching through an empty Ref is the caller's mistake: test it first.
    T* operator->() const {
        T* target = get();
        assert(target != nullptr && "dereferenced an empty Ref");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }

    const std::weak_ptr<HandleTable>& table() const { return table_; }
    Handle handle() const { return handle_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

  private:
    std::weak_ptr<HandleTable> table_;
    Handle handle_;

    template <class U>
    friend class Ref;
    Ref(const std::weak_ptr<HandleTable>& table, Handle handle) : table_(table), handle_(handle) {}
};

}  // namespace pb
