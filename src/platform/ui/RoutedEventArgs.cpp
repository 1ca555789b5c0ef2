#include "platform/ui/RoutedEventArgs.h"

#include "platform/ui/UIElement.h"

namespace vek::ui {

foundation::Point TappedRoutedEventArgs::GetPosition(const UIElement* relativeTo) const {
    if (relativeTo == nullptr) {
        return _position;
    }
    foundation::Rect rect = relativeTo->LayoutRect();
    return foundation::Point(static_cast<double>(_position.X) - rect.X,
                             static_cast<double>(_position.Y) - rect.Y);
}

} // namespace vek::ui
