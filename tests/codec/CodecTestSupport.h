// Helpers of the codec tests: synthetic frames, a scratch folder, and running the independent
// FFmpeg command-line tools as subprocesses.
#pragma once

#include "hardware/VideoFrame.h"
#include "support/ProcessRun.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vek::media::testing {

// A frame of a moving test picture with the timestamp of frame `index` at `fps`.
hardware::VideoFramePtr MakeFrame(int width, int height, int index, int fps = 30);

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string File(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

using testsupport::ProcessResult;
using testsupport::Run;

// ffprobe's view of the first video stream, frames counted by decoding them all.
struct ProbedVideo {
    bool Readable = false;
    std::string CodecName;
    int Width = 0;
    int Height = 0;
    int64_t FramesRead = 0;
    bool HasDisplayMatrix = false;
    int Rotation = 0; // ffprobe's counter-clockwise angle of the display matrix
};
ProbedVideo Probe(const std::string& path);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

} // namespace vek::media::testing
