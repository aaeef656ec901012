#pragma once
// An ordered list of the members that currently take part in a per-frame walk, so that the walk
// costs what is active rather than what exists. Members leave by leaving a hole (cheap, and
// safe during a walk); holes are squeezed out between walks. A member that joins during a walk
// is visited in the same walk when it sorts after the one being visited, as a walk over every
// member that checks each in turn would do.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

template <typename Key, typename T>
class ActiveList {
public:
    struct Item {
        Key key;
        T* value;  // null: a hole
    };

    void insert(const Key& key, T* value) {
        auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const Item& i, const Key& k) { return i.key < k; });
        if (it != items_.end() && !(key < it->key)) {  // a hole (or the member itself)
            if (!it->value) --holes_;
            it->value = value;
            return;
        }
        const std::size_t at = std::size_t(it - items_.begin());
        items_.insert(it, Item{key, value});
        if (walking_ && at <= cursor_) ++cursor_;
    }
    void erase(const Key& key, const T* value) {
        auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const Item& i, const Key& k) { return i.key < k; });
        if (it == items_.end() || it->value != value) {
            // Keys changed since it joined (an order change not applied yet): look it up.
            it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.value == value; });
            if (it == items_.end()) return;
        }
        it->value = nullptr;
        ++holes_;
    }
    // Calls f(T&) for each member in key order.
    template <typename F>
    void walk(F&& f) {
        squeeze();
        walking_ = true;
        for (cursor_ = 0; cursor_ < items_.size(); ++cursor_) {
            // A member's first touch is a cache miss; ask for one a little ahead while this one runs.
            if (cursor_ + kAhead < items_.size()) __builtin_prefetch(items_[cursor_ + kAhead].value);
            if (T* v = items_[cursor_].value) f(*v);
        }
        walking_ = false;
        squeeze();
    }
    // New keys for every member (their order changed).
    template <typename F>
    void rekey(F&& keyOf) {
        squeeze();
        for (auto& i : items_) i.key = keyOf(*i.value);
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    }
    bool walking() const { return walking_; }
    // Room for n members, so joining never allocates while there are at most n.
    void reserve(std::size_t n) { items_.reserve(n); }
    std::size_t capacity() const { return items_.capacity(); }
    std::size_t size() const { return items_.size() - holes_; }
    const std::vector<Item>& items() const { return items_; }

private:
    static constexpr std::size_t kAhead = 2;
    void squeeze() {
        if (walking_ || holes_ == 0) return;
        std::erase_if(items_, [](const Item& i) { return i.value == nullptr; });
        holes_ = 0;
    }

    std::vector<Item> items_;
    std::size_t holes_ = 0;
    std::size_t cursor_ = 0;
    bool walking_ = false;
};

}  // namespace engine
