// The argument types of the element events (Click, Tapped, ValueChanged).
#pragma once

#include "platform/foundation/Geometry.h"

namespace vek::ui {

class UIElement;

class RoutedEventArgs {
public:
    virtual ~RoutedEventArgs() = default;
};

class TappedRoutedEventArgs : public RoutedEventArgs {
public:
    explicit TappedRoutedEventArgs(foundation::Point windowPosition) : _position(windowPosition) {}
    // The tap position measured from `relativeTo`'s top-left corner after layout (the window's when
    // null). A right-to-left element (a mirrored preview) is measured the same way: only its
    // picture is mirrored, so a marker placed at this point sits under the finger.
    foundation::Point GetPosition(const UIElement* relativeTo) const;
    // A handler sets it to stop the event from bubbling to the ancestors.
    mutable bool Handled = false;

private:
    foundation::Point _position;
};

struct RangeBaseValueChangedEventArgs : RoutedEventArgs {
    RangeBaseValueChangedEventArgs(double oldValue, double newValue)
        : OldValue(oldValue), NewValue(newValue) {}
    double OldValue = 0;
    double NewValue = 0;
};

} // namespace vek::ui
