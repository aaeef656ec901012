#pragma once
// Static list helpers and the list subclass ListExtended. Misuse (an index out of range, an
// empty list where an element is needed, a failed down-cast) throws like the standard containers.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/util/RandomSource.h"
#include "engine/Object.h"

template <typename T>
class ListExtended : public std::vector<T> {
  public:
    ListExtended() = default;
    explicit ListExtended(int capacity) {
        this->reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
    }
    ListExtended(std::initializer_list<T> items) : std::vector<T>(items) {}
    template <std::ranges::input_range R>
    explicit ListExtended(const R& sequence)
        : std::vector<T>(std::ranges::begin(sequence), std::ranges::end(sequence)) {}
};

class ListUtils {
  public:
    template <typename T>
    static void AddIfNotExist(std::vector<T>& list, const T& item) {
        for (const T& e : list) {
            if (e == item) return;
        }
        list.push_back(item);
    }

    // Every element converted to TOut; a null element stays null, one of another kind throws
    // std::bad_cast.
    template <typename TOut, typename TIn>
    static std::vector<TOut*> CastDownToArray(const std::vector<TIn*>& list) {
        std::vector<TOut*> out;
        out.reserve(list.size());
        for (TIn* e : list) {
            if (e == nullptr) {
                out.push_back(nullptr);
                continue;
            }
            TOut* converted = dynamic_cast<TOut*>(e);
            if (converted == nullptr) throw std::bad_cast();
            out.push_back(converted);
        }
        return out;
    }
    template <typename TOut, typename TIn>
    static std::vector<std::shared_ptr<TOut>> CastDownToArray(const std::vector<std::shared_ptr<TIn>>& list) {
        std::vector<std::shared_ptr<TOut>> out;
        out.reserve(list.size());
        for (const std::shared_ptr<TIn>& e : list) {
            if (e == nullptr) {
                out.push_back(nullptr);
                continue;
            }
            std::shared_ptr<TOut> converted = std::dynamic_pointer_cast<TOut>(e);
            if (converted == nullptr) throw std::bad_cast();
            out.push_back(std::move(converted));
        }
        return out;
    }

    // Removes every element that exclusionList contains; the rest keep their order.
    template <typename T>
    static void Exclude(std::vector<T>& list, const std::vector<T>& exclusionList) {
        std::erase_if(list, [&](const T& e) { return contains(exclusionList, e); });
    }

    // The same with FastErase: the order of the rest is not kept. The element moved into a freed
    // place is tested too.
    template <typename T>
    static void FastExclude(std::vector<T>& list, const std::vector<T>& exclusionList) {
        std::size_t i = 0;
        while (i < list.size()) {
            if (contains(exclusionList, list[i])) {
                FastErase(list, static_cast<int>(i));
            } else {
                ++i;
            }
        }
    }

    // Overwrites the element at `index` with the last one and drops the last place.
    template <typename T>
    static void FastErase(std::vector<T>& list, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            throw std::out_of_range("ListUtils::FastErase: index out of range");
        }
        if (static_cast<std::size_t>(index) != list.size() - 1) list[index] = std::move(list.back());
        list.pop_back();
    }

    // FastErase at the first element equal to `item`; nothing when there is none. For number
    // lists the integer form above is the index form.
    template <typename T>
    requires(!std::is_arithmetic_v<T>) static void FastErase(std::vector<T>& list,
                                                             const std::type_identity_t<T>& item) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == item) {
                FastErase(list, static_cast<int>(i));
                return;
            }
        }
    }

    template <typename T>
    static T First(const std::vector<T>& list) {
        return list.empty() ? T{} : list.front();
    }
    template <typename T>
    static T Last(const std::vector<T>& list) {
        return list.empty() ? T{} : list.back();
    }

    template <typename T>
    static T PopLast(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("ListUtils::PopLast: the list is empty");
        T last = std::move(list.back());
        list.pop_back();
        return last;
    }

    // Stable ascending sort; `comparison(a, b)` returns below 0, 0 or above 0.
    template <typename T, typename Comparison>
    static void InsertionSort(std::vector<T>& list, Comparison comparison) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            std::size_t j = i;
            while (j > 0 && comparison(list[j - 1], list[j]) > 0) {
                std::swap(list[j - 1], list[j]);
                --j;
            }
        }
    }

    // A uniformly picked element, or the default for an empty list.
    template <typename T, hf::IntRangeRandom R>
    static T RandomItem(const std::vector<T>& list, R& random) {
        if (list.empty()) return T{};
        return list[static_cast<std::size_t>(random.range(0, static_cast<int>(list.size())))];
    }
    template <typename T>
    static T RandomItem(const std::vector<T>& list) {
        return RandomItem(list, hf::RandomSource::current());
    }

    // A uniformly picked element from startIndex to the end, or the default when startIndex is
    // not below the length.
    template <typename T, hf::IntRangeRandom R>
    static T RandomItem(const std::vector<T>& array, int startIndex, R& random) {
        if (startIndex < 0) throw std::out_of_range("ListUtils::RandomItem: negative start index");
        if (static_cast<std::size_t>(startIndex) >= array.size()) return T{};
        return array[static_cast<std::size_t>(random.range(startIndex, static_cast<int>(array.size())))];
    }
    template <typename T>
    static T RandomItem(const std::vector<T>& array, int startIndex) {
        return RandomItem(array, startIndex, hf::RandomSource::current());
    }

    // Drops elements from the end, or appends default-built ones, until the size is targetSize.
    template <typename T>
    static void Resize(std::vector<T>& list, int targetSize) {
        const std::size_t target = targetSize > 0 ? static_cast<std::size_t>(targetSize) : 0;
        while (list.size() > target) list.pop_back();
        while (list.size() < target) list.emplace_back();
    }

    // Fisher-Yates from the end: one draw per position from count - 1 down to 1.
    template <typename T, hf::IntRangeRandom R>
    static void Shuffle(std::vector<T>& list, R& random) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
            const int j = random.range(0, i + 1);
            if (j != i) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    }
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        Shuffle(list, hf::RandomSource::current());
    }

    // Switches on or off the scene object of every element that still exists; elements whose
    // object was destroyed (or is being destroyed) are skipped.
    template <typename T>
    requires std::is_base_of_v<engine::Component, T>
    static void SetActive(const std::vector<engine::Ref<T>>& list, bool active) {
        for (const engine::Ref<T>& e : list) {
            T* c = e.get();
            if (c && !c->destroyPending() && !c->gameObject().destroyPending())
                c->gameObject().setActive(active);
        }
    }
    template <typename T>
    requires std::is_base_of_v<engine::Component, T>
    static void SetActive(const std::vector<T*>& list, bool active) {
        for (T* c : list)
            if (c && !c->destroyPending() && !c->gameObject().destroyPending())
                c->gameObject().setActive(active);
    }
    static void SetActive(const std::vector<engine::Ref<engine::GameObject>>& list, bool active) {
        for (const engine::Ref<engine::GameObject>& e : list)
            if (engine::GameObject* g = e.get(); g && !g->destroyPending()) g->setActive(active);
    }
    static void SetActive(const std::vector<engine::GameObject*>& list, bool active) {
        for (engine::GameObject* g : list)
            if (g && !g->destroyPending()) g->setActive(active);
    }

  private:
    template <typename T>
    static bool contains(const std::vector<T>& list, const T& item) {
        for (const T& e : list) {
            if (e == item) return true;
        }
        return false;
    }
};
