#pragma once
// Content data that the copies of a template share with it (an animation's
// tracks, a spawner's list of templates): read-only in play, so a copy takes
// a second reference instead of a deep copy, and copying a template in a
// frame allocates nothing. Code that changes one (tests, tools) gets a value
// of its own through Edit; the others keep theirs. Only for data without
// references into the copied tree, which a copy would have to re-point.

#include <cstddef>
#include <memory>
#include <utility>

namespace pb {

template <class T>
class Shared {
  public:
    Shared() = default;
    Shared(T value) : value_(std::make_shared<T>(std::move(value))) {}
    Shared& operator=(T value) {
        value_ = std::make_shared<T>(std::move(value));
        return *this;
    }

    const T& get() const { return value_ ? *value_ : Empty(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    operator const T&() const { return get(); }

    // A value of its own to change (the copies that share the old one keep it).
    T& Edit() {
        if (!value_) {
            value_ = std::make_shared<T>();
        } else if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }
    // The loader fills a fresh value in place (references it defers point into it).
    T& Fresh() {
        value_ = std::make_shared<T>();
        return *value_;
    }

    // A list reads as the list.
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    decltype(auto) operator[](std::size_t i) const { return get()[i]; }
    decltype(auto) front() const { return get().front(); }
    decltype(auto) back() const { return get().back(); }

  private:
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    std::shared_ptr<T> value_;
};

}  // namespace pb
