// The base of every platform UI object: knows the dispatcher of the thread that made it, and its
// type name for checked conversions and diagnostics.
#pragma once

#include "platform/foundation/PlatformError.h"
#include "platform/ui/CoreDispatcher.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace vek::ui {

class DependencyObject : public std::enable_shared_from_this<DependencyObject> {
public:
    DependencyObject();
    virtual ~DependencyObject();
    DependencyObject(const DependencyObject&) = delete;
    DependencyObject& operator=(const DependencyObject&) = delete;

    // The dispatcher of the thread that created the object (null when that thread had none).
    std::shared_ptr<CoreDispatcher> Dispatcher() const { return _dispatcher; }
    // The platform type name ("Button", "Grid", ...); the application's own types give theirs.
    virtual std::string TypeName() const { return "DependencyObject"; }

private:
    std::shared_ptr<CoreDispatcher> _dispatcher;
};

namespace detail {
// The unqualified name of a C++ type, for conversion errors.
std::string ShortTypeName(const std::type_info& type);
[[noreturn]] void ThrowInvalidCast(const DependencyObject* object, const std::type_info& target);
} // namespace detail

// The checked conversion: null stays null; an object of another type throws
// PlatformError(InvalidCast) naming both types.
template <class T> std::shared_ptr<T> As(const std::shared_ptr<DependencyObject>& object) {
    if (!object) {
        return nullptr;
    }
    if (auto converted = std::dynamic_pointer_cast<T>(object)) {
        return converted;
    }
    detail::ThrowInvalidCast(object.get(), typeid(T));
}

// The unchecked form: null when the object is not a T.
template <class T> std::shared_ptr<T> TryAs(const std::shared_ptr<DependencyObject>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

} // namespace vek::ui
