/*
 * Holds keyed entries in memory and turns each change into a journal command before making it, so
 * that replaying the commands rebuilds the same contents. A setter of the key space checks its
 * values, builds an entry whose construction journals it, and then puts that entry into a hash
 * index over a dense array. Later changes go through the entry, which journals for itself while it
 * is attached. The replay handlers at the end call these same operations. An open journal reader
 * answers them with NotJournaled, so nothing is written twice.
 */
#include "core/storage/KeyValue.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "core/storage/Journal.h"

namespace Tavlin::Core::Storage {
namespace {

// Run before an entry is built, because the bulk constructors journal at once and have no way to
// report a refusal.
bool AllEncodable(std::span<const Value> values) {
    return std::all_of(values.begin(), values.end(), [](const Value& v) { return v.CanEncode(); });
}

// The sign is tested first: cast to size_t, -1 would become a huge number rather than a negative
// one.
bool InRange(int index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

}  // namespace

// ---- EntryArena

void EntryArena::FreeBlock::operator()(std::byte* block) const noexcept {
    // Blocks come from std::aligned_alloc, so they must go back through std::free and not
    // delete[].
    std::free(block);
}

// Starts a new last block; whatever was unused at the end of the previous one is not handed out
// any more. The first 32 blocks are small (32 * 65536 = 2 MiB), and from the 33rd on they are
// large.
void EntryArena::AddBlock() {
    const bool large = m_blocks.size() * BlockSize >= SmallBlockBytes;
    const size_t size = large ? LargeBlockSize : BlockSize;
    // aligned_alloc wants a size that is a multiple of the alignment, which both pairs satisfy. A
    // large block is aligned to its own size so that a 2 MiB page can back it.
    void* block = std::aligned_alloc(large ? LargeBlockSize : Granule, size);
    if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only a hint: the block works the same if the system declines, so the result is not looked
    // at.
    if (large) madvise(block, size, MADV_HUGEPAGE);
#endif
    m_blocks.emplace_back(static_cast<std::byte*>(block));
    m_blockSize = size;
    m_used = 0;
}

// Rounds the size up to a multiple of Granule and serves it from that size's free list, or else
// from the end of the last block. A size of 40 gives kind 2 and a 48-byte slot; 512 gives kind 31,
// the last list. The size must be at least 1, since 0 would wrap the index around.
void* EntryArena::Allocate(size_t size) {
    const size_t kind = (size + Granule - 1) / Granule - 1;
    if (void* slot = m_free[kind]) {
        // A free slot stores the address of the next free one in its first bytes, so taking the
        // head means copying that address into the list.
        std::memcpy(&m_free[kind], slot, sizeof(void*));
        return slot;
    }
    const size_t rounded = (kind + 1) * Granule;
    // Both counters start at 0, so the first request adds the first block here.
    if (m_used + rounded > m_blockSize) AddBlock();
    void* slot = m_blocks.back().get() + m_used;
    m_used += rounded;
    return slot;
}

// Pushes the slot onto the free list of its size, to be the next one reused. The size must round
// to the same kind as in Allocate, or a later request would get a slot that is too short. The
// smallest slot, 16 bytes, has room for the link.
void EntryArena::Release(void* slot, size_t size) noexcept {
    const size_t kind = (size + Granule - 1) / Granule - 1;
    std::memcpy(slot, &m_free[kind], sizeof(void*));
    m_free[kind] = slot;
}

// ---- KeyValue

KeyValue::KeyValue(std::string key, KeyValueStorageCollection* storage, Journal* journal)
    : m_key(std::move(key)), m_journal(journal), m_storage(storage) {}

// Called before the member changes, so the arguments may refer to the present state. A detached
// entry writes nothing: its key may by now belong to another entry, and a command would change
// that one on replay.
void KeyValue::Record(std::string_view command, std::span<const Value> arguments) const {
    if (m_storage && m_journal) m_journal->AddCommand(command, m_key, arguments);
}

bool KeyValue::Remove() {
    // The key space may hold the last reference.
    std::shared_ptr<KeyValue> keepAlive = weak_from_this().lock();
    // Gives false for an entry that is already detached, so a stale reference cannot remove the
    // entry that replaced it under the same key.
    bool removed = m_storage && m_storage->RemoveKey(m_key);
    m_storage = nullptr;
    return removed;
}

// ---- SingleValue

SingleValue::SingleValue(std::string key, KeyValueStorageCollection* storage, Journal* journal, Value value)
    : KeyValue(std::move(key), storage, journal), m_value(std::move(value)) {
    // The constructor cannot refuse a value, so SetValue has to test it beforehand.
    assert(m_value.CanEncode());
    // Creating the entry is itself the journaled change; Put adds no command of its own.
    Record(Command::Single::Set, std::span(&m_value, 1));
}

bool SingleValue::Set(const Value& value) {
    if (!value.CanEncode()) return false;
    Record(Command::Single::Set, std::span(&value, 1));
    m_value = value;
    return true;
}

// ---- ListValue

ListValue::ListValue(std::string key, KeyValueStorageCollection* storage, Journal* journal)
    : KeyValue(std::move(key), storage, journal) {}

// Journals the whole list as one command and then copies the values, so the caller's span is not
// needed afterwards.
ListValue::ListValue(std::string key, KeyValueStorageCollection* storage, Journal* journal,
                     std::span<const Value> values)
    : KeyValue(std::move(key), storage, journal) {
    assert(AllEncodable(values));
    Record(Command::List::BulkSet, values);
    m_collection.assign(values.begin(), values.end());
}

// A linear search for the first equal item, which makes Remove take out the earliest of several
// duplicates.
int ListValue::IndexOf(const Value& item) const {
    auto it = std::find(m_collection.begin(), m_collection.end(), item);
    return it == m_collection.end() ? -1 : static_cast<int>(it - m_collection.begin());
}

bool ListValue::Add(const Value& item) {
    if (!item.CanEncode()) return false;
    Record(Command::List::Add, std::span(&item, 1));
    m_collection.push_back(item);
    return true;
}

bool ListValue::Insert(int index, const Value& item) {
    // An index equal to the size is allowed and appends.
    if (index < 0 || static_cast<size_t>(index) > m_collection.size() || !item.CanEncode()) return false;
    // The order, index and then value, is the one ListInsert reads back.
    const Value args[] = {Value(static_cast<int32_t>(index)), item};
    Record(Command::List::Insert, args);
    m_collection.insert(m_collection.begin() + index, item);
    return true;
}

// Replaces in place but journals a removal and an insertion, which replay to the same list. With
// [a, b, c], SetAt(1, x) replays as [a, c] and then [a, x, c]. At the last index the insertion
// lands at the size of the shortened list, which Insert accepts.
bool ListValue::SetAt(int index, const Value& item) {
    if (!InRange(index, m_collection.size()) || !item.CanEncode()) return false;
    const Value at(static_cast<int32_t>(index));
    const Value args[] = {at, item};
    Record(Command::List::RemoveAt, std::span(&at, 1));
    Record(Command::List::Insert, args);
    m_collection[static_cast<size_t>(index)] = item;
    return true;
}

bool ListValue::RemoveAt(int index) {
    if (!InRange(index, m_collection.size())) return false;
    const Value at(static_cast<int32_t>(index));
    Record(Command::List::RemoveAt, std::span(&at, 1));
    m_collection.erase(m_collection.begin() + index);
    return true;
}

bool ListValue::Remove(const Value& item) {
    if (!item.CanEncode()) return false;
    // Written before the search, so an absent item leaves a command too. It does no harm on
    // replay, because ListRemove ignores the result.
    Record(Command::List::Remove, std::span(&item, 1));
    int index = IndexOf(item);
    if (index < 0) return false;
    m_collection.erase(m_collection.begin() + index);
    return true;
}

void ListValue::Clear() {
    Record(Command::List::Clear, {});
    m_collection.clear();
}

// ---- DictionaryValue

DictionaryValue::DictionaryValue(std::string key, KeyValueStorageCollection* storage, Journal* journal)
    : KeyValue(std::move(key), storage, journal) {}

// Flattens the pairs into the alternating form of the command: (a, 1), (b, 2) becomes a, 1, b, 2.
DictionaryValue::DictionaryValue(std::string key, KeyValueStorageCollection* storage, Journal* journal,
                                 std::span<const std::pair<std::string, Value>> items)
    : KeyValue(std::move(key), storage, journal) {
    std::vector<Value> flat;
    flat.reserve(items.size() * 2);
    for (const auto& [name, value] : items) {
        flat.emplace_back(name);
        flat.push_back(value);
    }
    BulkSet(flat, items);
}

// The two spans describe the same contents in different forms: the journal gets the values as they
// were given, while the map gets names already turned into text.
void DictionaryValue::BulkSet(std::span<const Value> journaled,
                              std::span<const std::pair<std::string, Value>> items) {
    Record(Command::Dictionary::BulkSet, journaled);
    m_collection.clear();
    for (const auto& [name, value] : items) {
        [[maybe_unused]] bool added = m_collection.emplace(name, value).second;
        // emplace keeps the first of two equal names, so a repeat would silently lose a value;
        // SetDictionary rejects repeats before coming here.
        assert(added);
    }
}

// The pointer leads into the map node: a later Set of that name changes the value behind it, and
// removing the name or clearing the map ends its life.
const Value* DictionaryValue::Get(std::string_view name) const {
    auto it = m_collection.find(name);
    return it == m_collection.end() ? nullptr : &it->second;
}

bool DictionaryValue::Add(const std::string& name, const Value& value) {
    auto it = m_collection.find(name);
    // Decided before the encoding check and without journaling, so adding the same pair again
    // succeeds and leaves the log as it was.
    if (it != m_collection.end()) return it->second == value;
    if (!value.CanEncode()) return false;
    const Value args[] = {Value(name), value};
    Record(Command::Dictionary::Add, args);
    m_collection.emplace(name, value);
    return true;
}

bool DictionaryValue::Set(const std::string& name, const Value& value) {
    if (!value.CanEncode()) return false;
    auto it = m_collection.find(name);
    if (it != m_collection.end() && it->second == value) return true;
    const Value args[] = {Value(name), value};
    // Replacing uses the same command as adding, which is why DictionaryAdd replays through Set:
    // Add would refuse a name that holds a different value.
    Record(Command::Dictionary::Add, args);
    m_collection.insert_or_assign(name, value);
    return true;
}

bool DictionaryValue::Remove(std::string_view name) {
    auto it = m_collection.find(name);
    if (it == m_collection.end()) return false;
    // Copies the name while it is surely intact: the view may point at the very key that the erase
    // below destroys.
    const Value arg{std::string(name)};
    Record(Command::Dictionary::Remove, std::span(&arg, 1));
    m_collection.erase(it);
    return true;
}

bool DictionaryValue::Contains(std::string_view name, const Value& value) const {
    const Value* v = Get(name);
    return v && *v == value;
}

bool DictionaryValue::Remove(std::string_view name, const Value& value) {
    return Contains(name, value) && Remove(name);
}

void DictionaryValue::Clear() {
    Record(Command::Dictionary::Clear, {});
    m_collection.clear();
}

// ---- KeyValueStorageCollection

KeyValueStorageCollection::KeyValueStorageCollection(Journal* journal) : m_journal(journal) {}

// Entries may outlive the key space through shared pointers held elsewhere, so they are detached
// rather than left with a dangling m_storage.
KeyValueStorageCollection::~KeyValueStorageCollection() {
    Initialise();
}

void KeyValueStorageCollection::Initialise() {
    for (auto& entry : m_entries) entry->m_storage = nullptr;
    m_entries.clear();
    // With no slots there is no mask to probe with. Find and RemoveKey therefore test for an empty
    // m_entries first, and Put grows the table before it probes.
    m_slots.clear();
    m_ordered.clear();
    m_orderedValid = true;
}

void KeyValueStorageCollection::Reserve(size_t count) {
    // Doubles until the table is at least twice the count, which keeps it at most half full: 100
    // keys give 256 slots, as 128 is below 200. A table that is already larger is kept.
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > m_slots.size()) Grow(slots);
    m_entries.reserve(count);
}

// Linear probing from the low bits of the hash. It needs a non-empty table, and it ends because a
// table at most half full always has an empty slot.
size_t KeyValueStorageCollection::Probe(std::string_view key, uint64_t hash) const {
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        // The tag, the upper half of the hash, is compared first, so the entry and its key text
        // are touched only when a match is likely.
        if (slot.index == 0 || (slot.tag == tag && m_entries[slot.index - 1]->Key() == key)) return i;
    }
}

// Rebuilds the index from m_entries, so slots must be a power of two greater than the number of
// entries. The keys are already distinct, so the first empty slot will do and no keys are
// compared.
void KeyValueStorageCollection::Grow(size_t slots) {
    m_slots.assign(slots, Slot{});
    const size_t mask = slots - 1;
    for (size_t e = 0; e < m_entries.size(); ++e) {
        const uint64_t hash = Hash(m_entries[e]->Key());
        size_t i = static_cast<size_t>(hash) & mask;
        while (m_slots[i].index != 0) i = (i + 1) & mask;
        m_slots[i] = {static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(e + 1)};
    }
}

void KeyValueStorageCollection::EraseSlot(size_t hole) {
    // Backward-shift deletion keeps every probe sequence unbroken.
    const size_t mask = m_slots.size() - 1;
    // Walks the run of occupied slots after the hole. In a table of 16 with the hole at 3, an
    // entry at 4 whose home is 3 moves back and the hole becomes 4; an entry at 5 whose home is 5
    // stays. Across the end, an entry at 0 with home 15 moves into a hole at 15.
    for (size_t j = (hole + 1) & mask; m_slots[j].index != 0; j = (j + 1) & mask) {
        const size_t home = static_cast<size_t>(Hash(m_entries[m_slots[j].index - 1]->Key())) & mask;
        // Move j into the hole unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!homeBetween) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot{};
}

const KeyValue& KeyValueStorageCollection::At(std::string_view key) const {
    std::shared_ptr<KeyValue> entry = Find(key);
    if (!entry) throw std::out_of_range("no key " + std::string(key) + " in the storage");
    // The local pointer goes away on return, so the reference lasts only while the entry is held
    // elsewhere, normally by the key space until the key is replaced or removed.
    return *entry;
}

std::shared_ptr<KeyValue> KeyValueStorageCollection::Find(std::string_view key) const {
    if (m_entries.empty()) return nullptr;
    const Slot& slot = m_slots[Probe(key, Hash(key))];
    return slot.index == 0 ? nullptr : m_entries[slot.index - 1];
}

std::vector<std::string> KeyValueStorageCollection::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& [key, entry] : *this) keys.push_back(key);
    return keys;
}

// Sorts pointers to the array elements, not copies of the shared pointers, so enumeration changes
// no reference counts. Being const, it rewrites mutable members: a plain enumeration may modify
// the object.
void KeyValueStorageCollection::EnsureOrdered() const {
    if (m_orderedValid) return;
    m_ordered.clear();
    m_ordered.reserve(m_entries.size());
    for (const auto& entry : m_entries) m_ordered.push_back(&entry);
    std::sort(m_ordered.begin(), m_ordered.end(),
              [](const std::shared_ptr<KeyValue>* a, const std::shared_ptr<KeyValue>* b) {
                  return (*a)->Key() < (*b)->Key();
              });
    m_orderedValid = true;
}

KeyValueStorageCollection::const_iterator KeyValueStorageCollection::begin() const {
    EnsureOrdered();
    return const_iterator(m_ordered.cbegin());
}

KeyValueStorageCollection::const_iterator KeyValueStorageCollection::end() const {
    // Repeated here so that begin and end agree whichever is called first; the second call returns
    // at once.
    EnsureOrdered();
    return const_iterator(m_ordered.cend());
}

void KeyValueStorageCollection::Put(std::shared_ptr<KeyValue> entry) {
    // Grows ahead of the probe, since growing would invalidate the slot reference taken below. The
    // first key makes 16 slots; with 8 entries, the next Put gives 18 > 16 and doubles to 32.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) Grow(std::max<size_t>(16, m_slots.size() * 2));
    const uint64_t hash = Hash(entry->Key());
    Slot& slot = m_slots[Probe(entry->Key(), hash)];
    if (slot.index != 0) {
        std::shared_ptr<KeyValue>& current = m_entries[slot.index - 1];
        // Detached before it is let go, so that holders of the old entry can no longer journal
        // under this key or remove its successor. The order stays valid, as the key and its
        // position are unchanged.
        current->m_storage = nullptr;
        current = std::move(entry);
        return;
    }
    m_entries.push_back(std::move(entry));
    // Taken after the push, so the size is already the new position plus one, the form in which
    // Slot::index is kept.
    slot = {static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(m_entries.size())};
    m_orderedValid = false;
}

std::shared_ptr<SingleValue> KeyValueStorageCollection::SetValue(const std::string& key, Value value) {
    if (!value.CanEncode()) return nullptr;
    // allocate_shared puts the entry and its reference counts into one arena slot, and the
    // allocator copy kept there holds the arena until the slot is released.
    auto entry = std::allocate_shared<SingleValue>(EntryAllocator<SingleValue>(m_arena), key, this, m_journal,
                                                   std::move(value));
    Put(entry);
    return entry;
}

std::shared_ptr<ListValue> KeyValueStorageCollection::SetList(const std::string& key,
                                                              std::span<const Value> values) {
    if (!AllEncodable(values)) return nullptr;
    // The constructor copies the values before Put lets go of the old entry, so the span may view
    // the list that is being replaced.
    auto entry =
        std::allocate_shared<ListValue>(EntryAllocator<ListValue>(m_arena), key, this, m_journal, values);
    Put(entry);
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorageCollection::SetDictionary(
    const std::string& key, std::span<const Value> namesAndValues) {
    if (!AllEncodable(namesAndValues)) return nullptr;
    std::vector<std::pair<std::string, Value>> items;
    items.reserve(namesAndValues.size() / 2);
    std::set<std::string, std::less<>> seen;
    // With five values the pairs start at 0 and 2, and the fifth is left out. It is still
    // journaled, and replay leaves it out in the same way.
    for (size_t i = 0; i + 1 < namesAndValues.size(); i += 2) {
        // Invariant formatting gives the same name on replay whatever the locale. Two different
        // values that format to the same text count as a repeated name.
        std::string name = namesAndValues[i].ToString(FormatProvider::Invariant());
        if (!seen.insert(name).second) return nullptr;
        items.emplace_back(std::move(name), namesAndValues[i + 1]);
    }
    auto entry =
        std::allocate_shared<DictionaryValue>(EntryAllocator<DictionaryValue>(m_arena), key, this, m_journal);
    // The constructor used above journals nothing, so this writes the single "DBLK" command, with
    // the values as given.
    entry->BulkSet(namesAndValues, items);
    Put(entry);
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorageCollection::SetDictionary(
    const std::string& key, std::span<const std::pair<std::string, Value>> items) {
    // Views are enough here, because the names stay in items for the whole call.
    std::set<std::string_view> seen;
    for (const auto& [name, value] : items)
        if (!value.CanEncode() || !seen.insert(name).second) return nullptr;
    auto entry = std::allocate_shared<DictionaryValue>(EntryAllocator<DictionaryValue>(m_arena), key, this,
                                                       m_journal, items);
    Put(entry);
    return entry;
}

bool KeyValueStorageCollection::RemoveKey(std::string_view key) {
    if (m_entries.empty()) return false;
    const size_t slot = Probe(key, Hash(key));
    if (m_slots[slot].index == 0) return false;
    // Journaled only once the key is known to be present, and before anything is changed.
    if (m_journal) m_journal->AddCommand(Command::Generic::Remove, key, {});
    const size_t index = m_slots[slot].index - 1;
    // Keeps the entry alive to the end of the call, as key may be a view of its own m_key. Its
    // array element is now empty, but EraseSlot starts after this slot and does not read it.
    std::shared_ptr<KeyValue> entry = std::move(m_entries[index]);
    EraseSlot(slot);
    // The last entry fills the gap; its slot follows it.
    const size_t last = m_entries.size() - 1;
    if (index != last) {
        // Looked up while the last element is still in place, because Probe reads the key through
        // it. Removing position 1 of five entries moves position 4 there and changes its slot's
        // index from 5 to 2.
        const size_t moved = Probe(m_entries[last]->Key(), Hash(m_entries[last]->Key()));
        m_entries[index] = std::move(m_entries[last]);
        m_slots[moved].index = static_cast<uint32_t>(index + 1);
    }
    m_entries.pop_back();
    m_orderedValid = false;
    entry->m_storage = nullptr;
    return true;
}

// One command covers all keys, so Initialise can then drop the entries without a command for each.
void KeyValueStorageCollection::Clear() {
    if (m_journal) m_journal->AddCommand(Command::Generic::Clear, "", {});
    Initialise();
}

// ---- Replay handlers

namespace {

// Extra arguments are tolerated; too few throw, which stops the replay at this record.
void Require(const Command& c, size_t count) {
    if (c.Arguments.size() < count)
        throw std::runtime_error(c.Name + " needs " + std::to_string(count) + " argument" +
                                 (count > 1 ? "s" : ""));
}

std::string NameOf(const Value& v) {
    return v.ToString(FormatProvider::Invariant());
}

// Turns an operation's refusal into the exception that replay expects, naming the command and the
// key.
void Check(bool ok, const Command& c, const char* what) {
    if (!ok) throw std::runtime_error(c.Name + " " + c.Key + ": " + what);
}

void SingleSet(KeyValueStorageCollection& t, Command& c) {
    Require(c, 1);
    Check(t.SetValue(c.Key, std::move(c.Arguments[0])) != nullptr, c, "value cannot be stored");
}

void ListBulkSet(KeyValueStorageCollection& t, Command& c) {
    Check(t.SetList(c.Key, c.Arguments) != nullptr, c, "values cannot be stored");
}

void ListAdd(KeyValueStorageCollection& t, Command& c) {
    Require(c, 1);
    // An absent key or an entry of another kind is skipped without an error, and replay goes on;
    // the other list and dictionary handlers that change an existing entry do the same.
    if (auto list = t.TryGetKeyValue<ListValue>(c.Key))
        Check(list->Add(c.Arguments[0]), c, "value cannot be stored");
}

void ListInsert(KeyValueStorageCollection& t, Command& c) {
    Require(c, 2);
    if (auto list = t.TryGetKeyValue<ListValue>(c.Key))
        Check(list->Insert(c.Arguments[0].ToInt32(), c.Arguments[1]), c, "index out of range");
}

void ListRemove(KeyValueStorageCollection& t, Command& c) {
    Require(c, 1);
    // The result is left unchecked, since Remove journals its command even when the item is
    // absent.
    if (auto list = t.TryGetKeyValue<ListValue>(c.Key)) list->Remove(c.Arguments[0]);
}

void ListRemoveAt(KeyValueStorageCollection& t, Command& c) {
    Require(c, 1);
    if (auto list = t.TryGetKeyValue<ListValue>(c.Key))
        Check(list->RemoveAt(c.Arguments[0].ToInt32()), c, "index out of range");
}

void ListClear(KeyValueStorageCollection& t, Command& c) {
    if (auto list = t.TryGetKeyValue<ListValue>(c.Key)) list->Clear();
}

void DictionaryBulkSet(KeyValueStorageCollection& t, Command& c) {
    Check(t.SetDictionary(c.Key, std::span<const Value>(c.Arguments)) != nullptr, c, "repeated name");
}

void DictionaryAdd(KeyValueStorageCollection& t, Command& c) {
    Require(c, 2);
    if (auto dict = t.TryGetKeyValue<DictionaryValue>(c.Key))
        Check(dict->Set(NameOf(c.Arguments[0]), c.Arguments[1]), c, "value cannot be stored");
}

void DictionaryRemove(KeyValueStorageCollection& t, Command& c) {
    Require(c, 1);
    if (auto dict = t.TryGetKeyValue<DictionaryValue>(c.Key)) dict->Remove(NameOf(c.Arguments[0]));
}

void DictionaryClear(KeyValueStorageCollection& t, Command& c) {
    if (auto dict = t.TryGetKeyValue<DictionaryValue>(c.Key)) dict->Clear();
}

void GenericRemove(KeyValueStorageCollection& t, Command& c) {
    t.RemoveKey(c.Key);
}

void GenericClear(KeyValueStorageCollection& t, Command&) {
    t.Clear();
}

}  // namespace

void Command::SetupCommand(Journal& journal) {
    // Starts from an empty table, so handlers registered earlier are dropped. A command name that
    // the entries or the key space write needs its handler here for replay to apply it.
    auto& h = journal.CommandHandlers;
    h.clear();
    h.emplace(Single::Set, &SingleSet);
    h.emplace(List::BulkSet, &ListBulkSet);
    h.emplace(List::Add, &ListAdd);
    h.emplace(List::Insert, &ListInsert);
    h.emplace(List::Remove, &ListRemove);
    h.emplace(List::RemoveAt, &ListRemoveAt);
    h.emplace(List::Clear, &ListClear);
    h.emplace(Dictionary::BulkSet, &DictionaryBulkSet);
    h.emplace(Dictionary::Add, &DictionaryAdd);
    h.emplace(Dictionary::Remove, &DictionaryRemove);
    h.emplace(Dictionary::Clear, &DictionaryClear);
    h.emplace(Generic::Remove, &GenericRemove);
    h.emplace(Generic::Clear, &GenericClear);
}

}  // namespace Tavlin::Core::Storage
