// A map of typed values whose Add refuses an existing key, as the platform's property sets do.
#pragma once

#include "platform/foundation/Guid.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/PropertyValue.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vek::foundation {

template <class Key, class Value> class PropertyMap {
public:
    // Adds a new entry; fails with DuplicateKey when the key is present and leaves the map unchanged.
    void Add(const Key& key, Value value) {
        std::lock_guard lock(_mutex);
        if (!_entries.emplace(key, std::move(value)).second) {
            Throw(ErrorKind::DuplicateKey, "the key is already in the property set");
        }
    }
    // Adds or replaces; true when an entry was replaced.
    bool Insert(const Key& key, Value value) {
        std::lock_guard lock(_mutex);
        auto [it, inserted] = _entries.insert_or_assign(key, std::move(value));
        return !inserted;
    }
    bool HasKey(const Key& key) const {
        std::lock_guard lock(_mutex);
        return _entries.count(key) != 0;
    }
    // Throws NotFound when absent.
    Value Lookup(const Key& key) const {
        std::lock_guard lock(_mutex);
        auto it = _entries.find(key);
        if (it == _entries.end()) {
            Throw(ErrorKind::NotFound, "the key is not in the property set");
        }
        return it->second;
    }
    std::optional<Value> TryLookup(const Key& key) const {
        std::lock_guard lock(_mutex);
        auto it = _entries.find(key);
        if (it == _entries.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    bool Remove(const Key& key) {
        std::lock_guard lock(_mutex);
        return _entries.erase(key) != 0;
    }
    size_t Size() const {
        std::lock_guard lock(_mutex);
        return _entries.size();
    }
    std::vector<std::pair<Key, Value>> Entries() const {
        std::lock_guard lock(_mutex);
        return {_entries.begin(), _entries.end()};
    }

private:
    mutable std::mutex _mutex;
    std::map<Key, Value> _entries;
};

using PropertySet = PropertyMap<std::string, PropertyValue>;
// The media pipeline's attribute set, keyed by GUID.
using MediaPropertySet = PropertyMap<Guid, PropertyValue>;

} // namespace vek::foundation
