// The H.264 encoder settings the recorder uses, shared with the benchmark that compares the
// recorder against the ffmpeg command line with the very same settings.
#pragma once

namespace vek::media::x264 {

// veryfast up to 720p (about 2.5 times real time on one core); larger frames take superfast so
// that 1080p too stays well over real time on one core. zerolatency removes the lookahead (a
// SIGKILL then loses only the last frame or two) and the B-frames.
inline constexpr const char* Preset(int width, int height) {
    return width * height <= 1280 * 720 ? "veryfast" : "superfast";
}
inline constexpr const char* Tune = "zerolatency";
inline constexpr int Crf = 23;

// One keyframe a second: a player can seek to any second and a damaged tail costs at most one GOP.
inline constexpr int GopFrames(int framesPerSecond) {
    return framesPerSecond > 0 ? framesPerSecond : 30;
}

// One encoder thread up to 1080p (the cheapest in CPU time, and fast enough); frames larger than
// that get sliced threads so they stay in real time.
inline constexpr int Threads(int width, int height) {
    return width * height <= 1920 * 1088 ? 1 : 4;
}

} // namespace vek::media::x264
