// Choosing the stream a camera is asked for, from the modes it offers: 1280x720 at 30 frames a
// second when it has it, else the nearest offered. A camera is never asked for a mode it lacks
// (a PipeWire node asked for a size it does not have stays silent).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vek::hardware::gst {

// One mode a camera can stream, made concrete: a range of sizes or rates offered by a device
// gives one mode with the wanted value, clamped into the range.
struct VideoMode {
    std::string Media;  // "video/x-raw" or "image/jpeg"
    std::string Format; // raw pixel format ("YUY2", "NV12"), empty for JPEG
    int Width = 0;
    int Height = 0;
    int RateNumerator = 0; // 0/1: the device does not say
    int RateDenominator = 1;

    double FramesPerSecond() const;
    std::string Describe() const; // "YUY2 1280x720 at 30/1"
};

// The largest side a camera stream may have; larger modes are refused (a frame of 16384x16384
// would be 400 MB in I420).
constexpr int kMaxStreamSide = 4096;
// The frame rate asked for when a mode offers a choice.
constexpr int kWantedRate = 30;

// The rate picked from what a mode offers: 30 when it is one of them, else the fastest below 30,
// else the slowest above.
struct RateChoice {
    int Numerator = 0;
    int Denominator = 1;
};
RateChoice ChooseRate(const std::vector<RateChoice>& fixedRates,
                      const std::vector<std::pair<RateChoice, RateChoice>>& ranges);

struct StreamChoice {
    VideoMode Mode;      // what the device is asked for
    int OutputWidth = 0; // the frames handed on (even sides: I420 needs them)
    int OutputHeight = 0;
    int OutputRate = 30; // whole frames a second, for the recorder
    std::string Note;    // said once when the frames differ from the device's mode, else empty
};

// The mode to ask for, or nothing when no mode is usable; `refusal` then says why (naming what
// the device offers).
std::optional<StreamChoice> ChooseStream(const std::vector<VideoMode>& modes, std::string& refusal);

} // namespace vek::hardware::gst
