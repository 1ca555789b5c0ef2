// What an Image shows.
#pragma once

#include "platform/ui/DependencyObject.h"

namespace vek::ui {

class ImageSource : public DependencyObject {
public:
    std::string TypeName() const override { return "ImageSource"; }
};

} // namespace vek::ui
