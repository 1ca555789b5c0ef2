// The application's window: holds the root element, knows its size and runs layout.
#pragma once

#include "platform/foundation/Event.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/UIElement.h"

#include <memory>

namespace vek::ui {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window of the running host (made on first use when no host made one).
    static std::shared_ptr<Window> Current();

    std::shared_ptr<UIElement> Content() const { return _content; }
    void Content(std::shared_ptr<UIElement> content);

    // Shows the window; the count lets tests see how often it happened.
    void Activate() { ++_activations; }
    int ActivationCount() const { return _activations; }

    // (0, 0, width, height) in device-independent units.
    foundation::Rect Bounds() const { return foundation::Rect(0, 0, _size.Width, _size.Height); }
    // The host resizes the window; layout runs at once.
    void SetSize(foundation::Size size);
    foundation::Event<Window*, foundation::Size> SizeChanged;

    // Runs layout of the content over the bounds when something changed since the last run.
    void UpdateLayout();

private:
    friend class ApplicationHost;
    static void SetCurrent(std::shared_ptr<Window> window);

    std::shared_ptr<UIElement> _content;
    foundation::Size _size{360, 640};
    int _activations = 0;
};

} // namespace vek::ui
