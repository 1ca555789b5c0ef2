// The application's SDL window: draws the page, turns mouse and keyboard into the platform's
// input, suspends when minimised, and keeps the screensaver off while a display request is active.
#pragma once

#include "shell/ElementRenderer.h"
#include "shell/FontSet.h"
#include "shell/PreviewWake.h"
#include "shell/SdlHandles.h"
#include "shell/ShellSession.h"

#include <memory>

namespace vek::shell {

class AppWindow {
public:
    // Opens the window at the session's window size (made smaller to fit the display).
    // Throws PlatformError(General) when SDL cannot make the window.
    AppWindow(ShellSession& session, FontSet& fonts);

    // The event loop, until Q, Escape or the window is closed.
    void Run();
    // Draws the page now and saves it as PNG.
    void SaveScreenshot(const std::string& path);

private:
    void HandleEvent(const SDL_Event& event);
    void HandleEventGuarded(const SDL_Event& event);
    void HandleKey(SDL_Keycode key);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void Report(const std::optional<std::string>& error);
    void SetWindowIcon();
    // Draws in the page's units whatever the window's pixel density (high-DPI displays).
    void FollowPixelDensity();
    void DrawIfChanged();
    // The preview source of the page's visible capture element, or null.
    std::shared_ptr<ui::IPreviewSource> ShownPreview() const;
    foundation::Point PointerPosition(int x, int y) const;

    ShellSession& _session;
    WindowHandle _window;
    RendererHandle _renderer;
    std::unique_ptr<ElementRenderer> _painter;
    int _pageWidth = 0;
    int _pageHeight = 0;
    uint64_t _lastSignature = 0;
    bool _drawn = false;
    bool _shown = false;
    bool _codecsRequested = false;
    bool _quit = false;
    bool _suspendedByMinimise = false;
    std::shared_ptr<ui::UIElement> _pressed;
    std::shared_ptr<ui::UIElement> _dragging;
    Uint32 _wakeEvent = 0;
    std::unique_ptr<PreviewWake> _previewWake;
};

} // namespace vek::shell
