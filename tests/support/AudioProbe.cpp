/*
 * Runs ffprobe and ffmpeg as child processes and turns the text or raw bytes they print into
 * numbers a test can compare. ProbeStream makes two passes over the file, one for the stream's
 * properties and one for its packet times. The samples from DecodeSound are meant to be fed to
 * ToneAmplitude, which is plain arithmetic and starts no process. The functions share no state, so
 * they can be called in any order.
 */
#include "support/AudioProbe.h"

#include "support/ProcessRun.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>
#include <sstream>

namespace vek::testsupport {

ProbedStream ProbeStream(const std::string& path, const std::string& kind) {
    // Any `kind` other than "audio" selects the first video stream.
    std::string selector = kind == "audio" ? "a:0" : "v:0";
    ProbedStream probed;
    ProcessResult streams =
        Run({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries",
             "stream=codec_name,sample_rate,channels,bit_rate", "-of", "default=noprint_wrappers=1", path});
    // The output is checked as well as the exit code, because ffprobe can succeed and print
    // nothing when no stream matches the selector. The caller then gets the defaults, with Present
    // false.
    if (streams.ExitCode != 0 || streams.Output.find("codec_name=") == std::string::npos) {
        return probed;
    }
    probed.Present = true;
    std::istringstream lines(streams.Output);
    for (std::string line; std::getline(lines, line);) {
        auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // ffprobe prints "N/A" for a value it does not know; std::stoi would throw on that, so the
        // field keeps its 0.
        bool number = !value.empty() && value != "N/A";
        if (key == "codec_name") {
            probed.CodecName = value;
        } else if (key == "sample_rate" && number) {
            probed.SampleRate = std::stoi(value);
        } else if (key == "channels" && number) {
            probed.Channels = std::stoi(value);
        } else if (key == "bit_rate" && number) {
            probed.BitRate = std::stoll(value);
        }
    }
    ProcessResult packets = Run({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries",
                                 "packet=pts_time,duration_time", "-of", "csv=p=0", path});
    std::istringstream rows(packets.Output);
    bool first = true;
    for (std::string row; std::getline(rows, row);) {
        auto comma = row.find(',');
        if (comma == std::string::npos) {
            continue;
        }
        double pts = 0;
        double duration = 0;
        try {
            pts = std::stod(row.substr(0, comma));
            duration = std::stod(row.substr(comma + 1));
        } catch (const std::exception&) {
            continue; // a packet without a time (N/A) does not count
        }
        // Packets come in file order, which need not be time order, so Start is a minimum and End
        // a maximum. Packets at 0.00, 0.12 and 0.04, each 0.04 long, give Start 0.00 and End 0.16.
        // The first packet replaces the default 0, or a stream starting at 0.5 would report 0.
        if (first || pts < probed.Start) {
            probed.Start = pts;
        }
        probed.End = std::max(first ? pts + duration : probed.End, pts + duration);
        first = false;
        ++probed.Packets;
    }
    return probed;
}

std::vector<float> DecodeSound(const std::string& path) {
    // The first channel as it is (a downmix would scale it).
    ProcessResult run = Run(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-af", "pan=mono|c0=c0", "-f", "f32le", "-"});
    // The division drops a trailing partial sample: 10 bytes give 2 floats.
    std::vector<float> samples(run.Output.size() / sizeof(float));
    if (run.ExitCode == 0 && !samples.empty()) {
        std::memcpy(samples.data(), run.Output.data(), samples.size() * sizeof(float));
    }
    return run.ExitCode == 0 ? samples : std::vector<float>{};
}

std::vector<double> SoundOnsets(const std::string& path, double minSilence) {
    std::string filter = "silencedetect=n=-40dB:d=" + std::to_string(minSilence) +
                         ",ametadata=mode=print:key=lavfi.silence_end:file=-";
    ProcessResult run =
        Run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-af", filter, "-f", "null", "-"});
    std::vector<double> onsets;
    std::istringstream lines(run.Output);
    const std::string key = "lavfi.silence_end=";
    for (std::string line; std::getline(lines, line);) {
        // A prefix test: "lavfi.silence_end=1.5" adds 1.5. Sound that has no detected silence
        // before it adds nothing.
        if (line.rfind(key, 0) == 0) {
            onsets.push_back(std::stod(line.substr(key.size())));
        }
    }
    return onsets;
}

double ToneAmplitude(const std::vector<float>& samples, size_t first, size_t count, double frequency,
                     double sampleRate) {
    // This must come before the subtraction below, which is unsigned and would wrap for a `first`
    // past the end.
    if (first >= samples.size() || count == 0) {
        return 0;
    }
    count = std::min(count, samples.size() - first);
    double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
    double coefficient = 2.0 * std::cos(omega);
    double previous = 0;
    double beforePrevious = 0;
    for (size_t i = 0; i < count; ++i) {
        double current = samples[first + i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // This is the squared magnitude of the window's component at `frequency`. A sine of amplitude
    // A over N samples (whole periods) has magnitude A*N/2, hence the factor 2/N below: 0.5 over
    // 4800 samples gives 1200, and 2*1200/4800 = 0.5. Rounding can leave a tiny negative power,
    // which max keeps away from sqrt.
    double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(count);
}

} // namespace vek::testsupport
