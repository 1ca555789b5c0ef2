#include "shell/AppWindow.h"

#include "platform/foundation/UnhandledError.h"

#include "platform/foundation/PlatformError.h"
#if VEK_MEDIA_LINKED
#include "platform/media/CodecLibrary.h"
#endif
#include "platform/ui/AnimationSet.h"
#include "platform/ui/ButtonBase.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextBlock.h"
#include "platform/ui/VisualTreeHelper.h"
#include "platform/ui/Window.h"
#include "shell/ElementSearch.h"
#include "shell/FirstFrameReport.h"
#include "shell/OffscreenTarget.h"
#include "shell/PackageFiles.h"
#include "shell/ShellMain.h"
#include "shell/StateDump.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <iostream>
#include <sstream>

namespace vek::shell {

namespace {

// The innermost element of `kind` at or above `element`.
template <class T>
std::shared_ptr<ui::UIElement> SelfOrAncestor(const std::shared_ptr<ui::UIElement>& element) {
    for (ui::UIElement* e = element.get(); e != nullptr; e = e->VisualParent()) {
        if (dynamic_cast<T*>(e) != nullptr) {
            return std::static_pointer_cast<ui::UIElement>(e->shared_from_this());
        }
    }
    return nullptr;
}

template <class T>
std::shared_ptr<ui::UIElement> TopmostAt(foundation::Point point,
                                         const std::shared_ptr<ui::UIElement>& root) {
    if (!root) {
        return nullptr;
    }
    for (const auto& hit : ui::VisualTreeHelper::FindElementsInHostCoordinates(point, root)) {
        if (auto found = SelfOrAncestor<T>(hit)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

AppWindow::AppWindow(ShellSession& session, FontSet& fonts) : _session(session) {
    foundation::Size size = session.WindowSize();
    int width = static_cast<int>(size.Width);
    int height = static_cast<int>(size.Height);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Keep the page's shape, smaller if the screen is.
        double scale = std::min({1.0, double(usable.w) / width, double(usable.h) / height});
        width = static_cast<int>(width * scale);
        height = static_cast<int>(height * scale);
    }
    // The title says "starting" until the page's first picture is on the screen.
    // High-DPI: the page keeps its units (window coordinates); the drawing follows the pixels.
    _window.reset(SDL_CreateWindow("VEK Camera (starting)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!_window) {
        foundation::Throw(foundation::ErrorKind::General, "cannot open the window: " + SdlError());
    }
    SetWindowIcon();
    // The software renderer draws into the window's shared-memory framebuffer: it starts without
    // loading an OpenGL stack (on a machine without a GPU that is a JIT compiler and some 80 MB),
    // and one preview frame costs it a few milliseconds (bench_shell). SDL_RENDER_DRIVER still
    // picks another renderer for whoever asks.
    const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
    if (asked == nullptr || *asked == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _renderer.reset(SDL_CreateRenderer(_window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!_renderer) {
        _renderer.reset(
            SDL_CreateRenderer(_window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    }
    if (!_renderer) {
        _renderer.reset(SDL_CreateRenderer(_window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!_renderer) {
        foundation::Throw(foundation::ErrorKind::General,
                          "cannot make a renderer for the window: " + SdlError());
    }
    _painter = std::make_unique<ElementRenderer>(_renderer.get(), fonts, PackageFile);
    SDL_GetWindowSize(_window.get(), &width, &height);
    _session.SetWindowSize(foundation::Size(width, height));

    // Work posted from other threads (camera, pool, sensors) and a new preview frame wake the
    // event loop.
    _wakeEvent = SDL_RegisterEvents(1);
    Uint32 wakeEvent = _wakeEvent;
    auto wake = [wakeEvent] {
        SDL_Event event{};
        event.type = wakeEvent;
        SDL_PushEvent(&event);
    };
    _session.Dispatcher().SetWakeup(wake);
    _previewWake = std::make_unique<PreviewWake>(wake);
    _session.SetDisplayRequestHook([](bool active) {
        if (active) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    });
    // Until the application asks otherwise, the screensaver may run.
    SDL_EnableScreenSaver();
}

void AppWindow::SetWindowIcon() {
    std::filesystem::path icon = PackageFile(std::string("ms-appx:///Assets/") + kApplicationId + ".png");
    SurfaceHandle picture(IMG_Load(icon.c_str()));
    if (!picture) {
        std::cerr << kProgramName << ": cannot load the window icon " << icon.string() << " (" << SdlError()
                  << ")\n";
        return;
    }
    SDL_SetWindowIcon(_window.get(), picture.get());
}

void AppWindow::Report(const std::optional<std::string>& error) {
    if (error) {
        std::cerr << kProgramName << ": " << *error << std::endl;
    }
}

foundation::Point AppWindow::PointerPosition(int x, int y) const {
    // SDL reports the mouse in window coordinates, which are the page's units at any pixel density.
    return foundation::Point(x, y);
}

void AppWindow::FollowPixelDensity() {
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(_window.get(), &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(_renderer.get(), &pixelWidth, &pixelHeight);
    if (windowWidth > 0 && windowHeight > 0) {
        float scaleX = static_cast<float>(pixelWidth) / static_cast<float>(windowWidth);
        float scaleY = static_cast<float>(pixelHeight) / static_cast<float>(windowHeight);
        SDL_RenderSetScale(_renderer.get(), scaleX, scaleY);
        // Text is rasterised at the display's pixels rather than stretched from the page's units.
        _painter->PixelDensity(std::min(scaleX, scaleY));
    }
    _pageWidth = windowWidth;
    _pageHeight = windowHeight;
}

std::shared_ptr<ui::IPreviewSource> AppWindow::ShownPreview() const {
    auto capture = FindFirst(_session.Root(), [](const ui::UIElement& e) {
        auto* c = dynamic_cast<const ui::CaptureElement*>(&e);
        return c != nullptr && c->Source() != nullptr;
    });
    if (!capture || !capture->IsVisibleInTree()) {
        return nullptr;
    }
    return static_cast<const ui::CaptureElement&>(*capture).Source();
}

void AppWindow::DrawIfChanged() {
    _session.Host().Window()->UpdateLayout();
    FollowPixelDensity();
    int width = _pageWidth;
    int height = _pageHeight;
    _painter->StateLine(_session.StateLine());
    auto root = _session.Root();
    uint64_t signature = _painter->Signature(root, width, height);
    if (_drawn && signature == _lastSignature) {
        return;
    }
    _painter->Render(root, width, height);
    SDL_RenderPresent(_renderer.get());
    if (_painter->PreviewUploads() > 0) {
        ReportFirstPreviewFrame();
#if VEK_MEDIA_LINKED
        // The picture is up: now the codec library can load, before the first recording needs it.
        if (!_codecsRequested) {
            _codecsRequested = true;
            media::LoadCodecsInBackground();
        }
#endif
    }
    _lastSignature = signature;
    if (!_drawn && !_shown) {
        _shown = true;
        SDL_SetWindowTitle(_window.get(), "VEK Camera");
    }
    _drawn = true;
}

void AppWindow::SaveScreenshot(const std::string& path) {
    _session.Host().Window()->UpdateLayout();
    FollowPixelDensity();
    _painter->StateLine(_session.StateLine());
    _painter->Render(_session.Root(), _pageWidth, _pageHeight);
    SaveRendererPng(_renderer.get(), path);
    SDL_RenderPresent(_renderer.get());
}

void AppWindow::HandleKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (!_session.Suspended()) { // a suspended application takes no input
            Report(_session.Click("TakeButton", false));
        }
        break;
    case SDLK_c:
        if (!_session.Suspended()) {
            Report(_session.PressCameraKey());
        }
        break;
    case SDLK_1:
    case SDLK_2:
    case SDLK_3:
    case SDLK_4:
        Report(_session.SetDeviceOrientation(static_cast<int>(key - SDLK_1)));
        break;
    case SDLK_f:
        Report(_session.SetDeviceOrientation(4));
        break;
    case SDLK_b:
        Report(_session.SetDeviceOrientation(5));
        break;
    case SDLK_m:
        Report(_session.ToggleMute());
        break;
    case SDLK_s:
        Report(_session.Suspend());
        break;
    case SDLK_r:
        Report(_session.Resume());
        break;
    case SDLK_q:
    case SDLK_ESCAPE:
        _quit = true;
        break;
    default:
        break;
    }
}

void AppWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        _session.SetWindowSize(foundation::Size(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // As a phone app leaving the screen: the camera is released while nobody sees it.
        if (!_session.Suspended()) {
            _suspendedByMinimise = true;
            Report(_session.Suspend());
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (_suspendedByMinimise) {
            _suspendedByMinimise = false;
            Report(_session.Resume());
        }
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        _drawn = false;
        break;
    default:
        break;
    }
}

void AppWindow::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        _quit = true;
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) {
            HandleKey(event.key.keysym.sym);
        }
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A suspended application takes no input: presses, drags and taps are ignored.
        if (event.button.button == SDL_BUTTON_LEFT && !_session.Suspended()) {
            foundation::Point point = PointerPosition(event.button.x, event.button.y);
            auto root = _session.Root();
            _dragging = TopmostAt<ui::Slider>(point, root);
            if (_dragging) {
                auto slider = std::static_pointer_cast<ui::Slider>(_dragging);
                if (slider->IsEnabledInTree()) {
                    slider->SetValueFromPosition(point);
                } else {
                    _dragging.reset();
                }
            } else {
                _pressed = TopmostAt<ui::ButtonBase>(point, root);
                _painter->Pressed(_pressed.get());
            }
        }
        break;
    case SDL_MOUSEMOTION:
        if (_dragging && (event.motion.state & SDL_BUTTON_LMASK) != 0 && !_session.Suspended()) {
            std::static_pointer_cast<ui::Slider>(_dragging)->SetValueFromPosition(
                PointerPosition(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && !_session.Suspended()) {
            foundation::Point point = PointerPosition(event.button.x, event.button.y);
            if (_dragging) {
                _dragging.reset();
                break;
            }
            auto pressed = std::move(_pressed);
            _painter->Pressed(nullptr);
            // A press that slid off its button is no click.
            if (pressed && TopmostAt<ui::ButtonBase>(point, _session.Root()) != pressed) {
                break;
            }
            // Buttons click (only when visible and enabled), the preview gets Tapped.
            _session.Host().Tap(point);
        }
        break;
    default:
        break;
    }
}

void AppWindow::HandleEventGuarded(const SDL_Event& event) {
    // A handler's error reaches no caller from the input loop: it is reported and the window goes on.
    try {
        HandleEvent(event);
    } catch (...) {
        foundation::ReportUnhandledError(std::current_exception());
    }
}

void AppWindow::Run() {
    while (!_quit) {
        // Taken before the newest frame is read: one that comes after it wakes the loop again.
        _previewWake->Take();
        _session.Dispatcher().RunPending();
        auto preview = ShownPreview();
        _previewWake->Follow(preview);
        DrawIfChanged();

        // Sleep until an event, due work, a new preview frame, or the next picture of an animation
        // (or of a preview that does not tell of its frames).
        int timeoutMs = 250;
        if ((preview && !_previewWake->Told()) || ui::AnimationsRunning()) {
            timeoutMs = 15;
        }
        if (auto due = _session.Dispatcher().NextTimerDue()) {
            double untilDue = foundation::ToMilliseconds(*due - _session.Dispatcher().Now());
            timeoutMs = std::clamp(static_cast<int>(untilDue), 0, timeoutMs);
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
            HandleEventGuarded(event);
            while (!_quit && SDL_PollEvent(&event) != 0) {
                HandleEventGuarded(event);
            }
        }
        if (_session.Dispatcher().QuitRequested()) {
            _quit = true;
        }
    }
    _previewWake->Stop();
    _session.Dispatcher().SetWakeup(nullptr);
}

namespace {

// What the desktop knows the window by: its class (the desktop entry's StartupWMClass and the
// Wayland app id), and the names the screensaver inhibition shows.
void DeclareIdentity() {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kApplicationId, 1);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, 1);
    SDL_SetHint(SDL_HINT_APP_NAME, "VEK Camera");
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Showing the camera preview");
}

std::string EnvironmentValue(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int RunWindowed(const ShellOptions& options, const ApplicationStart& start) {
    DeclareIdentity();
    // The search for real cameras (GStreamer's device monitor) runs while SDL opens the display.
    // Its lines wait until the session starts, where they came before; when no window can be
    // opened they are dropped, as the search came after the display then. Leaving by any path
    // waits for it (the future's end).
    std::ostringstream probeLines;
    std::future<ShellOptions> probe = std::async(
        std::launch::async, [&options, &probeLines] { return ResolveCameraChoice(options, probeLines); });
    std::unique_ptr<SdlLibrary> sdl;
    std::string problem;
    bool fellBack = false;
    try {
        sdl = std::make_unique<SdlLibrary>(true);
        // Without a display SDL falls back to drivers that show nothing; only a request for one
        // of them by name (SDL_VIDEODRIVER) makes it a choice.
        std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
            (asked == nullptr || driver != asked)) {
            problem = "SDL found only its \"" + driver + "\" video driver";
            fellBack = true;
            sdl.reset();
        }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!sdl) {
        // A display that is named but does not answer is another fault than none at all.
        std::string named;
        for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
            if (!EnvironmentValue(variable).empty()) {
                named +=
                    (named.empty() ? "" : ", ") + std::string(variable) + "=" + EnvironmentValue(variable);
            }
        }
        if (!named.empty()) {
            std::cerr << kProgramName << ": could not connect to the display " << named
                      << (fellBack ? std::string() : " (" + problem + ")") << ".\n"
                      << "Check that the display server runs and that this user may use it, or run it "
                         "without a window:\n";
        } else {
            std::cerr << kProgramName << ": no display found (" << problem << ").\n"
                      << "Start it from a desktop session (DISPLAY or WAYLAND_DISPLAY set), or run it "
                         "without a window:\n";
        }
        std::cerr << "  vek-camera --headless --script FILE   (FILE lists commands; - reads them from "
                     "standard input)\n"
                  << "See vek-camera --help.\n";
        return 3;
    }
    FontSet fonts(VEK_FONT_PATH);
    probe.wait();
    std::cerr << probeLines.str() << std::flush;
    ShellSession session(probe.get(), SessionTime::RealTime);
    ui::TextBlock::SetTextMeasurer(
        [&fonts](const std::string& text, double size) { return fonts.Measure(text, size); });
    AppWindow window(session, fonts);
    session.Start(start);
    window.Run();
    session.Settle();
    if (options.DumpOnExit) {
        WriteDump(std::cout, session.Root(), session.Page());
    }
    int status = 0;
    if (options.ScreenshotOnExit) {
        try {
            window.SaveScreenshot(*options.ScreenshotOnExit);
        } catch (const std::exception& e) {
            std::cerr << kProgramName << ": " << e.what() << std::endl;
            status = 1;
        }
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << kProgramName << ": cannot write the dump to standard output" << std::endl;
        status = 1;
    }
    session.SuspendForExit(std::chrono::seconds(5));
    return status;
}

} // namespace vek::shell
