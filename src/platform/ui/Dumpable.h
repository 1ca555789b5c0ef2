// An object that can describe its state for the automation interface's `dump`.
#pragma once

#include <string>

namespace vek::ui {

class IDumpable {
public:
    virtual ~IDumpable() = default;
    // One JSON object (text), every state field under its own name.
    virtual std::string DumpStateJson() const = 0;
};

} // namespace vek::ui
