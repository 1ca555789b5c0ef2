// Image metadata properties by name ("System.Photo.Orientation"), as an encoder takes them.
#pragma once

#include "platform/foundation/PropertySet.h"
#include "platform/imaging/BitmapTypedValue.h"

#include <string>

namespace vek::imaging {

using BitmapPropertySet = foundation::PropertyMap<std::string, BitmapTypedValue>;

} // namespace vek::imaging
