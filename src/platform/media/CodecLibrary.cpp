/*
 * Finds the table of video codec functions, either linked into the program or loaded from a module
 * on first need. UseLinkedCodecs and UseCodecModule set the source, and Codecs performs the load
 * at most once per candidate list and returns the result. The state is one process-wide object
 * whose mutex is held during loading, so concurrent callers wait for the same attempt. A failed
 * load leaves a message for CodecProblem.
 */
#include "platform/media/CodecLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vek::media {

namespace {

struct ModuleCloser {
    void operator()(void* handle) const noexcept { dlclose(handle); }
};
using ModuleHandle = std::unique_ptr<void, ModuleCloser>;

struct CodecState {
    std::mutex Mutex;
    const CodecFunctions* Linked = nullptr;
    std::vector<std::filesystem::path> Candidates;
    bool Tried = false;
    const CodecFunctions* Loaded = nullptr;
    std::string Problem = "this program was built without a video codec library";
    // Opened with RTLD_NODELETE: functions of the module are kept in process-wide hooks for the
    // life of the process, so its code stays mapped even when the handle is closed at exit.
    ModuleHandle Module;
    bool BackgroundStarted = false;
    // Last: joined before the state it uses goes at exit.
    std::jthread Background;
};

CodecState& State() {
    static CodecState state;
    return state;
}

// The caller holds state.Mutex. Absent files are skipped, but the first file that exists decides
// the outcome: with A absent, B unloadable and C good, C is not tried and Problem names B.
void LoadLocked(CodecState& state) {
    state.Tried = true;
    std::string looked;
    for (const auto& candidate : state.Candidates) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) {
            looked += (looked.empty() ? "" : ", ") + candidate.string();
            continue;
        }
        // RTLD_NOW: a symbol the module cannot find fails here, with its name, not in a recording.
        ModuleHandle module(dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
        if (!module) {
            // Read at once, because a later dl call can replace the message.
            const char* why = dlerror();
            state.Problem = "the video codec library " + candidate.string() +
                            " could not be loaded: " + (why != nullptr ? why : "unknown error");
            return;
        }
        using EntryPoint = const CodecFunctions* (*)();
        auto entry = reinterpret_cast<EntryPoint>(dlsym(module.get(), kCodecEntryPoint));
        // Runs with the mutex held, so the module's entry point must not call back into Codecs or
        // CodecProblem. A missing symbol and a null table are treated alike.
        const CodecFunctions* functions = entry != nullptr ? entry() : nullptr;
        if (functions == nullptr) {
            state.Problem = "the video codec library " + candidate.string() + " is of another build (no " +
                            kCodecEntryPoint + ")";
            return;
        }
        state.Loaded = functions;
        state.Problem.clear();
        // Without this move the local handle would be closed on return.
        state.Module = std::move(module);
        return;
    }
    state.Problem = state.Candidates.empty() ? "no video codec library is installed"
                                             : "the video codec library is missing; looked for " + looked;
}

} // namespace

void UseLinkedCodecs(const CodecFunctions& functions) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    // Stores the address, so the table must live as long as codecs are used. It takes precedence
    // over a loaded module.
    state.Linked = &functions;
}

void UseCodecModule(std::vector<std::filesystem::path> candidates) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    // A loaded table may already be in use by callers and is not replaced. After a failed attempt,
    // new candidates clear Tried, so the next Codecs call loads again.
    if (state.Loaded != nullptr) {
        return;
    }
    state.Candidates = std::move(candidates);
    state.Tried = false;
    state.Problem = "the video codec library is not loaded yet";
}

const CodecFunctions* Codecs() {
    auto& state = State();
    std::string failed;
    const CodecFunctions* codecs = nullptr;
    {
        std::lock_guard lock(state.Mutex);
        if (state.Linked != nullptr) {
            return state.Linked;
        }
        if (!state.Tried) {
            LoadLocked(state);
            if (state.Loaded == nullptr) {
                failed = state.Problem;
            }
        }
        codecs = state.Loaded;
    }
    // Said once, when first needed: an installation without its codec library still takes photos.
    if (!failed.empty()) {
        ReportRecordingNotice("videos cannot be recorded or shown: " + failed);
    }
    return codecs;
}

std::string CodecProblem() {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    return state.Linked != nullptr || state.Loaded != nullptr ? std::string() : state.Problem;
}

void LoadCodecsInBackground() {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    // Replacing a running jthread would join it while this function holds the mutex that the
    // thread needs; BackgroundStarted rules that out by allowing one start per process.
    if (state.Linked != nullptr || state.Tried || state.BackgroundStarted) {
        return;
    }
    state.BackgroundStarted = true;
    state.Background = std::jthread([] { Codecs(); });
}

void InstallVideoThumbnailDecoder() {
    // Codecs are looked up on each call, so installing the decoder loads nothing and a module
    // configured later is still found.
    storage::SetVideoFrameDecoder([](const std::string& path) -> std::optional<storage::VideoFirstFrame> {
        const CodecFunctions* codecs = Codecs();
        if (codecs == nullptr || codecs->DecodeFirstVideoFrame == nullptr) {
            return std::nullopt;
        }
        return codecs->DecodeFirstVideoFrame(path);
    });
}

} // namespace vek::media
