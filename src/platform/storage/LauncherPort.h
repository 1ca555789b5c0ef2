// What stands behind the Launcher: the desktop's way of opening a folder. Tests install a
// recording port; the default starts xdg-open.
#pragma once

#include <memory>
#include <string>

namespace vek::storage {

class ILauncherPort {
public:
    virtual ~ILauncherPort() = default;
    // Blocking but short (run on an executor): opens the folder at the absolute `path` in the
    // desktop's file manager and answers whether that was started.
    virtual bool LaunchFolder(const std::string& path) = 0;
};

// Starts `xdg-open PATH` (PATH one argument, no shell) and reaps it on a thread of its own.
class XdgOpenLauncherPort final : public ILauncherPort {
public:
    explicit XdgOpenLauncherPort(std::string program = "xdg-open") : _program(std::move(program)) {}
    bool LaunchFolder(const std::string& path) override;

private:
    std::string _program;
};

// Installs the port (null puts back the default). Thread-safe.
void SetLauncherPort(std::shared_ptr<ILauncherPort> port);
std::shared_ptr<ILauncherPort> GetLauncherPort();

} // namespace vek::storage
