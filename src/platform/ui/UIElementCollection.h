// The children of a panel, in drawing order (later ones on top).
#pragma once

#include "platform/ui/UIElement.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::ui {

class Panel;

class UIElementCollection {
public:
    using Items = std::vector<std::shared_ptr<UIElement>>;

    explicit UIElementCollection(Panel& owner) : _owner(owner) {}
    ~UIElementCollection();
    UIElementCollection(const UIElementCollection&) = delete;
    UIElementCollection& operator=(const UIElementCollection&) = delete;

    // Throws InvalidArgument for null or for an element that already has a parent.
    void Append(std::shared_ptr<UIElement> element);
    void Add(std::shared_ptr<UIElement> element) { Append(std::move(element)); }
    void InsertAt(uint32_t index, std::shared_ptr<UIElement> element);
    void RemoveAt(uint32_t index);
    bool Remove(const std::shared_ptr<UIElement>& element);
    void Clear();
    uint32_t Size() const { return static_cast<uint32_t>(_items.size()); }
    std::shared_ptr<UIElement> GetAt(uint32_t index) const;
    // Index of the element, or -1.
    int32_t IndexOf(const std::shared_ptr<UIElement>& element) const;

    Items::const_iterator begin() const { return _items.begin(); }
    Items::const_iterator end() const { return _items.end(); }

private:
    void Check(const std::shared_ptr<UIElement>& element) const;

    Panel& _owner;
    Items _items;
};

} // namespace vek::ui
