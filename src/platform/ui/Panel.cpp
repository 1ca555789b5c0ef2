/*
 * Gives a panel's children by index, with null past the end.
 */
#include "platform/ui/Panel.h"

namespace vek::ui {

std::shared_ptr<UIElement> Panel::VisualChild(size_t index) const {
    return index < _children.Size() ? _children.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

} // namespace vek::ui
