#pragma once
// What a stand-in keeps of the calls it was asked, for tests to read: bounded, so a long session's
// memory levels off. Beyond kMaxRecorded items the older half goes.
#include <cstddef>
#include <vector>

namespace engine {

inline constexpr std::size_t kMaxRecorded = 512;

template <typename T>
void keepRecord(std::vector<T>& kept, T item) {
    if (kept.size() >= kMaxRecorded)
        kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(kMaxRecorded / 2));
    kept.push_back(std::move(item));
}

}  // namespace engine
