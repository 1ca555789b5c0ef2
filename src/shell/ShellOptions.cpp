/*
 * Turns the argument list into a ParsedCommandLine and holds the help texts for the window's keys
 * and the script commands. ParseCommandLine lets CLI11 fill plain local variables, turns them into
 * the enums and optionals of ShellOptions, then checks the combinations CLI11 was not told about.
 * The camera list takes its own path: SplitCameras cuts it at the commas and CameraListProblem
 * gives the reason when it must be refused. Nothing here prints or exits; message, error flag and
 * exit code go back to the caller.
 */
#include "shell/ShellOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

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

// Words of the camera list that stand for a whole choice rather than one camera: each must stand
// alone.
constexpr const char* kCameraKeywords[] = {"none", "auto", "real"};
// The simulated cameras by name.
constexpr const char* kCameraNames[] = {"rear", "front", "external"};

// N comes from the array itself, so a word added to either table is found without a count to
// update. The match is exact and case-sensitive: "Rear" is not "rear".
template <size_t N> bool IsOneOf(const std::string& word, const char* const (&words)[N]) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The names of a comma-separated list, empty ones included ("rear," has two: "rear" and "").
std::vector<std::string> SplitCameras(const std::string& list) {
    std::vector<std::string> names;
    size_t begin = 0;
    while (true) {
        size_t comma = list.find(',', begin);
        names.push_back(list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos) {
            return names;
        }
        // For "rear," the second round begins at 5, the length of the list. Both find and substr
        // accept that position, and the round adds the empty name that CameraListProblem then
        // reports.
        begin = comma + 1;
    }
}

// Why `names` is no valid camera list, or nothing when it is.
std::optional<std::string> CameraListProblem(const std::vector<std::string>& names) {
    const std::string choices =
        "give auto, real, or rear, front, external (comma-separated, each once), or none";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty()) {
            return "--cameras: an empty camera name; " + choices;
        }
        // Keywords come before the check for known names, because "auto" is not in kCameraNames
        // and would be called unknown. "auto" alone passes; "rear,auto" is refused at its second
        // name.
        if (IsOneOf(name, kCameraKeywords)) {
            if (names.size() != 1) {
                return "--cameras: \"" + name + "\" stands alone, not in a list; " + choices;
            }
            continue;
        }
        if (!IsOneOf(name, kCameraNames)) {
            return "--cameras: unknown camera \"" + name + "\"; " + choices;
        }
        // Looks for the name among those before it only. In "front,front" the first has nothing
        // before it, and the second finds the first at index 0, so the list is refused.
        if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), name) !=
            names.begin() + static_cast<std::ptrdiff_t>(i)) {
            return "--cameras: the camera \"" + name + "\" is named twice; " + choices;
        }
    }
    return std::nullopt;
}

} // namespace

// Options is set on the last step only, so a caller can take an empty Options as "print Message
// and end with ExitCode".
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CLI::App app{"VEK Camera: a camera application for real or simulated cameras.", kProgramName};
    app.footer(std::string(KeyHelp()) + "\n" + ScriptHelp());
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string(kProgramName) + " " + kVersion,
                         "Print the version and exit");

    ShellOptions options;
    // These strings hold what CLI11 read until the parse is over. Their starting values are the
    // defaults, and an empty script, access or screenshot means the option was not given.
    std::string script;
    std::string device = "phone";
    std::string cameras = "auto";
    std::string access;
    std::string microphone = "auto";
    std::string screenshot;

    app.add_flag("--headless", options.Headless, "Run without a window (with --script)");
    app.add_option("--script", script, "Run the commands of FILE (- for standard input)")->type_name("FILE");
    app.add_option("--device", device, "Simulated device profile")
        ->check(CLI::IsMember({"phone", "desktop"}))
        ->type_name("phone|desktop");
    app.add_option("--cameras", cameras,
                   "auto (default: the real cameras if there are any, else simulated rear,front), real "
                   "(real cameras only), or simulated cameras in order: rear, front, external, or none")
        ->type_name("auto|real|LIST");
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
    // CLI11's parse for a vector takes the arguments in reverse order, last one first. Reversing
    // puts the program name at the back, where pop_back drops it; the check for empty keeps
    // pop_back off an empty vector.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) {
        reversed.pop_back(); // the program name
    }
    // CLI11 reports --help and --version by throwing types derived from ParseError, so their
    // handlers must stand before the general one or both would end as errors with code 2.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // ExitCode stays 0 and MessageIsError false here, so help counts as a success and not as
        // an error.
        result.Message = app.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.Message = std::string(kProgramName) + " " + kVersion + "\n";
        return result;
    } catch (const CLI::ParseError& error) {
        result.ExitCode = 2;
        result.MessageIsError = true;
        result.Message = std::string(kProgramName) + ": " + error.what() + "\nRun " + kProgramName +
                         " --help for the options.\n";
        return result;
    }

    // For mistakes found after CLI11 has accepted the line. It gives the same code 2 as a parse
    // error and returns the result with Options still empty.
    auto fail = [&](const std::string& message) {
        result.ExitCode = 2;
        result.MessageIsError = true;
        result.Message = std::string(kProgramName) + ": " + message + "\n";
        return result;
    };

    options.Device = device == "desktop" ? DeviceProfileName::Desktop : DeviceProfileName::Phone;
    options.CameraAccessDenied = access == "denied";
    options.Microphone = microphone == "none"  ? MicrophoneChoice::None
                         : microphone == "sim" ? MicrophoneChoice::Simulated
                                               : MicrophoneChoice::Auto;
    // `--script ""` counts as no script at all, so with --headless it meets the refusal further
    // down.
    if (!script.empty()) {
        options.ScriptPath = script;
    }
    if (!screenshot.empty()) {
        options.ScreenshotOnExit = screenshot;
    }
    auto cameraNames = SplitCameras(cameras);
    if (auto problem = CameraListProblem(cameraNames)) {
        return fail(*problem);
    }
    if (cameras == "auto") {
        options.CameraChoice = CameraSelection::Auto; // the simulated pair stays the fallback
    } else if (cameras == "real") {
        options.CameraChoice = CameraSelection::Real;
        // The default rear and front must go: the session takes a filled list as a reason to use
        // the simulated microphone.
        options.Cameras.clear();
    } else {
        options.CameraChoice = CameraSelection::Simulated;
        // "none" passed the check as a keyword and must become an empty list here, or it would be
        // handed on as the name of a camera.
        options.Cameras = cameras == "none" ? std::vector<std::string>{} : cameraNames;
    }
    // These two checks make Headless and ScriptPath go together. ShellMain relies on it when it
    // dereferences ScriptPath for a headless run without testing it.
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
