// The navigation frame: creates pages by type and shows one at a time.
#pragma once

#include "platform/foundation/Event.h"
#include "platform/ui/ContentControl.h"
#include "platform/ui/NavigationEventArgs.h"
#include "platform/ui/TypeName.h"

#include <map>

namespace vek::ui {

class Page;

class Frame : public ContentControl {
public:
    // Asks the present page (OnNavigatingFrom; it may cancel), creates the new page with the
    // type's factory (or takes a cached one), shows it and calls its OnNavigatedTo. When the
    // creation throws, raises NavigationFailed and returns false; an error raised by a
    // NavigationFailed handler propagates.
    bool Navigate(const ui::TypeName& sourcePageType, const std::string& parameter = {});

    // The type of the page shown; empty FullName when none.
    ui::TypeName CurrentSourcePageType() const { return _currentType; }

    foundation::Event<DependencyObject*, const NavigationFailedEventArgs&> NavigationFailed;
    foundation::Event<DependencyObject*, const NavigationEventArgs&> Navigated;

    std::string TypeName() const override { return "Frame"; }

private:
    ui::TypeName _currentType;
    std::map<std::string, std::shared_ptr<Page>> _cache;
};

} // namespace vek::ui
