// An ellipse filling the element's rect.
#pragma once

#include "platform/ui/Shape.h"

namespace vek::ui {

class Ellipse : public Shape {
public:
    // A filled ellipse takes taps inside it; an outline only on its stroke, so a ring drawn over
    // another element lets taps through its middle.
    bool HitTestPoint(foundation::Point windowPosition) const override;

    std::string TypeName() const override { return "Ellipse"; }
};

} // namespace vek::ui
