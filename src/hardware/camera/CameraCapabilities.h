// What a camera offers and the current value of each control, as a device reports them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek::hardware {

// Where a camera sits on the enclosure; the numbering is the platform's Panel.
enum class CameraPanel { Unknown = 0, Front = 1, Back = 2, Top = 3, Bottom = 4, Left = 5, Right = 6 };

// The enumerated values below (zoom modes, focus presets, modes, ranges and states) use the
// platform's numbering (ZoomTransitionMode, FocusPreset, FocusMode, AutoFocusRange,
// MediaCaptureFocusState), so the platform passes them through unchanged.
struct TorchCapabilities {
    bool Supported = false;
    bool PowerSupported = false;
    bool Enabled = false;      // current
    float PowerPercent = 0.0f; // current
};

struct ZoomCapabilities {
    bool Supported = false;
    float Min = 1.0f;
    float Max = 1.0f;
    float Step = 0.0f;
    float Value = 1.0f; // current
    std::vector<int> Modes;
    int Mode = 0; // the mode of the last change
};

struct FocusCapabilities {
    bool Supported = false;
    std::vector<int> Presets;
    int Preset = 0; // current
    std::vector<int> Modes;
    std::vector<int> Ranges;
    int State = 0; // current focus state
    bool Locked = false;
    int Mode = 0;  // configured
    int Range = 0; // configured
};

struct RegionsOfInterestCapabilities {
    bool AutoFocusSupported = false;
    uint32_t MaxRegions = 0;
};

struct CameraCapabilities {
    TorchCapabilities Torch;
    ZoomCapabilities Zoom;
    FocusCapabilities Focus;
    RegionsOfInterestCapabilities RegionsOfInterest;
};

// One region of interest as the device takes it.
struct CameraRegion {
    bool AutoFocusEnabled = false;
    bool BoundsNormalized = false;
    float X = 0, Y = 0, Width = 0, Height = 0;
    int Type = 0;
    uint32_t Weight = 0;
};

// The picture format of one of the camera's streams.
enum class CameraStream { Preview = 0, Record = 1, Photo = 2 };

struct StreamDescription {
    int Width = 0;
    int Height = 0;
    int FramesPerSecond = 0;
    std::string Subtype; // pixel format of the stream ("I420"; "JPEG" for photos)
};

} // namespace vek::hardware
