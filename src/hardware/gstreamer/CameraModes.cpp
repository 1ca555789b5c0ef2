/*
 * Picks the one stream to ask a camera for out of the modes it reports. ChooseRate settles a
 * single rate where several are offered, and ChooseStream ranks finished modes against 1280x720 at
 * 30, then derives the output size, whole-number rate and note from the winner. Nothing is kept
 * between calls, and the chosen mode is an unchanged copy of a list entry.
 */
#include "hardware/gstreamer/CameraModes.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vek::hardware::gst {

namespace {

constexpr int kWantedWidth = 1280;
constexpr int kWantedHeight = 720;

// A zero or negative denominator counts as rate 0, which ChooseRate treats as unknown and never
// picks.
double Rate(const RateChoice& r) {
    return r.Denominator > 0 ? static_cast<double>(r.Numerator) / r.Denominator : 0.0;
}

bool Usable(const VideoMode& mode) {
    return (mode.Media == "video/x-raw" || mode.Media == "image/jpeg") && mode.Width >= 2 &&
           mode.Height >= 2 && mode.Width <= kMaxStreamSide && mode.Height <= kMaxStreamSide;
}

} // namespace

double VideoMode::FramesPerSecond() const {
    return RateDenominator > 0 ? static_cast<double>(RateNumerator) / RateDenominator : 0.0;
}

std::string VideoMode::Describe() const {
    std::string what = Format.empty() ? (Media == "image/jpeg" ? "JPEG" : Media) : Format;
    return what + " " + std::to_string(Width) + "x" + std::to_string(Height) + " at " +
           std::to_string(RateNumerator) + "/" + std::to_string(RateDenominator);
}

RateChoice ChooseRate(const std::vector<RateChoice>& fixedRates,
                      const std::vector<std::pair<RateChoice, RateChoice>>& ranges) {
    const RateChoice wanted{kWantedRate, 1};
    std::vector<RateChoice> candidates = fixedRates;
    // A range that spans 30 settles the choice at once; otherwise its two ends are enough, as one
    // of them is its nearest rate to 30. Fixed rates 15/1 and 25/1 with a range from 50/1 to 60/1
    // give 25/1.
    for (const auto& [low, high] : ranges) {
        if (Rate(low) <= kWantedRate && Rate(high) >= kWantedRate) {
            return wanted;
        }
        candidates.push_back(low);
        candidates.push_back(high);
    }
    std::optional<RateChoice> below, above;
    for (const auto& r : candidates) {
        double fps = Rate(r);
        if (fps == kWantedRate) {
            return r;
        }
        if (fps > 0 && fps < kWantedRate && (!below || fps > Rate(*below))) {
            below = r;
        }
        if (fps > kWantedRate && (!above || fps < Rate(*above))) {
            above = r;
        }
    }
    if (below) {
        return *below;
    }
    if (above) {
        return *above;
    }
    return RateChoice{0, 1};
}

std::optional<StreamChoice> ChooseStream(const std::vector<VideoMode>& modes, std::string& refusal) {
    const double wantedArea = static_cast<double>(kWantedWidth) * kWantedHeight;
    const VideoMode* best = nullptr;
    std::tuple<double, double, int, int> bestKey;
    for (const auto& mode : modes) {
        if (!Usable(mode)) {
            continue;
        }
        double area = static_cast<double>(mode.Width) * mode.Height;
        bool exact = mode.Width == kWantedWidth && mode.Height == kWantedHeight;
        // The logarithm compares sizes by ratio: 1920x1080 (2.25 times the area, 0.81) beats
        // 640x480 (a third, 1.10), though the latter differs by fewer pixels. The 1e-9 keeps
        // 960x960, which has exactly the wanted area, behind a true 1280x720.
        double sizeDistance = exact ? 0.0 : std::abs(std::log(area / wantedArea)) + 1e-9;
        double fps = mode.FramesPerSecond();
        // An unknown rate ranks level with 60 frames a second: both are 30 away.
        double rateDistance = fps <= 0 ? kWantedRate : std::abs(fps - kWantedRate);
        int notWide = mode.Width * 9 == mode.Height * 16 ? 0 : 1;
        int jpeg = mode.Media == "image/jpeg" ? 1 : 0;
        // Size first, then the rate, then raw ahead of JPEG, then 16:9.
        auto key = std::make_tuple(sizeDistance, rateDistance, jpeg, notWide);
        // The strict comparison keeps the earlier of two equally ranked modes.
        if (!best || key < bestKey) {
            best = &mode;
            bestKey = key;
        }
    }
    if (!best) {
        std::string offered;
        for (const auto& mode : modes) {
            offered += (offered.empty() ? "" : ", ") + mode.Describe();
        }
        refusal = "offers no usable picture format (raw or JPEG, each side 2 to " +
                  std::to_string(kMaxStreamSide) + " pixels); it offers " +
                  (offered.empty() ? std::string("nothing") : offered);
        return std::nullopt;
    }
    StreamChoice choice;
    choice.Mode = *best;
    // Clearing the lowest bit rounds an odd side down, 641 to 640; Usable has refused sides below
    // 2, so the result is never 0.
    choice.OutputWidth = best->Width & ~1;
    choice.OutputHeight = best->Height & ~1;
    double fps = best->FramesPerSecond();
    // 30000/1001 rounds to 30; an unknown rate, or one below 1, becomes 30 so that the output rate
    // is never 0.
    choice.OutputRate = fps >= 1 ? static_cast<int>(std::lround(fps)) : kWantedRate;
    if (choice.OutputWidth != best->Width || choice.OutputHeight != best->Height) {
        choice.Note = "streams " + std::to_string(best->Width) + "x" + std::to_string(best->Height) +
                      ", an odd size; its frames are scaled to " + std::to_string(choice.OutputWidth) + "x" +
                      std::to_string(choice.OutputHeight);
    }
    return choice;
}

} // namespace vek::hardware::gst
