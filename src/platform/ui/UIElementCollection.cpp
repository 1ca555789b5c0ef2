/*
 * Keeps a panel's child list in step with the panel's hold on each child: insertions go through
 * the owner's Adopt, removals through its Release. The owner is held by reference and is still
 * called from the destructor, so it must be usable until then.
 */
#include "platform/ui/UIElementCollection.h"

#include "platform/foundation/PlatformError.h"
#include "platform/ui/Panel.h"

#include <algorithm>

namespace vek::ui {

UIElementCollection::~UIElementCollection() {
    for (auto& item : _items) {
        _owner.Release(*item);
    }
}

void UIElementCollection::Check(const std::shared_ptr<UIElement>& element) const {
    if (!element) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "a panel cannot hold a null element");
    }
}

void UIElementCollection::Append(std::shared_ptr<UIElement> element) {
    Check(element);
    // Adopting comes first, so an element that is refused with an exception never enters the list.
    _owner.Adopt(*element);
    _items.push_back(std::move(element));
}

void UIElementCollection::InsertAt(uint32_t index, std::shared_ptr<UIElement> element) {
    Check(element);
    // An index equal to the size is allowed and appends, unlike in RemoveAt.
    if (index > _items.size()) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "index out of range");
    }
    _owner.Adopt(*element);
    _items.insert(_items.begin() + index, std::move(element));
}

void UIElementCollection::RemoveAt(uint32_t index) {
    if (index >= _items.size()) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "index out of range");
    }
    // The local pointer keeps the element alive until Release has run, after it has left the list.
    auto element = std::move(_items[index]);
    _items.erase(_items.begin() + index);
    _owner.Release(*element);
}

bool UIElementCollection::Remove(const std::shared_ptr<UIElement>& element) {
    int32_t index = IndexOf(element);
    if (index < 0) {
        return false;
    }
    RemoveAt(static_cast<uint32_t>(index));
    return true;
}

void UIElementCollection::Clear() {
    // The list is emptied before the first Release, so the collection already reads as empty while
    // children are let go.
    Items items = std::move(_items);
    _items.clear();
    for (auto& item : items) {
        _owner.Release(*item);
    }
}

std::shared_ptr<UIElement> UIElementCollection::GetAt(uint32_t index) const {
    if (index >= _items.size()) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "index out of range");
    }
    return _items[index];
}

// Compares by identity, not content.
int32_t UIElementCollection::IndexOf(const std::shared_ptr<UIElement>& element) const {
    auto it = std::find(_items.begin(), _items.end(), element);
    return it == _items.end() ? -1 : static_cast<int32_t>(it - _items.begin());
}

} // namespace vek::ui
