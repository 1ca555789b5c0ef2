#include "shell/ShellMain.h"

#include "platform/foundation/UnhandledError.h"
#if VEK_MEDIA_LINKED
#include "platform/media/CodecLibrary.h"
#endif
#include "platform/ui/Package.h"
#include "platform/ui/TextBlock.h"
#include "platform/ui/Window.h"
#include "shell/FontSet.h"
#include "shell/HeadlessPicture.h"
#include "shell/ScriptRunner.h"
#include "shell/SdlHandles.h"
#include "shell/ShellSession.h"
#include "shell/StateDump.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace vek::shell {

namespace {

// The codec module lies beside the program in the build tree and in the library folder once
// installed; only these two places, so no outside setting can change the code that runs.
void FindCodecModule() {
#if VEK_MEDIA_LINKED && defined(VEK_CODEC_MODULE_FROM_BIN)
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        media::UseCodecModule({});
        return;
    }
    std::filesystem::path folder = program.parent_path();
    media::UseCodecModule(
        {folder / media::kCodecModuleName,
         (folder / VEK_CODEC_MODULE_FROM_BIN / media::kCodecModuleName).lexically_normal()});
#endif
}

} // namespace

int RunHeadless(const ShellOptions& options, const ApplicationStart& start, std::istream& script,
                std::ostream& out, std::ostream& err) {
    // Software rendering into memory needs neither a display nor SDL's video subsystem.
    SdlLibrary sdl(false);
    FontSet fonts(VEK_FONT_PATH);
    // Simulated cameras run on virtual time; real ones send frames in real time, so `wait` then
    // passes in real time.
    ShellOptions resolved = ResolveCameraChoice(options, err);
    const SessionTime time = TimeForCameras(resolved, SessionTime::Virtual);
    ShellSession session(resolved, time);
    ui::TextBlock::SetTextMeasurer(
        [&fonts](const std::string& text, double size) { return fonts.Measure(text, size); });
    HeadlessPicture picture(fonts);
    auto screenshot = [&](const std::string& path) -> std::optional<std::string> {
        try {
            session.Host().Window()->UpdateLayout();
            foundation::Size size = session.WindowSize();
            picture.Save(session.Root(), static_cast<int>(size.Width), static_cast<int>(size.Height), path,
                         session.StateLine());
            return std::nullopt;
        } catch (const std::exception& e) {
            return std::string("screenshot: ") + e.what();
        }
    };

    session.Start(start);
#if VEK_MEDIA_LINKED
    // Real cameras do not wait for the recorder: a first recording that had to load the codec
    // library first would miss the frames of that load. Virtual time waits, and loads on demand.
    if (time == SessionTime::RealTime) {
        media::LoadCodecsInBackground();
    }
#endif
    ScriptRunner runner(session, out, err, screenshot);
    int status = runner.Run(script);
    if (options.DumpOnExit) {
        bool wasWritable = static_cast<bool>(out);
        WriteDump(out, session.Root(), session.Page());
        if (wasWritable && !out) {
            err << kProgramName << ": cannot write the dump to standard output\n";
            status = status == 0 ? 1 : status;
        }
    }
    if (options.ScreenshotOnExit) {
        if (auto failed = screenshot(*options.ScreenshotOnExit)) {
            err << kProgramName << ": " << *failed << '\n';
            status = status == 0 ? 1 : status;
        }
    }
    return status;
}

int ShellMain(const std::vector<std::string>& args, const ApplicationStart& start) {
    // A file-size limit must fail the write that passes it (EFBIG, met like a full disk), not
    // end the process in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.Options) {
        (parsed.MessageIsError ? std::cerr : std::cout) << parsed.Message;
        return parsed.ExitCode;
    }
    // An error that escapes a handler nobody awaits is told, never fatal.
    foundation::SetUnhandledErrorHandler([](std::exception_ptr error) {
        std::cerr << "vek-camera: unhandled error: " << foundation::DescribeError(error) << std::endl;
    });
    const ShellOptions& options = *parsed.Options;
    FindCodecModule();
    // Without its package folder (markup, icons) the page cannot load: say where it was looked for.
    std::error_code missing;
    if (!std::filesystem::is_directory(ui::Package::InstalledLocation(), missing)) {
        std::cerr << kProgramName << ": the package folder (page markup and icons) is missing; looked for";
        auto searched = ui::Package::SearchedLocations();
        for (size_t i = 0; i < searched.size(); ++i) {
            std::cerr << (i == 0 ? " " : " and ") << searched[i].string();
        }
        std::cerr << "\n";
        return 1;
    }
    try {
        if (!options.Headless) {
            return RunWindowed(options, start);
        }
        if (*options.ScriptPath == "-") {
            return RunHeadless(options, start, std::cin, std::cout, std::cerr);
        }
        std::ifstream file(*options.ScriptPath);
        if (!file) {
            std::cerr << kProgramName << ": cannot read the script " << *options.ScriptPath << "\n";
            return 2;
        }
        return RunHeadless(options, start, file, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "vek-camera: " << e.what() << std::endl;
        return 1;
    }
}

} // namespace vek::shell
