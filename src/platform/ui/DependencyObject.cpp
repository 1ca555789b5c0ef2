/*
 * Records which dispatcher a UI object was created under and builds the text for failed casts. The
 * As template in the header ends in ThrowInvalidCast, which names the object through its virtual
 * TypeName and the target through ShortTypeName.
 */
#include "platform/ui/DependencyObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vek::ui {

DependencyObject::DependencyObject() : _dispatcher(CoreDispatcher::GetForCurrentThread()) {}

DependencyObject::~DependencyObject() = default;

namespace detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // "vek::ui::Button" -> "Button"; "VEK::MainPage" keeps its namespace in the platform's dotted form.
    if (name.rfind("vek::ui::", 0) == 0) {
        return name.substr(9);
    }
    // Outside vek::ui each "::" becomes a dot, so "VEK::MainPage" gives "VEK.MainPage".
    for (size_t pos = name.find("::"); pos != std::string::npos; pos = name.find("::", pos)) {
        name.replace(pos, 2, ".");
    }
    return name;
}

void ThrowInvalidCast(const DependencyObject* object, const std::type_info& target) {
    foundation::Throw(foundation::ErrorKind::InvalidCast, "cannot convert an object of type " +
                                                              object->TypeName() + " to " +
                                                              ShortTypeName(target));
}

} // namespace detail
} // namespace vek::ui
