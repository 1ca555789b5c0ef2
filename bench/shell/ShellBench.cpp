// The UI thread's cost of the live preview: uploading a 1280x720 I420 frame to the streaming
// texture and drawing it with the software renderer, against the 33 ms budget of a 30 fps frame;
// and the cost of finding out that nothing changed (no redraw).
#include "BenchTargets.h"

#include "platform/ui/ApplicationHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/TextBlock.h"
#include "platform/ui/Window.h"
#include "shell/ElementRenderer.h"
#include "shell/FontSet.h"
#include "shell/OffscreenTarget.h"
#include "shell/PreviewTexture.h"
#include "shell/SdlHandles.h"

#if VEK_HARDWARE_CAMERA_LINKED
#include "hardware/camera/SimulatedCamera.h"
#endif

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vek;

// Floating-point division keeps the budget at 33.33 ms instead of cutting it to 33. It is both the
// limit of the verdict and the divisor of budget_fraction, so a fraction of 0.5 means half the
// frame time is spent.
constexpr double kBudgetMs = 1000.0 / 30.0;

// Two distinct frames, as a running camera alternates buffers.
std::vector<hardware::VideoFramePtr> MakeFrames() {
    std::vector<hardware::VideoFramePtr> frames;
#if VEK_HARDWARE_CAMERA_LINKED
    auto camera = hardware::SimulatedCamera::CreateDefault("rear");
    frames.push_back(camera->RenderPreviewFrame());
    frames.push_back(camera->RenderPreviewFrame());
#else
    for (int i = 0; i < 2; ++i) {
        auto frame = hardware::VideoFrame::Allocate(1280, 720);
        // Fills the whole buffer of the first frame with 60 and of the second with 100, so the two
        // frames differ in content as well as in Sequence (1 and 2).
        std::fill(frame->Data.begin(), frame->Data.end(), static_cast<uint8_t>(60 + i * 40));
        frame->Sequence = i + 1;
        frames.push_back(frame);
    }
#endif
    return frames;
}

// Gives the capture element whatever the benchmark last stored in Frame and Rotation. The fields
// are plain and unlocked, so they have to be changed on the thread that renders, between two
// renders.
class PreviewSource final : public ui::IPreviewSource {
public:
    hardware::VideoFramePtr Frame;
    int Rotation = 0;
    hardware::VideoFramePtr LatestPreviewFrame() const override { return Frame; }
    int PreviewRotationDegrees() const override { return Rotation; }
};

// Upload + draw of one new 720p frame into a window of the given size at the given turn.
void BM_PreviewFrameUploadAndDraw(benchmark::State& state) {
    // Declared first so that it is destroyed last: the preview texture uses the target's renderer,
    // and both have to be gone before the library is.
    shell::SdlLibrary sdl(false);
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    int rotation = static_cast<int>(state.range(2));
    shell::OffscreenTarget target(width, height);
    shell::PreviewTexture preview(target.Renderer());
    auto frames = MakeFrames();
    // Distinct sequence numbers for every iteration: each one is a new frame to upload.
    std::vector<std::shared_ptr<hardware::VideoFrame>> owned;
    for (const auto& f : frames) {
        // Copies, because the loop writes a new Sequence into them and the frames from MakeFrames
        // stay as they were.
        owned.push_back(std::make_shared<hardware::VideoFrame>(*f));
    }
    uint64_t sequence = 1;
    foundation::Rect element(0, 0, width, height);
    double totalMs = 0;
    for (auto _ : state) {
        // The index uses the number before the increment: sequence 1 picks owned[1] and stamps it
        // 2, then 2 picks owned[0] and stamps it 3. The buffers alternate and no number comes
        // twice in a run.
        auto& frame = owned[sequence % owned.size()];
        frame->Sequence = ++sequence;
        // Only upload, draw and flush lie between the two clock readings; choosing and stamping
        // the frame are left out of the figure.
        auto begin = std::chrono::steady_clock::now();
        preview.Upload(*frame);
        preview.Draw(element, rotation, false, 1.0);
        // SDL may queue draw calls, so without the flush part of the drawing would happen after
        // the end time was taken.
        SDL_RenderFlush(target.Renderer());
        auto end = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(end - begin).count();
        totalMs += ms;
        // SetIterationTime expects seconds, while ms and the counters are in milliseconds.
        state.SetIterationTime(ms / 1000.0);
    }
    // The mean over all iterations of this run, so a single slow frame is spread over the others
    // and does not fail the target by itself.
    double perFrame = totalMs / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_fraction"] = perFrame / kBudgetMs;
    // The name carries the arguments, such as preview_upload_and_draw_360x640_rot90_ms, so that
    // each size and turn keeps a verdict of its own instead of overwriting the previous one.
    vek::bench::CheckAtMost(state,
                            "preview_upload_and_draw_" + std::to_string(width) + "x" +
                                std::to_string(height) + "_rot" + std::to_string(rotation) + "_ms",
                            perFrame, kBudgetMs, "ms");
}
// UseManualTime makes the table show the times given to SetIterationTime. In the first case the
// turn by 90 degrees gives the 1280x720 frame the same 9:16 shape as the 360x640 window; the
// second case has that window without the turn.
BENCHMARK(BM_PreviewFrameUploadAndDraw)
    ->ArgNames({"w", "h", "rot"})
    ->Args({360, 640, 90})
    ->Args({360, 640, 0})
    ->Args({640, 360, 0})
    ->Args({1280, 720, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A page-sized tree: a preview under two dozen buttons with text.
struct PageTree {
    ui::ApplicationHost host{std::make_shared<foundation::ManualClock>()};
    std::shared_ptr<PreviewSource> source = std::make_shared<PreviewSource>();
    PageTree() {
        auto grid = std::make_shared<ui::Grid>();
        auto capture = std::make_shared<ui::CaptureElement>();
        capture->Source(source);
        // The capture element goes in before the panel, which puts the buttons over the preview.
        grid->Children().Append(capture);
        auto panel = std::make_shared<ui::StackPanel>();
        for (int i = 0; i < 24; ++i) {
            auto button = std::make_shared<ui::Button>();
            auto text = std::make_shared<ui::TextBlock>();
            text->Text("Button " + std::to_string(i));
            button->Content(text);
            panel->Children().Append(button);
        }
        grid->Children().Append(panel);
        host.Window()->SetSize(foundation::Size(360, 640));
        host.Window()->Content(grid);
        // Lays the tree out once here, since BM_PageRedrawWithNewFrame renders without a layout
        // call of its own.
        host.Window()->UpdateLayout();
    }
};

// The window's idle check: the page's digest when nothing changed, and no redraw follows.
void BM_IdleFrameNothingRedrawn(benchmark::State& state) {
    shell::SdlLibrary sdl(false);
    shell::FontSet fonts(VEK_FONT_PATH);
    shell::OffscreenTarget target(360, 640);
    PageTree page;
    // Set once and not replaced during the loop, so the preview brings no new frame that would
    // call for a redraw.
    page.source->Frame = MakeFrames()[0];
    shell::ElementRenderer renderer(target.Renderer(), fonts,
                                    [](const std::string&) { return std::filesystem::path(); });
    auto root = page.host.Window()->Content();
    // The first drawing happens before the digest and the drawn count are taken, so it is not
    // counted among the redraws.
    renderer.Render(root, 360, 640);
    uint64_t last = renderer.Signature(root, 360, 640);
    uint64_t drawnBefore = renderer.FramesDrawn();
    for (auto _ : state) {
        // Layout is part of the timed work: the figure is the price of a layout pass plus the
        // digest.
        page.host.Window()->UpdateLayout();
        uint64_t now = renderer.Signature(root, 360, 640);
        // With a stable digest this branch is not entered. If the digest does change, the page is
        // drawn and the new value kept, so the change shows up in the redraw count.
        if (now != last) {
            renderer.Render(root, 360, 640);
            last = now;
        }
        benchmark::DoNotOptimize(now);
    }
    state.counters["redraws"] = static_cast<double>(renderer.FramesDrawn() - drawnBefore);
    // The limit is zero, so even one redraw over the whole run gives a FAIL.
    vek::bench::CheckAtMost(state, "idle_frames_redrawn",
                            static_cast<double>(renderer.FramesDrawn() - drawnBefore), 0, "frames");
}
BENCHMARK(BM_IdleFrameNothingRedrawn)->Unit(benchmark::kMicrosecond);

// One full redraw of that page with a new preview frame (what a running preview costs per frame).
void BM_PageRedrawWithNewFrame(benchmark::State& state) {
    shell::SdlLibrary sdl(false);
    shell::FontSet fonts(VEK_FONT_PATH);
    shell::OffscreenTarget target(360, 640);
    PageTree page;
    auto frames = MakeFrames();
    std::vector<std::shared_ptr<hardware::VideoFrame>> owned;
    for (const auto& f : frames) {
        owned.push_back(std::make_shared<hardware::VideoFrame>(*f));
    }
    page.source->Rotation = 90;
    shell::ElementRenderer renderer(target.Renderer(), fonts,
                                    [](const std::string&) { return std::filesystem::path(); });
    auto root = page.host.Window()->Content();
    uint64_t sequence = 1;
    for (auto _ : state) {
        auto& frame = owned[sequence % owned.size()];
        frame->Sequence = ++sequence;
        // Each pass hands over a frame with a new Sequence and then renders without asking
        // Signature first, so the cost of the digest comparison in BM_IdleFrameNothingRedrawn is
        // not repeated in this loop.
        page.source->Frame = frame;
        renderer.Render(root, 360, 640);
        SDL_RenderFlush(target.Renderer());
    }
    // Reported without a target; set against the iteration count, it tells whether each redraw
    // really took its new frame.
    state.counters["uploads"] = static_cast<double>(renderer.PreviewUploads());
}
BENCHMARK(BM_PageRedrawWithNewFrame)->Unit(benchmark::kMillisecond);

} // namespace
// Stands outside the unnamed namespace because it defines main, which must be global to be the
// program's entry.
VEK_BENCHMARK_MAIN();
