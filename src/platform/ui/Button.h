// A push button.
#pragma once

#include "platform/ui/ButtonBase.h"

namespace vek::ui {

class Button : public ButtonBase {
public:
    std::string TypeName() const override { return "Button"; }
};

} // namespace vek::ui
