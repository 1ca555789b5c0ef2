// One line of a headless script, parsed: the automation commands that tests and users write.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vek::shell {

namespace command {
struct Click {
    std::string Name; // element name, or the Tag text when ByTag
    bool ByTag = false;
};
struct Tap {
    double X = 0;
    double Y = 0;
};
struct Slide {
    std::string Name;
    double Value = 0;
};
struct CameraKey {};
struct DeviceOrientation {
    int Value = 0; // SimpleOrientation 0..5
};
struct DisplayOrientation {
    std::string Name; // Landscape, Portrait, LandscapeFlipped, PortraitFlipped
    int Value = 0;    // DisplayOrientations: 1, 2, 4, 8
};
struct Sound {
    std::string Level; // muted, low, full
};
struct Suspend {};
struct Resume {};
struct Wait {
    long long Milliseconds = 0;
};
struct Dump {};
struct Screenshot {
    std::string Path;
};
struct Quit {};
// camera NAME fail-next|hold|release OPERATION, camera NAME raise-failed
struct Camera {
    std::string Name;      // rear, front, external
    std::string Action;    // fail-next, hold, release, raise-failed
    std::string Operation; // a camera-port operation without "Async"; empty for raise-failed
};
} // namespace command

using ScriptCommand =
    std::variant<command::Click, command::Tap, command::Slide, command::CameraKey, command::DeviceOrientation,
                 command::DisplayOrientation, command::Sound, command::Suspend, command::Resume,
                 command::Wait, command::Dump, command::Screenshot, command::Quit, command::Camera>;

// The camera-port operations a script may fail or hold, as `camera NAME ... OPERATION` names them.
const std::vector<std::string>& CameraOperationNames();

// Parses one line; std::nullopt with an empty error for blank lines and # comments.
// Throws nothing: a malformed line yields `error`.
std::optional<ScriptCommand> ParseScriptLine(const std::string& text, std::string& error);

} // namespace vek::shell
