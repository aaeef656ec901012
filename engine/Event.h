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
            if (it->token == t && !it->removed) {
                // While running, mark it; the run compacts the list when it ends.
                if (depth_ > 0) it->removed = true;
                else handlers_.erase(it);
                return true;
            }
        return false;
    }
    void clear() {
        if (depth_ > 0) {
            for (auto& h : handlers_) h.removed = true;
        } else {
            handlers_.clear();
        }
    }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& h : handlers_)
            if (!h.removed) ++n;
        return n;
    }
    bool contains(EventToken t) const {
        for (auto& h : handlers_)
            if (h.token == t && !h.removed) return true;
        return false;
    }

    // Runs the handlers present when the run began (no copy of the list: nothing allocates).
    void invoke(Args... args) {
        if (handlers_.empty()) return;
        const std::size_t n = handlers_.size();
        ++depth_;
        for (std::size_t i = 0; i < n; ++i) {
            if (handlers_[i].removed) continue;  // removed by an earlier handler in this run
            if (handlers_[i].owned && handlers_[i].owner.expired()) continue;
            std::shared_ptr<Handler> fn = handlers_[i].fn;  // the list may grow while it runs
            (*fn)(args...);
        }
        if (--depth_ == 0) std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<Handler> fn;
        std::weak_ptr<const void> owner;
        bool owned;
        bool removed = false;
    };
    std::vector<Entry> handlers_;
    EventToken lastToken_ = 0;
    int depth_ = 0;
};

}  // namespace engine
