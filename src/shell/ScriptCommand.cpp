/*
 * Turns one script line into a typed command or an error text. The line is split into words, the
 * first word picks a branch, and the branch checks its arguments before it builds the command;
 * `screenshot` takes the rest of the line instead, as a path may hold spaces. No state is kept
 * between calls. Element names and paths are passed on as written, for the caller to resolve.
 */
#include "shell/ScriptCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace vek::shell {

namespace {

// One hour: 60 * 60 * 1000. The usage text of `wait` spells the number out and has to change with
// it.
constexpr long long kLongestWaitMs = 3'600'000;

// Splits at white space, so repeated blanks, tabs and the carriage return of a CRLF script never
// reach a word, and no word is empty.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// The whole word must be a number: "12px" stops before the end and fails. from_chars also reads
// "inf" and "nan", which isfinite turns down; a leading '+' is not accepted.
bool ParseNumber(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// "1.5" fails because reading stops at the point, and a value too large for long long fails
// through `ec`.
bool ParseInteger(const std::string& text, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

// The text after the command word, with its own spaces kept (names and paths may hold spaces).
std::string Rest(const std::string& text, const std::string& word) {
    // The command word is the first text on the line, so the first match is the word itself even
    // if the path repeats it: "screenshot my screenshot.png" gives "my screenshot.png".
    auto start = text.find(word) + word.size();
    auto first = text.find_first_not_of(" \t", start);
    if (first == std::string::npos) {
        return {};
    }
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

// The `camera` branch matches these exactly, case included. The list is built on the first call
// and shared by later ones, so the reference stays valid between calls.
const std::vector<std::string>& CameraOperationNames() {
    static const std::vector<std::string> names{
        "Open",          "StartPreview", "StopPreview",    "SetPreviewRotation", "CapturePhoto",
        "PrepareRecord", "StartRecord",  "StopRecord",     "FinishRecord",       "Focus",
        "LockFocus",     "UnlockFocus",  "SetFocusPreset", "SetRegions",         "ClearRegions"};
    return names;
}

// The caller tells a skipped line from a malformed one by `error`, hence the clearing first: text
// left from an earlier line would make a blank line look malformed.
std::optional<ScriptCommand> ParseScriptLine(const std::string& text, std::string& error) {
    error.clear();
    auto words = Words(text);
    // '#' starts a comment only at the beginning of the first word; "quit # now" has two words too
    // many and is malformed.
    if (words.empty() || words[0][0] == '#') {
        return std::nullopt;
    }
    const std::string& verb = words[0];
    // `n` counts the arguments without the command word. Call it first in a condition: `||` then
    // stops before words[1] or words[2] is read on a short line. Some branches replace its usage
    // text with a fuller one.
    auto arity = [&](size_t n, const char* usage) {
        if (words.size() != n + 1) {
            error = std::string("usage: ") + usage;
            return false;
        }
        return true;
    };

    if (verb == "click") {
        if (!arity(1, "click NAME | click tag:TEXT")) {
            return std::nullopt;
        }
        const std::string& target = words[1];
        // rfind from position 0 tests the start only. "click tag:HDR" becomes Name "HDR" with
        // ByTag set, while "click HDR" means an element of that name.
        if (target.rfind("tag:", 0) == 0) {
            if (target.size() == 4) {
                error = "usage: click tag:TEXT (the Tag of a radio button, not empty)";
                return std::nullopt;
            }
            return command::Click{target.substr(4), true};
        }
        return command::Click{target, false};
    }
    if (verb == "tap") {
        command::Tap tap;
        if (!arity(2, "tap X Y") || !ParseNumber(words[1], tap.X) || !ParseNumber(words[2], tap.Y)) {
            error = "usage: tap X Y (numbers, in PreviewControl's coordinates)";
            return std::nullopt;
        }
        return tap;
    }
    if (verb == "slide") {
        command::Slide slide;
        if (!arity(2, "slide NAME VALUE") || !ParseNumber(words[2], slide.Value)) {
            error = "usage: slide NAME VALUE (a number)";
            return std::nullopt;
        }
        slide.Name = words[1];
        return slide;
    }
    if (verb == "key") {
        if (!arity(1, "key camera") || words[1] != "camera") {
            error = "usage: key camera";
            return std::nullopt;
        }
        return command::CameraKey{};
    }
    if (verb == "device-orientation") {
        long long value = -1;
        // The range is tested on the long long, before the cast to int could cut a large number
        // down to a valid one.
        if (!arity(1, "device-orientation N") || !ParseInteger(words[1], value) || value < 0 || value > 5) {
            error = "usage: device-orientation N (0 to 5)";
            return std::nullopt;
        }
        return command::DeviceOrientation{static_cast<int>(value)};
    }
    if (verb == "display-orientation") {
        static const std::pair<const char*, int> names[] = {
            {"Landscape", 1}, {"Portrait", 2}, {"LandscapeFlipped", 4}, {"PortraitFlipped", 8}};
        if (words.size() == 2) {
            for (const auto& [name, value] : names) {
                if (words[1] == name) {
                    return command::DisplayOrientation{name, value};
                }
            }
        }
        error = "usage: display-orientation Landscape|Portrait|LandscapeFlipped|PortraitFlipped";
        return std::nullopt;
    }
    if (verb == "sound") {
        if (words.size() != 2 || (words[1] != "muted" && words[1] != "low" && words[1] != "full")) {
            error = "usage: sound muted|low|full";
            return std::nullopt;
        }
        return command::Sound{words[1]};
    }
    if (verb == "suspend" || verb == "resume" || verb == "dump" || verb == "quit") {
        if (!arity(0, verb.c_str())) {
            return std::nullopt;
        }
        if (verb == "suspend") {
            return command::Suspend{};
        }
        if (verb == "resume") {
            return command::Resume{};
        }
        if (verb == "dump") {
            return command::Dump{};
        }
        return command::Quit{};
    }
    if (verb == "wait") {
        long long ms = -1;
        // An hour at most: virtual time moves one frame at a time, and a larger span would only
        // keep the run busy (or overflow the clock).
        if (!arity(1, "wait MS") || !ParseInteger(words[1], ms) || ms < 0 || ms > kLongestWaitMs) {
            error = "usage: wait MS (a whole number of milliseconds, 0 to 3600000)";
            return std::nullopt;
        }
        return command::Wait{ms};
    }
    if (verb == "screenshot") {
        std::string path = Rest(text, verb);
        if (path.empty()) {
            error = "usage: screenshot PATH";
            return std::nullopt;
        }
        return command::Screenshot{path};
    }
    if (verb == "camera") {
        constexpr const char* usage = "usage: camera rear|front|external fail-next|hold|release OPERATION, "
                                      "or camera rear|front|external raise-failed";
        // Enough words to read the name and the action; the exact count depends on the action and
        // is tested below: three for raise-failed, four with an operation.
        if (words.size() < 3) {
            error = usage;
            return std::nullopt;
        }
        command::Camera camera{words[1], words[2], {}};
        if (camera.Name != "rear" && camera.Name != "front" && camera.Name != "external") {
            error = "camera: no camera named \"" + camera.Name + "\" (rear, front or external)";
            return std::nullopt;
        }
        if (camera.Action == "raise-failed") {
            if (words.size() != 3) {
                error = usage;
                return std::nullopt;
            }
            return camera;
        }
        // ScriptRunner turns an action it does not name into raise-failed, so a new action has to
        // be added there too.
        if (camera.Action != "fail-next" && camera.Action != "hold" && camera.Action != "release") {
            error = "camera: no action \"" + camera.Action + "\" (fail-next, hold, release, raise-failed)";
            return std::nullopt;
        }
        if (words.size() != 4) {
            error = usage;
            return std::nullopt;
        }
        const auto& operations = CameraOperationNames();
        if (std::find(operations.begin(), operations.end(), words[3]) == operations.end()) {
            error = "camera: no camera operation \"" + words[3] + "\"";
            return std::nullopt;
        }
        camera.Operation = words[3];
        return camera;
    }
    error = "unknown command \"" + verb + "\"";
    return std::nullopt;
}

} // namespace vek::shell
