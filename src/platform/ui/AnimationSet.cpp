/*
 * Collects rotate and fade steps for one element and hands them to it in the order they were added
 * when Start runs. Elements then in motion go into a shared list of weak pointers, which the free
 * function AnimationsRunning prunes as it answers.
 */
#include "platform/ui/AnimationSet.h"

#include "platform/foundation/PlatformError.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vek::ui {

namespace {
// Elements with an animation started; pruned as their animations end. UI thread only.
std::vector<std::weak_ptr<UIElement>>& Animated() {
    static std::vector<std::weak_ptr<UIElement>> animated;
    return animated;
}
} // namespace

namespace detail {
void ResetAnimations() {
    Animated().clear();
}
} // namespace detail

AnimationSet::AnimationSet(std::shared_ptr<UIElement> element) : _element(std::move(element)) {
    if (!_element) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "an animation set needs an element");
    }
}

AnimationSet& AnimationSet::Rotate(float value, float centerX, float centerY, double durationMs,
                                   double delayMs) {
    _steps.push_back(Step{true, value, centerX, centerY, durationMs, delayMs});
    return *this;
}

AnimationSet& AnimationSet::Fade(float value, double durationMs, double delayMs) {
    _steps.push_back(Step{false, value, 0, 0, durationMs, delayMs});
    return *this;
}

void AnimationSet::Start() {
    UIElement& e = *_element;
    // The steps stay in the set, so a second Start applies them again.
    for (const Step& step : _steps) {
        if (step.rotate) {
            // The centre changes at once, even when the turn itself has a delay.
            e._rotationCenter = foundation::Point(step.centerX, step.centerY);
            e.StartTrack(e._turn, e._rotation, false, step.value, step.durationMs, step.delayMs);
        } else {
            e.StartTrack(e._fade, e._opacity, true, step.value, step.durationMs, step.delayMs);
        }
    }
    if (e.AnimationsRunning()) {
        auto& animated = Animated();
        // An element is listed once however many sets run on it, and the list does not keep it
        // alive.
        bool known = std::any_of(animated.begin(), animated.end(),
                                 [&](const std::weak_ptr<UIElement>& w) { return w.lock() == _element; });
        if (!known) {
            animated.push_back(_element);
        }
    }
}

bool AnimationsRunning() {
    auto& animated = Animated();
    // Drops destroyed elements as well as those at rest; the call inside is the element's own
    // member, not this function.
    std::erase_if(animated, [](const std::weak_ptr<UIElement>& w) {
        auto element = w.lock();
        return !element || !element->AnimationsRunning();
    });
    return !animated.empty();
}

} // namespace vek::ui
