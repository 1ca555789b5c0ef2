/*
 * Checks a set of metadata properties and keeps the one value it may carry, the orientation.
 * SetPropertiesAsync runs every entry through CheckOrientation, which reads the number with
 * IntegerOf, and only then stores the result; Orientation hands it back. Both touch _orientation
 * under _mutex, so they may run on different threads.
 */
#include "platform/imaging/BitmapProperties.h"

#include "platform/foundation/PlatformError.h"

#include <string>

namespace vek::imaging {

namespace {
using foundation::ErrorKind;
using foundation::PropertyType;

// The numeric value of an integer property; the type tag of the entry decides how it is stored.
std::optional<int64_t> IntegerOf(const foundation::PropertyValue& value) {
    switch (value.Type()) {
    case PropertyType::UInt8:
        return value.GetUInt8();
    case PropertyType::Int16:
        return value.GetInt16();
    case PropertyType::UInt16:
        return value.GetUInt16();
    case PropertyType::Int32:
        return value.GetInt32();
    case PropertyType::UInt32:
        return value.GetUInt32();
    case PropertyType::Int64:
        return value.GetInt64();
    // Values above INT64_MAX have no int64_t form and count as no integer, rather than wrapping to
    // a negative number.
    case PropertyType::UInt64:
        return value.GetUInt64() > static_cast<uint64_t>(INT64_MAX)
                   ? std::nullopt
                   : std::optional<int64_t>(value.GetUInt64());
    default:
        return std::nullopt;
    }
}

// Two types are checked: the declared one must be UInt16, while the value itself may be of any
// integer type. An Int32 6 declared as UInt16 passes; declared as Int32 it is refused.
uint16_t CheckOrientation(const BitmapTypedValue& typed) {
    if (typed.Type() != PropertyType::UInt16) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          std::string("System.Photo.Orientation must be given as UInt16, not ") +
                              foundation::ToString(typed.Type()));
    }
    const auto number = IntegerOf(typed.Value());
    if (!number) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          std::string("System.Photo.Orientation needs an integer value, not ") +
                              foundation::ToString(typed.Value().Type()));
    }
    if (*number < 1 || *number > 8) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          "System.Photo.Orientation must be between 1 and 8, not " + std::to_string(*number));
    }
    // The range check above makes this narrowing lossless.
    return static_cast<uint16_t>(*number);
}
} // namespace

foundation::Task<void> BitmapProperties::SetPropertiesAsync(const BitmapPropertySet& properties) {
    // Everything is checked before anything is taken, so a refused set leaves the properties as they were.
    std::optional<uint16_t> orientation;
    for (const auto& [name, typed] : properties.Entries()) {
        if (name != OrientationKey) {
            foundation::Throw(ErrorKind::NotSupported,
                              "the image encoder does not support the property \"" + name + "\"");
        }
        orientation = CheckOrientation(typed);
    }
    // An empty set gets here without a value, and an orientation stored earlier then stays.
    if (orientation) {
        std::lock_guard lock(_mutex);
        _orientation = orientation;
    }
    co_return;
}

std::optional<uint16_t> BitmapProperties::Orientation() const {
    std::lock_guard lock(_mutex);
    return _orientation;
}

} // namespace vek::imaging
