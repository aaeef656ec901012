/*
 * Implements the ordered dictionary and the optional-returning reads of the value tree. Entries
 * live in one vector in insertion order, and a linear-probing hash table of positions is laid over
 * it once there are more than eight. Look-ups by key go through indexOf, which scans or probes
 * depending on whether that table is empty, so code that adds or removes entries must update the
 * table as well.
 */
#include "core/util/Variant.h"

#include <bit>
#include <functional>

namespace hf {
namespace {

// Below this size a linear scan beats hashing.
constexpr std::size_t kIndexThreshold = 8;

std::size_t hashKey(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

VariantDict::VariantDict(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const Entry& e : entries) set(e.key, e.value);
}

// Memberwise copying is enough since index_ holds positions, not pointers into entries_.
VariantDict::VariantDict(const VariantDict& other) = default;
VariantDict& VariantDict::operator=(const VariantDict& other) = default;

std::ptrdiff_t VariantDict::indexOf(std::string_view key) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].key == key) return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }
    const std::size_t mask = index_.size() - 1;
    // The walk ends because at least half the slots are free; the mask wraps it around, as the
    // table size is a power of two.
    for (std::size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t stored = index_[slot];
        if (stored == 0) return -1;
        if (entries_[stored - 1].key == key) return static_cast<std::ptrdiff_t>(stored - 1);
    }
}

const Variant* VariantDict::find(std::string_view key) const {
    const std::ptrdiff_t i = indexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

Variant* VariantDict::find(std::string_view key) {
    const std::ptrdiff_t i = indexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

Variant& VariantDict::operator[](std::string_view key) {
    if (Variant* v = find(key)) return *v;
    // Appending may move the vector's storage, so references to values obtained earlier can
    // dangle.
    entries_.push_back(Entry{std::string(key), Variant()});
    indexInsert(entries_.size() - 1);
    return entries_.back().value;
}

Variant& VariantDict::set(std::string key, Variant value) {
    if (Variant* v = find(key)) {
        *v = std::move(value);
        return *v;
    }
    entries_.push_back(Entry{std::move(key), std::move(value)});
    indexInsert(entries_.size() - 1);
    return entries_.back().value;
}

bool VariantDict::erase(std::string_view key) {
    const std::ptrdiff_t i = indexOf(key);
    if (i < 0) return false;
    entries_.erase(entries_.begin() + i);
    // Positions after the erased one drop by one, so the stored ones are stale; at eight entries
    // or fewer this drops the table.
    rebuildIndex();
    return true;
}

void VariantDict::clear() {
    entries_.clear();
    index_.clear();
}

void VariantDict::reserve(std::size_t n) {
    entries_.reserve(n);
}

void VariantDict::rebuildIndex() {
    index_.clear();
    if (entries_.size() <= kIndexThreshold) return;
    // Load factor at most one half.
    index_.assign(std::bit_ceil(entries_.size() * 2), 0);
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = hashKey(entries_[i].key) & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        index_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

void VariantDict::indexInsert(std::size_t position) {
    if (entries_.size() <= kIndexThreshold) return;
    // The ninth entry builds a table of 32 slots (18 rounded up); the seventeenth needs 34, so it
    // is rebuilt with 64. Rebuilding also covers the new entry.
    if (index_.empty() || entries_.size() * 2 > index_.size()) {
        rebuildIndex();
        return;
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hashKey(entries_[position].key) & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(position + 1);
}

std::optional<bool> Variant::getBool() const {
    if (const bool* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Variant::getInt() const {
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v_)) return *i;
    return std::nullopt;
}

std::optional<double> Variant::getNumber() const {
    // Above 2^53 a double cannot hold every integer: 9007199254740993 reads as 9007199254740992.
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (const double* d = std::get_if<double>(&v_)) return *d;
    return std::nullopt;
}

}  // namespace hf
