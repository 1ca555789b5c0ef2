// An ellipse filling the element's rect.
#pragma once

#include "platform/ui/Shape.h"

namespace vek::ui {

class Ellipse : public Shape {
public:
    std::string TypeName() const override { return "Ellipse"; }
};

} // namespace vek::ui
