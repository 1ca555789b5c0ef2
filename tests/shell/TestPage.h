// A small page and application for driving the shell without the camera application: a few named
// elements of each kind the runner and the renderer handle, and counters of what reached them.
#pragma once

#include "hardware/VideoFrame.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/Dumpable.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Page.h"
#include "platform/ui/PreviewSource.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/TextBlock.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace vek::shell::testing {

class FakePreview final : public ui::IPreviewSource {
public:
    hardware::VideoFramePtr Frame;
    int Rotation = 0;
    hardware::VideoFramePtr LatestPreviewFrame() const override { return Frame; }
    int PreviewRotationDegrees() const override { return Rotation; }
};

class TestPage final : public ui::Page, public ui::IDumpable {
public:
    TestPage();

    std::shared_ptr<ui::Grid> Root;
    std::shared_ptr<ui::CaptureElement> PreviewControl;
    std::shared_ptr<ui::Button> TakeButton;
    std::shared_ptr<ui::Button> HiddenButton;
    std::shared_ptr<ui::Button> DisabledButton;
    std::shared_ptr<ui::TextBlock> Label;
    std::shared_ptr<ui::Slider> ZoomSlider;
    std::shared_ptr<ui::RadioButton> ThreeSeconds;

    int Clicks = 0;
    int Taps = 0;
    int RadioClicks = 0;
    foundation::Point LastTap;
    int Suspensions = 0;
    int Resumptions = 0;

    std::string DumpStateJson() const override;
    std::string TypeName() const override { return "VEK.TestPage"; }
};

// Starts an application whose launch shows a TestPage in a frame (as the camera application does).
void StartTestApplication();
// The page the window shows, or null.
std::shared_ptr<TestPage> CurrentTestPage();

} // namespace vek::shell::testing
