/*
 * Brings the application object to life and loads markup into components. The constructor notes
 * the object in `registered`, through which StartWith and Current can find an application that the
 * callback created but did not return. Once a host holds an application, Current answers with that
 * one. StartWith uses the current host if there is one, and otherwise makes its own and runs it
 * before returning.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/PlatformError.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/MarkupLoader.h"
#include "platform/ui/Package.h"

#include <fstream>
#include <sstream>

namespace vek::ui {

namespace {
Application* registered = nullptr; // the object made by the initialisation callback, while it lives
} // namespace

Application::Application() {
    registered = this;
}

Application::~Application() {
    // A newer object may have registered since, and the end of an older one must not erase it.
    if (registered == this) {
        registered = nullptr;
    }
}

std::shared_ptr<Application> Application::Current() {
    if (auto* host = ApplicationHost::Current(); host != nullptr && host->App()) {
        return host->App();
    }
    if (registered == nullptr) {
        return nullptr;
    }
    // Gives null while the object is still in its constructor, since no shared pointer owns it
    // yet.
    return std::static_pointer_cast<Application>(registered->weak_from_this().lock());
}

void Application::StartWith(
    std::function<std::shared_ptr<Application>(const ApplicationInitializationCallbackParams&)> callback) {
    ApplicationHost* host = ApplicationHost::Current();
    std::unique_ptr<ApplicationHost> ownHost;
    if (host == nullptr) {
        ownHost = std::make_unique<ApplicationHost>();
        host = ownHost.get();
    }
    // Tested before the callback runs, so a refused second start creates no second object.
    if (host->App()) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "the application has already been started");
    }
    std::shared_ptr<Application> app = callback(ApplicationInitializationCallbackParams{});
    // Helps only if the callback stored the object somewhere: one that was dropped has already
    // cleared `registered` in its destructor.
    if (!app && registered != nullptr) {
        app = std::static_pointer_cast<Application>(registered->weak_from_this().lock());
    }
    if (!app) {
        foundation::Throw(foundation::ErrorKind::InvalidState,
                          "the initialisation callback must create the application object with "
                          "std::make_shared and return it (or keep it alive)");
    }
    host->Adopt(std::move(app));
    // A host that already existed is launched by its owner, so StartWith returns right after the
    // adoption.
    if (ownHost) {
        ownHost->Launch(false, {});
        ownHost->Run();
    }
}

void Application::LoadComponent(DependencyObject& component, const foundation::Uri& resource,
                                ComponentResourceLocation) {
    std::filesystem::path path = Package::ResolvePath(resource);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        foundation::Throw(foundation::ErrorKind::NotFound,
                          "cannot open the markup " + resource.AbsoluteUri() + " (" + path.string() + ")");
    }
    std::ostringstream text;
    text << in.rdbuf();
    MarkupLoader::LoadInto(component, text.str(), resource);
}

void Application::LoadComponent(const std::shared_ptr<DependencyObject>& component,
                                const foundation::Uri& resource, ComponentResourceLocation location) {
    if (!component) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "LoadComponent needs a component");
    }
    LoadComponent(*component, resource, location);
}

} // namespace vek::ui
