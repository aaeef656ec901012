#pragma once
// Multicast event: handlers run in subscription order over a snapshot, so adding or
// removing during a run is safe. A handler with an owner is skipped once the owner is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken add(Handler h, std::weak_ptr<const void> owner = {}) {
        EventToken t = ++lastToken_;
        const bool owned = !owner.expired();
        handlers_.push_back({t, std::make_shared<Handler>(std::move(h)), std::move(owner), owned});
        return t;
    }
    bool remove(EventToken t) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->token == t) {
                handlers_.erase(it);
                return true;
            }
        return false;
    }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    bool contains(EventToken t) const {
        for (auto& h : handlers_)
            if (h.token == t) return true;
        return false;
    }

    void invoke(Args... args) {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (auto& h : snapshot) {
            if (!contains(h.token)) continue;  // removed by an earlier handler in this run
            if (h.owned && h.owner.expired()) continue;
            (*h.fn)(args...);
        }
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<Handler> fn;
        std::weak_ptr<const void> owner;
        bool owned;
    };
    std::vector<Entry> handlers_;
    EventToken lastToken_ = 0;
};

}  // namespace engine
