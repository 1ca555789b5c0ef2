/*
 * Reads a script line by line, has each line parsed and applies the command to the session,
 * settling it after every command before the next line is read. A line that does not parse ends
 * the run with status 1, while a refusal or an exception from a command is reported and the run
 * goes on. Failed screenshots are remembered and, with the state of the output stream, decide the
 * status at the end.
 */
#include "shell/ScriptRunner.h"

#include "platform/foundation/UnhandledError.h"
#include "shell/ScriptCommand.h"
#include "shell/StateDump.h"

#include <type_traits>

namespace vek::shell {

namespace {
// A message echoes what the script said; a huge line is cut, at a whole UTF-8 character.
std::string Clip(const std::string& text) {
    constexpr size_t Longest = 300;
    if (text.size() <= Longest) {
        return text;
    }
    size_t cut = Longest;
    // text[cut] is the first byte dropped. If it is a continuation byte (10xxxxxx), the cut would
    // split a character: one at bytes 299 and 300 moves the cut back to 299 and is left out whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}
} // namespace

// The session and the streams are held by reference and must outlive the runner; `screenshot` may
// be empty, which Run tests before calling it.
ScriptRunner::ScriptRunner(ShellSession& session, std::ostream& out, std::ostream& err,
                           Screenshooter screenshot)
    : _session(session), _out(out), _err(err), _screenshot(std::move(screenshot)) {}

int ScriptRunner::Run(std::istream& script) {
    std::string text;
    int number = 0;
    bool writeFailed = false;
    while (std::getline(script, text)) {
        // Blank and comment lines count too, so the number matches the script file.
        ++number;
        std::string error;
        auto parsed = ParseScriptLine(text, error);
        if (!error.empty()) {
            _err << kProgramName << ": script line " << number << ": " << Clip(error) << '\n';
            _session.Settle();
            return 1;
        }
        if (!parsed) {
            continue;
        }
        bool quit = false;
        std::optional<std::string> refused;
        try {
            refused = std::visit(
                [&](auto& c) -> std::optional<std::string> {
                    using C = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<C, command::Click>) {
                        return _session.Click(c.Name, c.ByTag);
                    } else if constexpr (std::is_same_v<C, command::Tap>) {
                        return _session.TapPreview(c.X, c.Y);
                    } else if constexpr (std::is_same_v<C, command::Slide>) {
                        return _session.Slide(c.Name, c.Value);
                    } else if constexpr (std::is_same_v<C, command::CameraKey>) {
                        return _session.PressCameraKey();
                    } else if constexpr (std::is_same_v<C, command::DeviceOrientation>) {
                        return _session.SetDeviceOrientation(c.Value);
                    } else if constexpr (std::is_same_v<C, command::DisplayOrientation>) {
                        return _session.SetDisplayOrientation(c.Value);
                    } else if constexpr (std::is_same_v<C, command::Sound>) {
                        return _session.SetSoundLevel(c.Level);
                    } else if constexpr (std::is_same_v<C, command::Suspend>) {
                        return _session.Suspend();
                    } else if constexpr (std::is_same_v<C, command::Resume>) {
                        return _session.Resume();
                    } else if constexpr (std::is_same_v<C, command::Wait>) {
                        _session.AdvanceTime(foundation::Milliseconds(c.Milliseconds));
                        return std::nullopt;
                    } else if constexpr (std::is_same_v<C, command::Dump>) {
                        // Settled here as well: a dump as the script's first command has no
                        // earlier command whose settling it could rely on.
                        _session.Settle();
                        WriteDump(_out, _session.Root(), _session.Page());
                        return std::nullopt;
                    } else if constexpr (std::is_same_v<C, command::Screenshot>) {
                        _session.Settle();
                        if (!_screenshot) {
                            return std::string("screenshot: no renderer in this build");
                        }
                        auto failed = _screenshot(c.Path);
                        // Kept across lines: a later screenshot that works must not clear an
                        // earlier failure.
                        writeFailed = writeFailed || failed.has_value();
                        return failed;
                    } else if constexpr (std::is_same_v<C, command::Camera>) {
                        using Action = ShellSession::CameraAction;
                        // The parser lets just four actions through, so the last branch can stand
                        // for raise-failed without a test.
                        Action action = c.Action == "fail-next" ? Action::FailNext
                                        : c.Action == "hold"    ? Action::Hold
                                        : c.Action == "release" ? Action::Release
                                                                : Action::RaiseFailed;
                        return _session.ControlCamera(c.Name, action, c.Operation);
                    } else {
                        // A command type added to ScriptCommand stops the build here until it gets
                        // a branch of its own, instead of ending the script as `quit` does.
                        static_assert(std::is_same_v<C, command::Quit>);
                        // A return here leaves only the visitor, so the flag carries the request
                        // to the loop, which settles first and then breaks.
                        quit = true;
                        return std::nullopt;
                    }
                },
                *parsed);
        } catch (...) {
            // An error of the application's own handler: reported like any escaped error; the
            // run goes on, as the application would.
            refused = foundation::DescribeError(std::current_exception());
        }
        if (refused) {
            _err << kProgramName << ": script line " << number << ": " << Clip(*refused) << '\n';
        }
        _session.Settle();
        if (quit) {
            break;
        }
    }
    _session.Settle();
    // Flushing brings out write errors still hidden in the buffer. The stream's error state
    // persists, so a dump that failed earlier shows up here too.
    _out.flush();
    if (!_out) {
        _err << kProgramName << ": cannot write the dump to standard output\n";
        writeFailed = true;
    }
    return writeFailed ? 1 : 0;
}

} // namespace vek::shell
