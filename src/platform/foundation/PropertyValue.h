// A typed value as the platform stores it in property sets: the type travels with the value.
#pragma once

#include "platform/foundation/Guid.h"

#include <cstdint>
#include <string>
#include <variant>

namespace vek::foundation {

// The platform's numbering of value types.
enum class PropertyType {
    // These numbers match the positions of the alternatives in Storage only up to Double. Boolean
    // is 11 while bool is alternative 10, and Guid is 16 while its alternative is 12, so the
    // variant's index cannot simply be cast to this type.
    Empty = 0,
    UInt8 = 1,
    Int16 = 2,
    UInt16 = 3,
    Int32 = 4,
    UInt32 = 5,
    Int64 = 6,
    UInt64 = 7,
    Single = 8,
    Double = 9,
    Boolean = 11,
    String = 12,
    Guid = 16,
};

const char* ToString(PropertyType type) noexcept;

class PropertyValue {
public:
    PropertyValue() = default;

    // The parameter type fixes the stored type, so an argument is converted at the call, before it
    // is stored: CreateUInt8(300) would hold 44, which is 300 modulo 256.
    static PropertyValue CreateUInt8(uint8_t v) { return PropertyValue(v); }
    static PropertyValue CreateInt16(int16_t v) { return PropertyValue(v); }
    static PropertyValue CreateUInt16(uint16_t v) { return PropertyValue(v); }
    static PropertyValue CreateInt32(int32_t v) { return PropertyValue(v); }
    static PropertyValue CreateUInt32(uint32_t v) { return PropertyValue(v); }
    static PropertyValue CreateInt64(int64_t v) { return PropertyValue(v); }
    static PropertyValue CreateUInt64(uint64_t v) { return PropertyValue(v); }
    static PropertyValue CreateSingle(float v) { return PropertyValue(v); }
    static PropertyValue CreateDouble(double v) { return PropertyValue(v); }
    static PropertyValue CreateBoolean(bool v) { return PropertyValue(v); }
    static PropertyValue CreateString(std::string v) { return PropertyValue(std::move(v)); }
    static PropertyValue CreateGuid(Guid v) { return PropertyValue(v); }

    PropertyType Type() const noexcept;

    // Each getter throws PlatformError(InvalidCast) when the value has another type: no silent conversion.
    uint8_t GetUInt8() const { return Get<uint8_t>(); }
    int16_t GetInt16() const { return Get<int16_t>(); }
    uint16_t GetUInt16() const { return Get<uint16_t>(); }
    int32_t GetInt32() const { return Get<int32_t>(); }
    uint32_t GetUInt32() const { return Get<uint32_t>(); }
    int64_t GetInt64() const { return Get<int64_t>(); }
    uint64_t GetUInt64() const { return Get<uint64_t>(); }
    float GetSingle() const { return Get<float>(); }
    double GetDouble() const { return Get<double>(); }
    bool GetBoolean() const { return Get<bool>(); }
    // Returns a reference into this value, which dangles once the value is destroyed or assigned.
    const std::string& GetString() const { return Get<std::string>(); }
    Guid GetGuid() const { return Get<Guid>(); }

    // Compares the held type first, then the content: an Int32 of 5 differs from an Int64 of 5,
    // two empty values are equal, and a NaN is unequal even to itself.
    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    using Storage = std::variant<std::monostate, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t,
                                 float, double, bool, std::string, Guid>;
    // T comes from a factory's parameter and is exactly one of the alternatives, so the variant
    // selects that one without converting.
    template <class T> explicit PropertyValue(T v) : _value(std::move(v)) {}
    template <class T> const T& Get() const;

    Storage _value;
};

} // namespace vek::foundation
