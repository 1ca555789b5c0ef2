/*
 * Reads a value that holds one of several types. Type translates the index of the alternative now
 * held into the enum, and Get hands out that alternative only when asked for exactly its type; on
 * a mismatch it uses Type and ToString to name what is really there.
 */
#include "platform/foundation/PropertyValue.h"

#include "platform/foundation/PlatformError.h"

namespace vek::foundation {

const char* ToString(PropertyType type) noexcept {
    switch (type) {
    case PropertyType::Empty:
        return "Empty";
    case PropertyType::UInt8:
        return "UInt8";
    case PropertyType::Int16:
        return "Int16";
    case PropertyType::UInt16:
        return "UInt16";
    case PropertyType::Int32:
        return "Int32";
    case PropertyType::UInt32:
        return "UInt32";
    case PropertyType::Int64:
        return "Int64";
    case PropertyType::UInt64:
        return "UInt64";
    case PropertyType::Single:
        return "Single";
    case PropertyType::Double:
        return "Double";
    case PropertyType::Boolean:
        return "Boolean";
    case PropertyType::String:
        return "String";
    case PropertyType::Guid:
        return "Guid";
    }
    return "Unknown";
}

PropertyType PropertyValue::Type() const noexcept {
    // Indexed by the position of the held alternative, so this order must match the order of the
    // alternatives in _value: index 4 yields Int32. An alternative added without its entry at the
    // same position would give a wrong type or read past the end.
    static constexpr PropertyType kTypes[] = {
        PropertyType::Empty,  PropertyType::UInt8,  PropertyType::Int16,  PropertyType::UInt16, PropertyType::Int32,
        PropertyType::UInt32, PropertyType::Int64,  PropertyType::UInt64, PropertyType::Single, PropertyType::Double,
        PropertyType::Boolean, PropertyType::String, PropertyType::Guid,
    };
    return kTypes[_value.index()];
}

template <class T> const T& PropertyValue::Get() const {
    // No conversion takes place, not even a widening one: a held int32_t asked for as int64_t
    // throws "property value is Int32". The reference points into this object, so it must not be
    // used after the value is replaced or destroyed.
    if (const T* v = std::get_if<T>(&_value)) {
        return *v;
    }
    Throw(ErrorKind::InvalidCast, std::string("property value is ") + ToString(Type()));
}

// The body of Get is defined in this source file, so other sources can link only to the types
// instantiated here; a further type needs its own line.
template const uint8_t& PropertyValue::Get<uint8_t>() const;
template const int16_t& PropertyValue::Get<int16_t>() const;
template const uint16_t& PropertyValue::Get<uint16_t>() const;
template const int32_t& PropertyValue::Get<int32_t>() const;
template const uint32_t& PropertyValue::Get<uint32_t>() const;
template const int64_t& PropertyValue::Get<int64_t>() const;
template const uint64_t& PropertyValue::Get<uint64_t>() const;
template const float& PropertyValue::Get<float>() const;
template const double& PropertyValue::Get<double>() const;
template const bool& PropertyValue::Get<bool>() const;
template const std::string& PropertyValue::Get<std::string>() const;
template const Guid& PropertyValue::Get<Guid>() const;

} // namespace vek::foundation
