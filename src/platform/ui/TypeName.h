// A page type for navigation: its full name and a factory that creates an instance.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vek::ui {

class Page;

struct TypeName {
    std::string FullName;
    std::function<std::shared_ptr<Page>()> Create;
};

} // namespace vek::ui
