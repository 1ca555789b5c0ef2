// The process entry of VEK Camera: reads the command line and hands over to the shell, which
// starts the application under its host.
#include "shell/ShellMain.h"

#if VEK_APP_LINKED
#include "app/App.h"
#else
#include "platform/ui/Application.h"
#endif

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return vek::shell::ShellMain(args, [&args] {
#if VEK_APP_LINKED
        VEK::Program::Main(args);
#else
        // A build without the application shows an empty window.
        vek::ui::Application::Start([](const vek::ui::ApplicationInitializationCallbackParams&) {
            return std::make_shared<vek::ui::Application>();
        });
#endif
    });
}
