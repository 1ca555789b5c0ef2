/*
 * Hit-tests an ellipse by scaling it to a unit circle, then checking the fill before the stroke.
 */
#include "platform/ui/Ellipse.h"

#include <cmath>

namespace vek::ui {

bool Ellipse::HitTestPoint(foundation::Point p) const {
    foundation::Rect r = LayoutRect();
    double rx = r.Width / 2.0;
    double ry = r.Height / 2.0;
    if (rx <= 0 || ry <= 0) {
        return false;
    }
    // In a 100 by 50 ellipse, a point 25 right of the centre gives dx 0.5 and dy 0, so distance
    // 0.5.
    double dx = (p.X - (r.X + rx)) / rx;
    double dy = (p.Y - (r.Y + ry)) / ry;
    double distance = std::sqrt(dx * dx + dy * dy); // 1 on the outline
    if (Fill() && distance <= 1.0) {
        return true;
    }
    if (!Stroke() || StrokeThickness() <= 0) {
        return false;
    }
    // The stroke lies inside the outline, StrokeThickness wide.
    double inner = 1.0 - StrokeThickness() / std::min(rx, ry);
    return distance <= 1.0 && distance >= inner;
}

} // namespace vek::ui
