// Reading a recording's sound with the independent FFmpeg command-line tools: the streams'
// timing from ffprobe's packets, the decoded samples, where sound begins after silence, and how
// strong a tone is in samples (Goertzel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek::testsupport {

struct ProbedStream {
    bool Present = false;
    std::string CodecName;
    int SampleRate = 0;
    int Channels = 0;
    int64_t BitRate = 0; // the stream's stated rate (0 when not stated)
    int64_t Packets = 0;
    double Start = 0; // seconds: the first packet's time
    double End = 0;   // seconds: the end of the last packet
};

// The first stream of `kind` ("audio" or "video") of a file, timed by reading all its packets.
ProbedStream ProbeStream(const std::string& path, const std::string& kind);

// The first channel of the first sound stream, decoded by ffmpeg to 32-bit float samples at its
// own rate.
std::vector<float> DecodeSound(const std::string& path);

// The times (seconds from the track's start) at which sound begins after at least `minSilence`
// seconds of silence below -40 dBFS, by ffmpeg's silencedetect.
std::vector<double> SoundOnsets(const std::string& path, double minSilence = 0.2);

// The peak amplitude of the `frequency` component of `samples` (1.0 = a full-scale sine).
double ToneAmplitude(const std::vector<float>& samples, size_t first, size_t count, double frequency,
                     double sampleRate);

} // namespace vek::testsupport
