// Walking the element tree and finding what lies under a window position.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/UIElement.h"

#include <memory>
#include <vector>

namespace vek::ui {

class VisualTreeHelper {
public:
    static UIElement* GetParent(const UIElement& element) { return element.VisualParent(); }
    static size_t GetChildrenCount(const UIElement& element) { return element.VisualChildCount(); }
    static std::shared_ptr<UIElement> GetChild(const UIElement& element, size_t index) {
        return element.VisualChild(index);
    }

    // The visible, hit-testable elements of `subtree` whose layout rect holds the point, topmost
    // first (children above parents, later siblings above earlier ones). Elements without content
    // of their own (a panel without background) are passed through.
    static std::vector<std::shared_ptr<UIElement>>
    FindElementsInHostCoordinates(foundation::Point point, const std::shared_ptr<UIElement>& subtree);
};

} // namespace vek::ui
