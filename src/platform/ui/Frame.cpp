/*
 * Swaps the page shown in a frame. Navigate lets the old page cancel, finds or creates the new
 * one, exchanges the content, and then notifies the old page, the new page and the Navigated
 * handlers in that order. Frame state changes only once a page is in hand, so a cancelled or
 * failed navigation leaves the old page showing.
 */
#include "platform/ui/Frame.h"

#include "platform/foundation/PlatformError.h"
#include "platform/ui/Page.h"

namespace vek::ui {

bool Frame::Navigate(const ui::TypeName& sourcePageType, const std::string& parameter) {
    auto self = std::static_pointer_cast<Frame>(shared_from_this());
    auto oldPage = std::dynamic_pointer_cast<Page>(Content());
    if (oldPage) {
        NavigatingCancelEventArgs leaving(sourcePageType, NavigationMode::New);
        oldPage->OnNavigatingFrom(leaving);
        if (leaving.Cancel()) {
            return false;
        }
    }

    std::shared_ptr<Page> page;
    if (auto cached = _cache.find(sourcePageType.FullName); cached != _cache.end()) {
        page = cached->second;
    } else {
        try {
            if (!sourcePageType.Create) {
                foundation::Throw(foundation::ErrorKind::InvalidArgument,
                                  "the page type " + sourcePageType.FullName + " has no factory");
            }
            page = sourcePageType.Create();
            if (!page) {
                foundation::Throw(foundation::ErrorKind::General,
                                  "the factory of " + sourcePageType.FullName + " made no page");
            }
        } catch (...) {
            NavigationFailedEventArgs failed(sourcePageType, std::current_exception());
            NavigationFailed.Raise(this, failed); // a handler's error propagates
            return false;
        }
    }

    if (oldPage) {
        // A page that asks to be kept is reused on the next navigation to its type.
        if (oldPage->NavigationCacheMode() != ui::NavigationCacheMode::Disabled) {
            // _currentType still names the old page's type here; it is updated after the swap.
            _cache[_currentType.FullName] = oldPage;
        }
        // A cached page stays in the map while shown, so page and oldPage can be the same object.
        // Resetting before the assignment below leaves such a page attached to the frame.
        oldPage->_frame.reset();
    }
    Content(nullptr);
    page->_frame = self;
    Content(page);
    _currentType = sourcePageType;

    NavigationEventArgs args(parameter, sourcePageType, NavigationMode::New, page);
    if (oldPage) {
        oldPage->OnNavigatedFrom(args);
    }
    page->OnNavigatedTo(args);
    Navigated.Raise(this, args);
    return true;
}

} // namespace vek::ui
