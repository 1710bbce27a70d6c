// The sorted lists of named things (label types, label designs): ordered by name with the
// letters a-z counted as A-Z, refusing a name already present.
#pragma once

#include "catalogue/records.h"
#include "platform/asciicase.h"

#include <memory>
#include <string_view>
#include <vector>

namespace floppex {

/// The order of names in the sorted lists: the catalogue's case-blind comparison.
inline int compareNames(std::string_view a, std::string_view b) {
    return compareIgnoreCase(a, b);
}

/// T has a public `name` (a FixedText). The list owns its items.
template <class T> class SortedNameList {
public:
    explicit SortedNameList(int capacity = 10, int growth = 5)
        : m_capacity(capacity), m_growth(growth) {}

    struct Found {
        bool found = false;
        /// The item's position, or where the name would be inserted.
        int index = 0;
    };

    int size() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    int capacity() const { return m_capacity; }
    int growth() const { return m_growth; }

    T& operator[](int i) { return *m_items[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return *m_items[static_cast<std::size_t>(i)]; }
    /// The item at a position, or nullptr when there is none.
    T* at(int i) const {
        return i >= 0 && i < size() ? m_items[static_cast<std::size_t>(i)].get() : nullptr;
    }

    /// Binary search with the case-blind name order.
    Found search(std::string_view name) const {
        int lo = 0, hi = size() - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int c = compareNames((*this)[mid].name.view(), name);
            if (c == 0) return {true, mid};
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return {false, lo};
    }
    T* find(std::string_view name) const {
        Found f = search(name);
        return f.found ? at(f.index) : nullptr;
    }

    /// Adds the item at its sorted position and returns that position; -1 when its name
    /// is already present or the list is full, in which case item is left with the caller.
    int insert(std::unique_ptr<T>& item) {
        Found f = search(item->name.view());
        if (f.found || size() >= kMaxListItems) return -1;
        if (size() >= m_capacity) {
            int grown = m_capacity + (m_growth > 0 ? m_growth : 1);
            m_capacity = grown > kMaxListItems ? kMaxListItems : grown;
            if (m_capacity < size() + 1) m_capacity = size() + 1;
        }
        m_items.insert(m_items.begin() + f.index, std::move(item));
        return f.index;
    }

    /// Takes the item out of the list without destroying it.
    std::unique_ptr<T> remove(int index) {
        if (index < 0 || index >= size()) return nullptr;
        auto it = m_items.begin() + index;
        std::unique_ptr<T> item = std::move(*it);
        m_items.erase(it);
        return item;
    }
    int indexOf(const T* item) const {
        for (int i = 0; i < size(); ++i)
            if (m_items[static_cast<std::size_t>(i)].get() == item) return i;
        return -1;
    }

    /// The capacity and growth step of a list read from a file (capacity at least count).
    void setStoredHeader(int count, int capacity, int growth) {
        m_growth = growth;
        int cap = capacity > count ? capacity : count;
        m_capacity = cap > kMaxListItems ? kMaxListItems : cap;
        m_items.reserve(static_cast<std::size_t>(count));
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
    int m_capacity;
    int m_growth;
};

} // namespace floppex
