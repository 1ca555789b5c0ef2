// A control whose content comes from its own markup.
#pragma once

#include "platform/ui/ContentControl.h"

namespace vek::ui {

class UserControl : public ContentControl {
public:
    std::string TypeName() const override { return "UserControl"; }
};

} // namespace vek::ui
