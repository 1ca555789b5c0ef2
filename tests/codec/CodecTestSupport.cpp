/*
 * Makes the codec tests' input and reads back their output. Frames are computed from their index
 * alone, so the same call gives the same picture and time stamp. The finished file is examined by
 * ffprobe in a process of its own, and a failed probe comes back as an unreadable result rather
 * than an exception.
 */
#include "CodecTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vek::media::testing {

hardware::VideoFramePtr MakeFrame(int width, int height, int index, int fps) {
    auto frame = hardware::VideoFrame::Allocate(width, height);
    uint8_t* y = frame->Y();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // A diagonal ramp that moves by 4 levels per frame and wraps at 256, so neighbouring
            // frames always differ.
            int value = (column + 2 * row + 4 * index) & 0xff;
            // A bright square that travels across the picture.
            int squareX = (index * 8) % std::max(1, width);
            // The square moves 8 pixels per frame and starts again at the left edge: at width 176,
            // frame 22 is back at 0.
            if (column >= squareX && column < squareX + width / 8 && row >= height / 3 &&
                row < height / 3 + height / 8) {
                value = 235;
            }
            y[static_cast<size_t>(row) * width + column] = static_cast<uint8_t>(value);
        }
    }
    // Each chroma plane has half the width and half the height of the luma plane. U rises from 96
    // to 159 while V falls from 160 to 97, then both start over.
    size_t chroma = static_cast<size_t>(width / 2) * (height / 2);
    std::fill(frame->U(), frame->U() + chroma, static_cast<uint8_t>(96 + index % 64));
    std::fill(frame->V(), frame->V() + chroma, static_cast<uint8_t>(160 - index % 64));
    frame->TimestampUs = static_cast<int64_t>(index) * 1000000 / fps;
    frame->Sequence = static_cast<uint64_t>(index);
    return frame;
}

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vek-codec-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a zero
    // byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    _path = buffer.data();
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

ProbedVideo Probe(const std::string& path) {
    ProcessResult run = Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                             "-show_streams", "-show_entries", "stream_side_data", "-of", "json", path});
    ProbedVideo probed;
    if (run.ExitCode != 0) {
        return probed;
    }
    // Parsing without exceptions turns malformed output into a discarded value, which is tested
    // next.
    nlohmann::json report = nlohmann::json::parse(run.Output, nullptr, false);
    if (report.is_discarded() || !report.contains("streams") || report["streams"].empty()) {
        return probed;
    }
    const nlohmann::json& stream = report["streams"][0];
    probed.Readable = true;
    probed.CodecName = stream.value("codec_name", "");
    probed.Width = stream.value("width", 0);
    probed.Height = stream.value("height", 0);
    // ffprobe reports this count as a string in its JSON, hence the conversion.
    probed.FramesRead = std::stoll(stream.value("nb_read_frames", "0"));
    for (const nlohmann::json& sideData : stream.value("side_data_list", nlohmann::json::array())) {
        if (sideData.value("side_data_type", "") == "Display Matrix") {
            probed.HasDisplayMatrix = true;
            probed.Rotation = sideData.value("rotation", 0);
        }
    }
    return probed;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vek::media::testing
