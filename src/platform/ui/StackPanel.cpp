/*
 * Lays out children along one axis in two passes that skip collapsed ones. Measuring adds up
 * desired lengths and takes the widest cross size; arranging walks the same list with a running
 * offset and gives each child its desired length and the panel's full cross extent. Arranging
 * reads the sizes that measuring left in the children, so a measure has to come first.
 */
#include "platform/ui/StackPanel.h"

#include <algorithm>
#include <limits>

namespace vek::ui {

void StackPanel::Orientation(ui::Orientation value) {
    _orientation = value;
    InvalidateLayout();
}

void StackPanel::Spacing(double value) {
    _spacing = value;
    InvalidateLayout();
}

foundation::Size StackPanel::MeasureOverride(foundation::Size available) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    bool vertical = _orientation == ui::Orientation::Vertical;
    double along = 0;
    double across = 0;
    int shown = 0;
    for (const auto& child : Children()) {
        // The stacking axis is offered without limit, so only the cross axis constrains a child.
        child->Measure(vertical ? foundation::Size(available.Width, inf)
                                : foundation::Size(inf, available.Height));
        if (child->Visibility() == ui::Visibility::Collapsed) {
            continue;
        }
        foundation::Size d = child->DesiredSize();
        along += vertical ? d.Height : d.Width;
        across = std::max<double>(across, vertical ? d.Width : d.Height);
        ++shown;
    }
    // Gaps lie only between shown children: three of length 20 with spacing 5 need 60 + 10 = 70, a
    // single one just 20.
    if (shown > 1) {
        along += _spacing * (shown - 1);
    }
    return vertical ? foundation::Size(across, along) : foundation::Size(along, across);
}

void StackPanel::ArrangeOverride(foundation::Rect rect) {
    bool vertical = _orientation == ui::Orientation::Vertical;
    double offset = 0;
    bool first = true;
    for (const auto& child : Children()) {
        if (child->Visibility() == ui::Visibility::Collapsed) {
            child->Arrange(foundation::Rect(rect.X, rect.Y, 0, 0));
            continue;
        }
        if (!first) {
            offset += _spacing;
        }
        first = false;
        foundation::Size d = child->DesiredSize();
        if (vertical) {
            child->Arrange(foundation::Rect(rect.X, rect.Y + offset, rect.Width, d.Height));
            offset += d.Height;
        } else {
            child->Arrange(foundation::Rect(rect.X + offset, rect.Y, d.Width, rect.Height));
            offset += d.Width;
        }
    }
}

} // namespace vek::ui
