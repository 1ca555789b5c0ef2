/*
 * Keeps one current window per process behind a mutex, made on demand, and marks layout out of
 * date when content or size changes.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Layout.h"

#include <mutex>

namespace vek::ui {

namespace {
std::mutex currentMutex;
std::shared_ptr<Window>& CurrentSlot() {
    static std::shared_ptr<Window> current;
    return current;
}
} // namespace

std::shared_ptr<Window> Window::Current() {
    std::lock_guard lock(currentMutex);
    auto& current = CurrentSlot();
    // Also true after SetCurrent was given null, so the next caller gets a fresh window.
    if (!current) {
        current = std::make_shared<Window>();
    }
    return current;
}

void Window::SetCurrent(std::shared_ptr<Window> window) {
    std::lock_guard lock(currentMutex);
    CurrentSlot() = std::move(window);
}

void Window::Content(std::shared_ptr<UIElement> content) {
    _content = std::move(content);
    detail::MarkLayoutDirty();
}

void Window::SetSize(foundation::Size size) {
    bool changed = !(size == _size);
    _size = size;
    detail::MarkLayoutDirty();
    // Layout runs before the event, so SizeChanged handlers see the new arrangement.
    UpdateLayout();
    if (changed) {
        SizeChanged.Raise(this, size);
    }
}

} // namespace vek::ui
