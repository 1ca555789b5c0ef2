// The application object: the base of the application's App. It receives launches, raises
// suspension and resumption, and loads component markup.
#pragma once

#include "platform/foundation/Event.h"
#include "platform/foundation/Uri.h"
#include "platform/ui/DependencyObject.h"
#include "platform/ui/LaunchActivatedEventArgs.h"
#include "platform/ui/SuspendingEventArgs.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace vek::ui {

enum class ComponentResourceLocation : int32_t { Application = 0, Nested = 1 };

class ApplicationInitializationCallbackParams {};

class Application : public DependencyObject {
public:
    // The object registers itself as the current application while it lives.
    Application();
    ~Application() override;

    // Runs the application. The callback creates the application object; it may return it
    // (`return std::make_shared<App>();`) or keep it alive otherwise: the platform holds the object
    // as Current from then on. Under an ApplicationHost (tests, the shell) Start returns once the
    // object exists and the host drives launches; without one it makes a host with the steady
    // clock, launches, and runs the dispatcher loop until Quit.
    template <class F> static void Start(F&& callback) {
        using Result = std::invoke_result_t<F&, const ApplicationInitializationCallbackParams&>;
        StartWith([cb = std::forward<F>(callback)](const ApplicationInitializationCallbackParams& p) mutable
                  -> std::shared_ptr<Application> {
            if constexpr (std::is_void_v<Result>) {
                cb(p);
                return nullptr;
            } else {
                return cb(p);
            }
        });
    }

    static std::shared_ptr<Application> Current();

    virtual void OnLaunched(const LaunchActivatedEventArgs&) {}

    foundation::Event<DependencyObject*, const SuspendingEventArgs&> Suspending;
    foundation::Event<DependencyObject*, const void*> Resuming;

    // The markup loader (see MarkupLoader.h for the markup): loads the file that `resource` names,
    // applies the root element's attributes to `component`, makes the root's single child its
    // Content, and calls the component's IComponentConnector::Connect for each connected element
    // in ascending id order. The raw-reference form works inside the component's constructor.
    static void LoadComponent(DependencyObject& component, const foundation::Uri& resource,
                              ComponentResourceLocation location = ComponentResourceLocation::Application);
    static void LoadComponent(const std::shared_ptr<DependencyObject>& component,
                              const foundation::Uri& resource,
                              ComponentResourceLocation location = ComponentResourceLocation::Application);

    std::string TypeName() const override { return "Application"; }

private:
    friend class ApplicationHost;
    static void StartWith(
        std::function<std::shared_ptr<Application>(const ApplicationInitializationCallbackParams&)> callback);
};

} // namespace vek::ui
