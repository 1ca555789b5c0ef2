// The animation kit: rotations and fades of one element, started and never awaited. Values move
// with the element's dispatcher clock and are computed when read, so a manual clock drives them.
// A new animation of a property starts from the value shown at that moment and always ends at its
// own target, replacing one still running.
#pragma once

#include "platform/ui/UIElement.h"

#include <memory>
#include <vector>

namespace vek::ui {

class AnimationSet {
public:
    explicit AnimationSet(std::shared_ptr<UIElement> element);

    // Turn to `value` degrees about (centerX, centerY) in the element's coordinates.
    AnimationSet& Rotate(float value, float centerX, float centerY, double durationMs, double delayMs);
    // Change the opacity to `value` (0..1).
    AnimationSet& Fade(float value, double durationMs, double delayMs);
    // Starts every animation of the set at once and returns.
    void Start();

private:
    struct Step {
        bool rotate;
        float value;
        float centerX;
        float centerY;
        double durationMs;
        double delayMs;
    };
    std::shared_ptr<UIElement> _element;
    std::vector<Step> _steps;
};

// Some element's animation is still moving (the renderer keeps drawing while true).
bool AnimationsRunning();

} // namespace vek::ui
