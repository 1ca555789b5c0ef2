/*
 * Places children by their attached offsets: each is measured with unlimited space and arranged at
 * its own desired size.
 */
#include "platform/ui/Canvas.h"

#include <limits>

namespace vek::ui {

void Canvas::SetLeft(UIElement& element, double left) {
    element._attached.Left = left;
    // ArrangeOverride reads the offset, so a new one takes effect with the next layout.
    element.InvalidateLayout();
}

void Canvas::SetTop(UIElement& element, double top) {
    element._attached.Top = top;
    element.InvalidateLayout();
}

// Children take the size they ask for; the canvas itself asks for none.
foundation::Size Canvas::MeasureOverride(foundation::Size) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (const auto& child : Children()) {
        child->Measure(foundation::Size(inf, inf));
    }
    return {};
}

void Canvas::ArrangeOverride(foundation::Rect rect) {
    for (const auto& child : Children()) {
        foundation::Size d = child->DesiredSize();
        // With the canvas at (10, 20), a Left of 5 and a Top of 8 give the child's rectangle the
        // origin (15, 28).
        child->Arrange(foundation::Rect(rect.X + child->_attached.Left, rect.Y + child->_attached.Top,
                                        d.Width, d.Height));
    }
}

} // namespace vek::ui
