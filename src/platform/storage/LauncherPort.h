// What stands behind the Launcher: the desktop's way of opening a folder. Tests install a
// recording port; the default starts xdg-open.
#pragma once

#include <functional>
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

// Starts `xdg-open PATH` (PATH one argument, no shell) and reaps it on a thread of its own. When
// the program cannot start, or ends with a failure (no opener for folders on this desktop), the
// user is told through `report` (by default one "vek-camera: ..." line on standard error): the
// click has no other visible answer.
class XdgOpenLauncherPort final : public ILauncherPort {
public:
    using Reporter = std::function<void(const std::string& message)>;
    explicit XdgOpenLauncherPort(std::string program = "xdg-open", Reporter report = nullptr);
    bool LaunchFolder(const std::string& path) override;

private:
    std::string _program;
    Reporter _report;
};

// Installs the port (null puts back the default). Thread-safe.
void SetLauncherPort(std::shared_ptr<ILauncherPort> port);
std::shared_ptr<ILauncherPort> GetLauncherPort();

} // namespace vek::storage
