#pragma once
// One event of an advert service: any number of handlers, called in the order
// they subscribed, synchronously on the thread that raises it (the game thread).
// A handler may subscribe or unsubscribe during a raise: a new handler first
// hears the next raise, a removed one is not called again, and the list is
// never reallocated or shrunk under the handler that is running.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pb {

template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint32_t;

    AdEvent() = default;
    // Subscribers capture their owner; copying would call them from a second place.
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    Id Subscribe(Handler handler) {
        assert(handler && "subscribing an empty handler");
        const Id id = ++lastId_;
        (raising_ > 0 ? pending_ : handlers_).push_back({id, std::move(handler), false});
        return id;
    }

    void Unsubscribe(Id id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->id == id && !it->removed) {
                if (raising_ > 0) {
                    it->removed = true;
                    removedAny_ = true;
                } else {
                    handlers_.erase(it);
                }
                return;
            }
        }
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->id == id) {
                pending_.erase(it);
                return;
            }
        }
    }

    // Only the service that owns the event raises it.
    void Raise(Args... args) {
        ++raising_;
        for (std::size_t i = 0; i < handlers_.size(); ++i) {
            if (!handlers_[i].removed) {
                handlers_[i].handler(args...);
            }
        }
        if (--raising_ == 0) {
            Flush();
        }
    }

    std::size_t SubscriberCount() const {
        std::size_t count = pending_.size();
        for (const auto& entry : handlers_) {
            count += entry.removed ? 0 : 1;
        }
        return count;
    }

  private:
    struct Entry {
        Id id;
        Handler handler;
        bool removed;
    };

    void Flush() {
        if (removedAny_) {
            std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
            removedAny_ = false;
        }
        if (!pending_.empty()) {
            for (auto& entry : pending_) {
                handlers_.push_back(std::move(entry));
            }
            pending_.clear();
        }
    }

    std::vector<Entry> handlers_;
    std::vector<Entry> pending_;  // subscribed during a raise
    Id lastId_ = 0;
    int raising_ = 0;
    bool removedAny_ = false;
};

}  // namespace pb
