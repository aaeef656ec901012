#pragma once
// A read-only dictionary view, a dictionary over two parallel lists, and per-platform entry lists.
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/AppInfo.h"

namespace Tavlin::Core::Collections {

// Thrown by operations a collection does not support.
class NotSupportedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A live read-only view of a dictionary: changes its owner makes show through. Every mutating
// operation throws NotSupportedError("This dictionary is read-only").
template <typename TKey, typename TValue, typename Map = std::map<TKey, TValue>>
class ReadOnlyDictionary {
  public:
    using value_type = std::pair<const TKey, TValue>;

    ReadOnlyDictionary() : owned_(std::make_shared<const Map>()), m_dictionary(owned_.get()) {}
    // A view of `dictionary`, which must outlive it.
    explicit ReadOnlyDictionary(const Map& dictionary) : m_dictionary(&dictionary) {}
    // A view of a temporary would dangle: share ownership instead.
    explicit ReadOnlyDictionary(Map&&) = delete;
    explicit ReadOnlyDictionary(const Map&&) = delete;
    // A view that shares ownership of `dictionary`.
    explicit ReadOnlyDictionary(std::shared_ptr<const Map> dictionary)
        : owned_(std::move(dictionary)), m_dictionary(owned_.get()) {}

    // An absent key throws std::out_of_range.
    const TValue& operator[](const TKey& key) const { return m_dictionary->at(key); }
    bool ContainsKey(const TKey& key) const { return m_dictionary->find(key) != m_dictionary->end(); }
    bool TryGetValue(const TKey& key, TValue& value) const {
        const auto it = m_dictionary->find(key);
        if (it == m_dictionary->end()) {
            value = TValue{};
            return false;
        }
        value = it->second;
        return true;
    }
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(m_dictionary->size());
        for (const auto& [k, v] : *m_dictionary) keys.push_back(k);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(m_dictionary->size());
        for (const auto& [k, v] : *m_dictionary) values.push_back(v);
        return values;
    }
    bool Contains(const std::pair<TKey, TValue>& item) const {
        const auto it = m_dictionary->find(item.first);
        return it != m_dictionary->end() && it->second == item.second;
    }
    // Copies the pairs into `array` from `arrayIndex` on; throws std::out_of_range when they do not fit.
    void CopyTo(std::span<std::pair<TKey, TValue>> array, std::size_t arrayIndex) const {
        if (arrayIndex > array.size() || array.size() - arrayIndex < m_dictionary->size()) {
            throw std::out_of_range("ReadOnlyDictionary::CopyTo: the array is too small");
        }
        for (const auto& [k, v] : *m_dictionary) array[arrayIndex++] = {k, v};
    }
    std::size_t Count() const { return m_dictionary->size(); }
    bool IsReadOnly() const { return true; }

    auto begin() const { return m_dictionary->begin(); }
    auto end() const { return m_dictionary->end(); }

    [[noreturn]] void Add(const TKey&, const TValue&) { readOnly(); }
    [[noreturn]] void Add(const std::pair<TKey, TValue>&) { readOnly(); }
    [[noreturn]] bool Remove(const TKey&) { readOnly(); }
    [[noreturn]] bool Remove(const std::pair<TKey, TValue>&) { readOnly(); }
    [[noreturn]] void Set(const TKey&, const TValue&) { readOnly(); }
    [[noreturn]] void Clear() { readOnly(); }

  private:
    [[noreturn]] static void readOnly() { throw NotSupportedError("This dictionary is read-only"); }

    std::shared_ptr<const Map> owned_;
    const Map* m_dictionary;
};

// A dictionary kept as two parallel lists in insertion order (the form an editor can store).
// Every look-up is a linear search of the keys.
template <typename K, typename V>
class SerializableDictionary {
  public:
    template <bool Const>
    class Iterator {
      public:
        using Dict = std::conditional_t<Const, const SerializableDictionary, SerializableDictionary>;
        using Ref = std::pair<const K&, std::conditional_t<Const, const V&, V&>>;
        Iterator(Dict* d, std::size_t i) : d_(d), i_(i) {}
        Ref operator*() const { return Ref(d_->m_keys[i_], d_->m_values[i_]); }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

      private:
        Dict* d_;
        std::size_t i_;
    };

    // Walks the pairs by position; starts before the first.
    class Enumerator {
      public:
        explicit Enumerator(const SerializableDictionary& dictionary) : m_dictionary(&dictionary) {}
        bool MoveNext() {
            if (m_index + 1 >= static_cast<std::ptrdiff_t>(m_dictionary->Count())) {
                m_index = static_cast<std::ptrdiff_t>(m_dictionary->Count());
                return false;
            }
            ++m_index;
            return true;
        }
        std::pair<K, V> Current() const { return m_dictionary->At(static_cast<std::size_t>(m_index)); }
        void Reset() { m_index = -1; }

      private:
        std::ptrdiff_t m_index = -1;
        const SerializableDictionary* m_dictionary;
    };

    std::pair<K, V> At(std::size_t index) const { return {m_keys.at(index), m_values.at(index)}; }

    // An absent key throws std::out_of_range.
    const V& Get(const K& key) const {
        const std::ptrdiff_t i = indexOf(key);
        if (i < 0) throw std::out_of_range("SerializableDictionary: key not found");
        return m_values[static_cast<std::size_t>(i)];
    }
    // Replaces the value of a present key, else appends the pair.
    void Set(const K& key, const V& value) {
        const std::ptrdiff_t i = indexOf(key);
        if (i >= 0) {
            m_values[static_cast<std::size_t>(i)] = value;
        } else {
            m_keys.push_back(key);
            m_values.push_back(value);
        }
    }
    void Add(const K& key, const V& value) { Set(key, value); }
    void Add(const std::pair<K, V>& item) { Set(item.first, item.second); }

    bool Remove(const K& key) {
        const std::ptrdiff_t i = indexOf(key);
        if (i < 0) return false;
        m_keys.erase(m_keys.begin() + i);
        m_values.erase(m_values.begin() + i);
        return true;
    }
    // Only when the key is present with an equal value.
    bool Remove(const std::pair<K, V>& item) {
        if (!Contains(item)) return false;
        return Remove(item.first);
    }
    bool Contains(const std::pair<K, V>& item) const {
        const std::ptrdiff_t i = indexOf(item.first);
        return i >= 0 && item.second == m_values[static_cast<std::size_t>(i)];
    }
    bool ContainsKey(const K& key) const { return indexOf(key) >= 0; }
    bool TryGetValue(const K& key, V& value) const {
        const std::ptrdiff_t i = indexOf(key);
        if (i < 0) {
            value = V{};
            return false;
        }
        value = m_values[static_cast<std::size_t>(i)];
        return true;
    }
    std::size_t Count() const { return m_keys.size(); }
    void Clear() {
        m_keys.clear();
        m_values.clear();
    }
    bool IsReadOnly() const { return false; }
    // The key and value lists themselves.
    std::vector<K>& Keys() { return m_keys; }
    const std::vector<K>& Keys() const { return m_keys; }
    std::vector<V>& Values() { return m_values; }
    const std::vector<V>& Values() const { return m_values; }
    [[noreturn]] void CopyTo(std::span<std::pair<K, V>>, std::size_t) const {
        throw NotSupportedError("SerializableDictionary does not support CopyTo");
    }

    Enumerator GetEnumerator() const { return Enumerator(*this); }
    Iterator<false> begin() { return {this, 0}; }
    Iterator<false> end() { return {this, m_keys.size()}; }
    Iterator<true> begin() const { return {this, 0}; }
    Iterator<true> end() const { return {this, m_keys.size()}; }

  private:
    std::ptrdiff_t indexOf(const K& key) const {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] == key) return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }

    std::vector<K> m_keys;
    std::vector<V> m_values;
};

// One platform's entries. Platform is the engine's run-time platform type.
template <typename EntryType, typename Platform>
struct SinglePlatformCollection {
    using PlatformType = Platform;
    using Entry = EntryType;

    Platform TargetPlatform{};
    std::vector<EntryType> CollectionElements;
};

template <typename SinglePlatformCollection_Type, typename EntryType>
class PlatformSpecificCollection {
  public:
    using PlatformType = typename SinglePlatformCollection_Type::PlatformType;

    std::vector<SinglePlatformCollection_Type> AllPlatformCollections;

    // The entries of the first collection for `runningPlatform`; an empty list when none matches.
    std::vector<EntryType> GetCurrentPlatformEntries(const PlatformType& runningPlatform) const {
        for (const SinglePlatformCollection_Type& c : AllPlatformCollections) {
            if (c.TargetPlatform == runningPlatform) return c.CollectionElements;
        }
        return {};
    }
    // The same for the platform the program runs on.
    std::vector<EntryType> GetCurrentPlatformEntries()
        const requires std::is_same_v<PlatformType, engine::RuntimePlatform> {
        return GetCurrentPlatformEntries(engine::AppInfo::current().platform());
    }
};

}  // namespace Tavlin::Core::Collections
