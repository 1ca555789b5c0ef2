// The command line of vek-camera: how to run (window or headless script) and which simulated devices.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vek::shell {

// The program's name as its messages begin with it, and its version.
inline constexpr const char* kProgramName = "vek-camera";
inline constexpr const char* kVersion = VEK_VERSION;
// The application's id: the name of its desktop entry, metainfo and icon, and the window's class.
inline constexpr const char* kApplicationId = VEK_APPLICATION_ID;

enum class DeviceProfileName { Phone = 0, Desktop = 1 };
// Where recordings take their sound from: the system's microphone when there is one, else the
// simulated one when the cameras are simulated (Auto); no sound; or always the simulated tone.
enum class MicrophoneChoice { Auto = 0, None = 1, Simulated = 2 };

// Which cameras the run uses: the real ones when there are any, else the simulated pair (Auto);
// the real ones only (Real); the simulated ones named in `Cameras` (Simulated).
enum class CameraSelection { Auto = 0, Real = 1, Simulated = 2 };

struct ShellOptions {
    bool Headless = false;
    std::optional<std::string> ScriptPath; // "-" reads standard input
    DeviceProfileName Device = DeviceProfileName::Phone;
    CameraSelection CameraChoice = CameraSelection::Auto;
    // The simulated cameras (also Auto's fallback); empty: no camera at all.
    std::vector<std::string> Cameras{"rear", "front"};
    bool CameraAccessDenied = false;
    MicrophoneChoice Microphone = MicrophoneChoice::Auto;
    std::optional<std::string> ScreenshotOnExit;
    bool DumpOnExit = false; // prints the `dump` lines when the run ends
};

// What parsing the command line decided: run with the options, or end at once with `ExitCode`
// after printing `Message` (the help text goes to standard output, errors to standard error).
struct ParsedCommandLine {
    std::optional<ShellOptions> Options;
    int ExitCode = 0;
    std::string Message;
    bool MessageIsError = false;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The keys of the window, one line each, for --help and the README.
const char* KeyHelp();
// The commands of a headless script, in short.
const char* ScriptHelp();

} // namespace vek::shell
