#include "shell/ShellOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <sstream>

namespace vek::shell {

const char* KeyHelp() {
    return "Keys in the window:\n"
           "  Space, Enter   shutter (photo, or start/stop a video)\n"
           "  C              hardware camera key (phone profile)\n"
           "  1 2 3 4        device orientation: not rotated, 90, 180, 270 degrees\n"
           "  F, B           device face up, face down\n"
           "  M              mute / unmute the sound\n"
           "  S, R           suspend, resume the application\n"
           "  Q, Escape      quit\n"
           "Mouse: click buttons, click the preview to focus there, drag the zoom slider.\n"
           "Minimising the window suspends the application; restoring it resumes it.\n";
}

const char* ScriptHelp() {
    return "Script commands (--headless --script FILE, one per line, # comments):\n"
           "  click NAME | click tag:TEXT   tap X Y   slide NAME VALUE   key camera\n"
           "  device-orientation 0-5   display-orientation "
           "Landscape|Portrait|LandscapeFlipped|PortraitFlipped\n"
           "  sound muted|low|full   suspend   resume   wait MS   dump   screenshot PATH   quit\n";
}

namespace {

std::vector<std::string> SplitCameras(const std::string& list) {
    std::vector<std::string> names;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        names.push_back(name);
    }
    return names;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CLI::App app{"VEK Camera: a camera application with simulated devices."};
    app.footer(std::string(KeyHelp()) + "\n" + ScriptHelp());
    app.set_help_flag("-h,--help", "Print this help and exit");

    ShellOptions options;
    std::string script;
    std::string device = "phone";
    std::string cameras = "rear,front";
    std::string access;
    std::string microphone = "auto";
    std::string screenshot;

    app.add_flag("--headless", options.Headless, "Run without a window (with --script)");
    app.add_option("--script", script, "Run the commands of FILE (- for standard input)")->type_name("FILE");
    app.add_option("--device", device, "Simulated device profile")
        ->check(CLI::IsMember({"phone", "desktop"}))
        ->type_name("phone|desktop");
    app.add_option("--cameras", cameras, "Simulated cameras in order: rear, front, external, or none")
        ->type_name("LIST");
    app.add_option("--camera-access", access, "Refuse camera access")
        ->check(CLI::IsMember({"denied"}))
        ->type_name("denied");
    app.add_option("--microphone", microphone,
                   "Sound of videos: the system's microphone (else the simulated tone with simulated "
                   "cameras), none, or the simulated tone")
        ->check(CLI::IsMember({"auto", "none", "sim"}))
        ->type_name("auto|none|sim");
    app.add_option("--screenshot-on-exit", screenshot, "Save the rendered page as PNG at exit")
        ->type_name("PATH");
    app.add_flag("--dump-on-exit", options.DumpOnExit, "Print the state dump (as the script's dump) at exit");

    ParsedCommandLine result;
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) {
        reversed.pop_back(); // the program name
    }
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.Message = app.help();
        return result;
    } catch (const CLI::ParseError& error) {
        result.ExitCode = 2;
        result.MessageIsError = true;
        result.Message = std::string(error.what()) + "\nRun with --help for the options.\n";
        return result;
    }

    auto fail = [&](const std::string& message) {
        result.ExitCode = 2;
        result.MessageIsError = true;
        result.Message = message + "\n";
        return result;
    };

    options.Device = device == "desktop" ? DeviceProfileName::Desktop : DeviceProfileName::Phone;
    options.CameraAccessDenied = access == "denied";
    options.Microphone = microphone == "none"  ? MicrophoneChoice::None
                         : microphone == "sim" ? MicrophoneChoice::Simulated
                                               : MicrophoneChoice::Auto;
    if (!script.empty()) {
        options.ScriptPath = script;
    }
    if (!screenshot.empty()) {
        options.ScreenshotOnExit = screenshot;
    }
    if (cameras == "none") {
        options.Cameras.clear();
    } else {
        options.Cameras = SplitCameras(cameras);
        if (options.Cameras.empty()) {
            return fail("--cameras: give rear, front, external (comma-separated) or none");
        }
        for (const auto& name : options.Cameras) {
            if (name != "rear" && name != "front" && name != "external") {
                return fail("--cameras: unknown camera \"" + name + "\" (rear, front, external or none)");
            }
        }
    }
    if (options.Headless && !options.ScriptPath) {
        return fail("--headless needs --script FILE (- for standard input)");
    }
    if (options.ScriptPath && !options.Headless) {
        return fail("--script runs only with --headless");
    }
    result.Options = options;
    return result;
}

} // namespace vek::shell
