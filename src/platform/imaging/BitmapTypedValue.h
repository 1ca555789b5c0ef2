// A value for an image metadata property, with the type the encoder is to store it as.
#pragma once

#include "platform/foundation/PropertyValue.h"

namespace vek::imaging {

class BitmapTypedValue {
public:
    BitmapTypedValue(foundation::PropertyValue value, foundation::PropertyType type)
        : _value(std::move(value)), _type(type) {}

    const foundation::PropertyValue& Value() const noexcept { return _value; }
    foundation::PropertyType Type() const noexcept { return _type; }

private:
    foundation::PropertyValue _value;
    foundation::PropertyType _type;
};

} // namespace vek::imaging
