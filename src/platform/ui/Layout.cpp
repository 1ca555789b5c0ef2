#include "platform/ui/Layout.h"

#include "platform/ui/Window.h"

#include <atomic>

namespace vek::ui {

namespace {
std::atomic<bool> dirty{true};
bool running = false; // UI thread only
} // namespace

void UpdateLayout(UIElement& root, foundation::Size available) {
    bool wasRunning = running;
    running = true;
    try {
        root.Measure(available);
        root.Arrange(foundation::Rect(0, 0, available.Width, available.Height));
    } catch (...) {
        running = wasRunning;
        throw;
    }
    running = wasRunning;
}

namespace detail {
void MarkLayoutDirty() noexcept {
    if (!running) {
        dirty.store(true, std::memory_order_relaxed);
    }
}

bool LayoutDirty() noexcept {
    return dirty.load(std::memory_order_relaxed);
}

void EnsureWindowLayout() {
    if (running || !dirty.load(std::memory_order_relaxed)) {
        return;
    }
    if (auto window = Window::Current()) {
        window->UpdateLayout();
    }
}
} // namespace detail

void Window::UpdateLayout() {
    if (!detail::LayoutDirty()) {
        return;
    }
    dirty.store(false, std::memory_order_relaxed);
    if (_content) {
        ui::UpdateLayout(*_content, _size);
    }
}

} // namespace vek::ui
