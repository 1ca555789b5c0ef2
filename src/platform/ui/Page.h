// A page that a Frame shows; the application's pages derive from it.
#pragma once

#include "platform/ui/NavigationEventArgs.h"
#include "platform/ui/UserControl.h"

namespace vek::ui {

class Frame;

class Page : public UserControl {
public:
    // The frame that shows the page, or null.
    std::shared_ptr<ui::Frame> Frame() const { return _frame.lock(); }
    ui::NavigationCacheMode NavigationCacheMode() const { return _cacheMode; }
    void NavigationCacheMode(ui::NavigationCacheMode mode) { _cacheMode = mode; }

    std::string TypeName() const override { return "Page"; }

protected:
    // The frame has made this page its content.
    virtual void OnNavigatedTo(const NavigationEventArgs&) {}
    // The frame is about to leave this page (it may cancel through the arguments).
    virtual void OnNavigatingFrom(const NavigatingCancelEventArgs&) {}
    // The frame has left this page.
    virtual void OnNavigatedFrom(const NavigationEventArgs&) {}

private:
    friend class Frame;
    std::weak_ptr<ui::Frame> _frame;
    ui::NavigationCacheMode _cacheMode = ui::NavigationCacheMode::Disabled;
};

} // namespace vek::ui
