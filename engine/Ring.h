#pragma once
// A bounded log: keeps the newest `Capacity` items, dropping the oldest. The storage is made
// whole with the first item and then reused, so later items never allocate.
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

template <typename T, std::size_t Capacity>
class Ring {
public:
    static_assert(Capacity > 0);

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const Ring* r, std::size_t i) : r_(r), i_(i) {}
        reference operator*() const { return (*r_)[i_]; }
        pointer operator->() const { return &(*r_)[i_]; }
        reference operator[](difference_type n) const { return (*r_)[std::size_t(difference_type(i_) + n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {r_, i_++}; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { return {r_, i_--}; }
        const_iterator& operator+=(difference_type n) { return i_ = std::size_t(difference_type(i_) + n), *this; }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.i_) - difference_type(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const Ring* r_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = std::size_t;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return Capacity; }
    // 0 is the oldest item kept.
    const T& operator[](std::size_t i) const { return items_[(head_ + i) % Capacity]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // The slot for a new item, holding whatever it last held: assign every field.
    T& push() {
        if (items_.size() < Capacity) {
            if (size_ == items_.size()) {
                if (items_.capacity() < Capacity) items_.reserve(Capacity);
                items_.emplace_back();
                ++size_;
                return items_.back();
            }
        }
        const std::size_t slot = (head_ + size_) % Capacity;
        if (size_ == Capacity) head_ = (head_ + 1) % Capacity;
        else ++size_;
        return items_[slot];
    }
    void push_back(T v) { push() = std::move(v); }
    // Makes the storage now (at set-up), so that not even the first item allocates.
    void reserve() { items_.reserve(Capacity); }
    // Forgets the items; the storage stays for reuse.
    void clear() {
        size_ = 0;
        head_ = 0;
    }

private:
    std::vector<T> items_;
    std::size_t head_ = 0, size_ = 0;
};

}  // namespace engine
