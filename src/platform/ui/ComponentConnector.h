// The interfaces through which the markup loader hands a component its connected elements.
#pragma once

#include "platform/ui/DependencyObject.h"

#include <cstdint>
#include <memory>

namespace vek::ui {

class IComponentConnector {
public:
    virtual ~IComponentConnector() = default;
    // Called once per connected element, in ascending connection-id order.
    virtual void Connect(int32_t connectionId, std::shared_ptr<DependencyObject> target) = 0;
};

class IComponentConnector2 {
public:
    virtual ~IComponentConnector2() = default;
    virtual std::shared_ptr<IComponentConnector>
    GetBindingConnector(int32_t connectionId, std::shared_ptr<DependencyObject> target) = 0;
};

} // namespace vek::ui
