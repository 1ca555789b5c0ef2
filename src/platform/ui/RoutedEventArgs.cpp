/*
 * Converts a tap's window position to element coordinates: FromWindow maps the point first, then
 * the layout rectangle's top-left corner is subtracted.
 */
#include "platform/ui/RoutedEventArgs.h"

#include "platform/ui/UIElement.h"

namespace vek::ui {

foundation::Point TappedRoutedEventArgs::GetPosition(const UIElement* relativeTo) const {
    if (relativeTo == nullptr) {
        return _position;
    }
    foundation::Rect rect = relativeTo->LayoutRect();
    foundation::Point local = relativeTo->FromWindow(_position);
    return foundation::Point(static_cast<double>(local.X) - rect.X, static_cast<double>(local.Y) - rect.Y);
}

} // namespace vek::ui
