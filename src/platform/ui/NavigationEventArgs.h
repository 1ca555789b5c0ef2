// The argument types of page navigation.
#pragma once

#include "platform/ui/ElementEnums.h"
#include "platform/ui/TypeName.h"

#include <exception>
#include <memory>
#include <string>

namespace vek::ui {

// Every field is fixed at construction and read through const accessors. The arguments share
// ownership of the page, so Content() stays valid for as long as they live.
class NavigationEventArgs {
public:
    NavigationEventArgs(std::string parameter, ui::TypeName sourcePageType, ui::NavigationMode mode,
                        std::shared_ptr<Page> content)
        : _parameter(std::move(parameter)), _type(std::move(sourcePageType)), _mode(mode),
          _content(std::move(content)) {}
    // Refers to a string inside these arguments, so a page that needs the parameter later has to
    // copy it.
    const std::string& Parameter() const { return _parameter; }
    const ui::TypeName& SourcePageType() const { return _type; }
    ui::NavigationMode NavigationMode() const { return _mode; }
    std::shared_ptr<Page> Content() const { return _content; }

private:
    std::string _parameter;
    ui::TypeName _type;
    ui::NavigationMode _mode;
    std::shared_ptr<Page> _content;
};

class NavigatingCancelEventArgs {
public:
    NavigatingCancelEventArgs(ui::TypeName sourcePageType, ui::NavigationMode mode)
        : _type(std::move(sourcePageType)), _mode(mode) {}
    const ui::TypeName& SourcePageType() const { return _type; }
    ui::NavigationMode NavigationMode() const { return _mode; }
    // A page leaving may cancel the navigation.
    bool Cancel() const { return _cancel; }
    // Const over a mutable flag, because Page::OnNavigatingFrom receives these arguments by const
    // reference. The last call wins: Cancel(false) takes back an earlier Cancel(true).
    void Cancel(bool value) const { _cancel = value; }

private:
    ui::TypeName _type;
    ui::NavigationMode _mode;
    mutable bool _cancel = false;
};

class NavigationFailedEventArgs {
public:
    NavigationFailedEventArgs(ui::TypeName sourcePageType, std::exception_ptr error)
        : _type(std::move(sourcePageType)), _error(std::move(error)) {}
    const ui::TypeName& SourcePageType() const { return _type; }
    // The error that made the page's creation fail.
    std::exception_ptr Exception() const { return _error; }
    // Mutable so that it can be set through a const reference.
    mutable bool Handled = false;

private:
    ui::TypeName _type;
    // Shares ownership of the exception object; std::rethrow_exception brings back its original
    // type.
    std::exception_ptr _error;
};

} // namespace vek::ui
