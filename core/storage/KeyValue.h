#pragma once
// The entries of the key-value storage (a single value, a list or a dictionary of values) and
// the key space that holds them. Every change is journaled before it is made; an entry journals
// only while it is attached to its key space (an entry that was replaced or removed is detached).
#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/Value.h"

namespace Tavlin::Core::Storage {

class Journal;
class KeyValueStorageCollection;

// Where the key space's entries live: blocks carved into slots of a few sizes, a slot reused
// once its entry is gone, so replaying or setting a key allocates nothing in the steady state.
// Entries hold it through their allocator, so it lasts as long as any entry. One thread only.
class EntryArena {
  public:
    static constexpr size_t Granule = 16;
    static constexpr size_t MaxSize = 512;
    static constexpr size_t BlockSize = 65536;
    // Past this many bytes in small blocks, blocks of LargeBlockSize follow, which the system may
    // back with large pages (one fault per block instead of one per page).
    static constexpr size_t SmallBlockBytes = size_t{2} << 20;
    static constexpr size_t LargeBlockSize = size_t{2} << 20;

    EntryArena() = default;
    EntryArena(const EntryArena&) = delete;
    EntryArena& operator=(const EntryArena&) = delete;

    // size at most MaxSize; aligned to Granule.
    void* Allocate(size_t size);
    void Release(void* slot, size_t size) noexcept;

  private:
    struct FreeBlock {
        void operator()(std::byte* block) const noexcept;
    };
    void AddBlock();

    std::vector<std::unique_ptr<std::byte[], FreeBlock>> m_blocks;
    size_t m_blockSize = 0;  // of the last block
    size_t m_used = 0;       // bytes handed out of the last block
    std::array<void*, MaxSize / Granule> m_free{};
};

template <class T>
class EntryAllocator {
  public:
    using value_type = T;

    explicit EntryAllocator(std::shared_ptr<EntryArena> arena) : m_arena(std::move(arena)) {}
    template <class U>
    EntryAllocator(const EntryAllocator<U>& other) : m_arena(other.m_arena) {}

    T* allocate(size_t n) {
        if (!InArena(n)) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(m_arena->Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (!InArena(n))
            ::operator delete(p);
        else
            m_arena->Release(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const EntryAllocator<U>& other) const {
        return m_arena == other.m_arena;
    }

  private:
    template <class U>
    friend class EntryAllocator;
    static bool InArena(size_t n) {
        return alignof(T) <= EntryArena::Granule && n <= EntryArena::MaxSize / sizeof(T);
    }
    std::shared_ptr<EntryArena> m_arena;
};

class KeyValue : public std::enable_shared_from_this<KeyValue> {
  public:
    enum class Kind { Single, List, Dictionary };

    virtual ~KeyValue() = default;
    KeyValue(const KeyValue&) = delete;
    KeyValue& operator=(const KeyValue&) = delete;

    virtual Kind GetKind() const = 0;
    const std::string& Key() const { return m_key; }
    bool IsAttached() const { return m_storage != nullptr; }
    // Removes the key from the key space (when the entry is still attached), then detaches it.
    bool Remove();

  protected:
    KeyValue(std::string key, KeyValueStorageCollection* storage, Journal* journal);
    void Record(std::string_view command, std::span<const Value> arguments) const;

  private:
    friend class KeyValueStorageCollection;
    std::string m_key;
    Journal* m_journal;
    KeyValueStorageCollection* m_storage;
};

class SingleValue final : public KeyValue {
  public:
    static constexpr Kind StaticKind = Kind::Single;

    // value must be encodable (Value::CanEncode).
    SingleValue(std::string key, KeyValueStorageCollection* storage, Journal* journal, Value value);
    Kind GetKind() const override { return StaticKind; }

    // Journals "SSET", then stores; false (nothing changed) when the value cannot be journaled.
    bool Set(const Value& value);
    const Value& Get() const { return m_value; }

  private:
    Value m_value;
};

class ListValue final : public KeyValue {
  public:
    static constexpr Kind StaticKind = Kind::List;

    ListValue(std::string key, KeyValueStorageCollection* storage, Journal* journal);
    // Journals "LBLK" with the values; every value must be encodable.
    ListValue(std::string key, KeyValueStorageCollection* storage, Journal* journal,
              std::span<const Value> values);
    Kind GetKind() const override { return StaticKind; }

    size_t Count() const { return m_collection.size(); }
    // Throws std::out_of_range.
    const Value& At(size_t index) const { return m_collection.at(index); }
    const Value& operator[](size_t index) const { return m_collection.at(index); }
    // -1 when absent.
    int IndexOf(const Value& item) const;
    bool Contains(const Value& item) const { return IndexOf(item) >= 0; }
    const std::vector<Value>& Values() const { return m_collection; }
    std::vector<Value>::const_iterator begin() const { return m_collection.begin(); }
    std::vector<Value>::const_iterator end() const { return m_collection.end(); }

    // Each operation checks first and returns false, with nothing journaled or changed, on an
    // index out of range or a value that cannot be journaled.
    bool Add(const Value& item);                // "LADD"
    bool Insert(int index, const Value& item);  // "LINS"; index 0 to Count()
    bool SetAt(int index, const Value& item);   // replaces: "LRAT" then "LINS"
    bool RemoveAt(int index);                   // "LRAT"
    bool Remove(const Value& item);             // "LREM" even when absent; true when one was removed
    void Clear();                               // "LCLR"
    using KeyValue::Remove;

  private:
    std::vector<Value> m_collection;
};

class DictionaryValue final : public KeyValue {
  public:
    static constexpr Kind StaticKind = Kind::Dictionary;
    using Map = std::map<std::string, Value, std::less<>>;

    DictionaryValue(std::string key, KeyValueStorageCollection* storage, Journal* journal);
    // Journals "DBLK" with names and values alternating; names must be distinct and values encodable.
    DictionaryValue(std::string key, KeyValueStorageCollection* storage, Journal* journal,
                    std::span<const std::pair<std::string, Value>> items);
    Kind GetKind() const override { return StaticKind; }

    // None when absent.
    const Value* Get(std::string_view name) const;
    // The stored scalar as T; T's default when absent; throws ValueConversionError when the
    // stored kind is not T.
    template <class T>
    T Get(std::string_view name) const {
        return Get<T>(name, T{});
    }
    template <class T>
    T Get(std::string_view name, T defaultValue) const {
        T out{};
        return TryGetValue(name, out) ? out : defaultValue;
    }
    template <class T>
    bool TryGetValue(std::string_view name, T& out) const {
        const Value* v = Get(name);
        if (!v) {
            out = T{};
            return false;
        }
        auto scalar = v->ToType<T>();
        if (!scalar)
            throw ValueConversionError("dictionary value " + std::string(name) + " is not of that kind");
        out = *scalar;
        return true;
    }
    bool ContainsKey(std::string_view name) const { return m_collection.find(name) != m_collection.end(); }
    size_t Count() const { return m_collection.size(); }
    const Map& Items() const { return m_collection; }
    Map::const_iterator begin() const { return m_collection.begin(); }
    Map::const_iterator end() const { return m_collection.end(); }

    // Nothing happens for a name that holds an equal value; false (nothing changed) when it
    // holds a different one or the value cannot be journaled. Otherwise "DADD".
    bool Add(const std::string& name, const Value& value);
    // Adds or replaces; "DADD" unless the name already holds an equal value.
    bool Set(const std::string& name, const Value& value);
    // "DREM" when the name was present.
    bool Remove(std::string_view name);
    // The pair operations: present with an equal value.
    bool Contains(std::string_view name, const Value& value) const;
    bool Remove(std::string_view name, const Value& value);
    void Clear();  // "DCLR"
    using KeyValue::Remove;

  private:
    friend class KeyValueStorageCollection;
    // Journals "DBLK" with `journaled`, then holds `items`.
    void BulkSet(std::span<const Value> journaled, std::span<const std::pair<std::string, Value>> items);

    Map m_collection;
};

// The key space: text keys, each holding one entry, enumerated in ordinal (byte) order. Entries
// sit in a dense array behind an open-addressing hash index (one probe into a compact table per
// look-up); the order is built when the keys are enumerated after a key was added or removed.
class KeyValueStorageCollection {
  public:
    // What enumeration yields: the key and its entry.
    using value_type = std::pair<const std::string&, const std::shared_ptr<KeyValue>&>;

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = KeyValueStorageCollection::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const { return {(**m_it)->Key(), **m_it}; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_it;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }

      private:
        friend class KeyValueStorageCollection;
        using Inner = std::vector<const std::shared_ptr<KeyValue>*>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        Inner m_it;
    };

    // journal may be none: then nothing is journaled.
    explicit KeyValueStorageCollection(Journal* journal = nullptr);
    ~KeyValueStorageCollection();
    KeyValueStorageCollection(const KeyValueStorageCollection&) = delete;
    KeyValueStorageCollection& operator=(const KeyValueStorageCollection&) = delete;

    // Empties the key space without journaling.
    void Initialise();
    void Flush() {}
    void SetJournal(Journal* journal) { m_journal = journal; }
    Journal* GetJournal() const { return m_journal; }
    // Room for count keys without growing the index.
    void Reserve(size_t count);
    // Starts loading the index slot of a key that is about to be looked up.
    void Prefetch(std::string_view key) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[static_cast<size_t>(Hash(key)) & (m_slots.size() - 1)]);
    }

    size_t Count() const { return m_entries.size(); }
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    // Throws std::out_of_range for an absent key.
    const KeyValue& At(std::string_view key) const;
    std::shared_ptr<KeyValue> Find(std::string_view key) const;
    template <class E>
    std::shared_ptr<E> TryGetKeyValue(std::string_view key) const {
        std::shared_ptr<KeyValue> entry = Find(key);
        if (!entry || entry->GetKind() != E::StaticKind) return nullptr;
        return std::static_pointer_cast<E>(std::move(entry));
    }
    std::vector<std::string> Keys() const;
    // In key order. Adding or removing a key invalidates iterators.
    const_iterator begin() const;
    const_iterator end() const;

    // Each replaces any entry of the key and returns the new one; none (nothing journaled or
    // changed) when a value cannot be journaled or a name repeats.
    std::shared_ptr<SingleValue> SetValue(const std::string& key, Value value);
    std::shared_ptr<ListValue> SetList(const std::string& key, std::span<const Value> values);
    // Names and values alternating, journaled unchanged; a trailing name without a value is ignored.
    std::shared_ptr<DictionaryValue> SetDictionary(const std::string& key,
                                                   std::span<const Value> namesAndValues);
    std::shared_ptr<DictionaryValue> SetDictionary(const std::string& key,
                                                   std::span<const std::pair<std::string, Value>> items);
    // "REM" when the key was present.
    bool RemoveKey(std::string_view key);
    // "CLR" with the empty key, then every key is removed.
    void Clear();

  private:
    struct Slot {
        uint32_t tag = 0;    // high bits of the key's hash
        uint32_t index = 0;  // 1 + position in m_entries; 0: empty
    };

    static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    // The slot holding the key, or the empty slot where it would go.
    size_t Probe(std::string_view key, uint64_t hash) const;
    void Grow(size_t slots);
    void EraseSlot(size_t slot);
    void Put(std::shared_ptr<KeyValue> entry);
    void EnsureOrdered() const;

    Journal* m_journal;
    std::vector<std::shared_ptr<KeyValue>> m_entries;
    std::vector<Slot> m_slots;  // a power of two in size, at most half full
    std::shared_ptr<EntryArena> m_arena = std::make_shared<EntryArena>();
    mutable std::vector<const std::shared_ptr<KeyValue>*> m_ordered;
    mutable bool m_orderedValid = true;
};

}  // namespace Tavlin::Core::Storage
