// vek-test-camera: a virtual camera for the tests' private PipeWire session. It publishes one
// Video/Source node (a PipeWire stream that drives itself at the node's frame rate) and fills each
// buffer with a fixed test picture. It writes "ready" to standard error once PipeWire has the node,
// and ends on SIGTERM or SIGINT; a SIGKILL is a camera that is unplugged.
//
// Options (each --name=value):
//   --name        node.description, the name consumers list (required)
//   --format      YUY2 or I420 (YUY2)
//   --size        WxH the node offers (1280x720)
//   --rate        frames per second (30)
//   --pattern     smpte (colour bars) or red (smpte)
//   --location    api.libcamera.location of the node (none)
//   --picture     WxH of the picture written into each buffer when it differs from the offered
//                 size: a node whose buffers are not what its format says (the offered size)
//   --change-after, --change-to   after that many frames the node offers WxH instead
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Size {
    int Width = 0;
    int Height = 0;
};

struct Options {
    std::string Name;
    spa_video_format Format = SPA_VIDEO_FORMAT_YUY2;
    Size Offered{1280, 720};
    int Rate = 30;
    std::string Pattern = "smpte";
    std::string Location;
    Size Picture; // zero: the negotiated size
    uint64_t ChangeAfter = 0;
    Size ChangeTo;
};

// Where the planes of one picture lie, as GStreamer lays out a frame of that format by default
// (rows padded to four bytes), so that consumers read it the same with or without stride metadata.
struct Layout {
    int Stride[3] = {0, 0, 0};
    size_t Offset[3] = {0, 0, 0};
    size_t Bytes = 0;
};

int RoundUp(int value, int step) {
    return (value + step - 1) / step * step;
}

Layout LayoutOf(spa_video_format format, Size size) {
    Layout layout;
    if (format == SPA_VIDEO_FORMAT_YUY2) {
        layout.Stride[0] = RoundUp(size.Width * 2, 4);
        layout.Bytes = static_cast<size_t>(layout.Stride[0]) * size.Height;
        return layout;
    }
    int chromaRows = RoundUp(size.Height, 2) / 2;
    layout.Stride[0] = RoundUp(size.Width, 4);
    layout.Stride[1] = layout.Stride[2] = RoundUp(RoundUp(size.Width, 2) / 2, 4);
    layout.Offset[1] = static_cast<size_t>(layout.Stride[0]) * RoundUp(size.Height, 2);
    layout.Offset[2] = layout.Offset[1] + static_cast<size_t>(layout.Stride[1]) * chromaRows;
    layout.Bytes = layout.Offset[2] + static_cast<size_t>(layout.Stride[2]) * chromaRows;
    return layout;
}

struct Rgb {
    int R, G, B;
};
struct Yuv {
    uint8_t Y, U, V;
};

// The pattern's colour at (x, y) of a picture of `size`.
Rgb PatternAt(const std::string& pattern, Size size, int x, int y) {
    if (pattern == "red") {
        return {255, 0, 0};
    }
    // Colour bars: seven 75% bars over the top two thirds (columns that read the same on every
    // row there), a strip of their mirror below, then a dark band with a white block.
    static const Rgb bars[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    static const Rgb strip[7] = {{0, 0, 191},   {0, 0, 0}, {191, 0, 191},  {0, 0, 0},
                                 {0, 191, 191}, {0, 0, 0}, {191, 191, 191}};
    int bar = std::min(6, x * 7 / std::max(1, size.Width));
    if (y < size.Height * 2 / 3) {
        return bars[bar];
    }
    if (y < size.Height * 3 / 4) {
        return strip[bar];
    }
    int sixth = x * 6 / std::max(1, size.Width);
    if (sixth == 1) {
        return {255, 255, 255};
    }
    return sixth == 0 ? Rgb{0, 33, 76} : sixth == 2 ? Rgb{50, 0, 106} : Rgb{19, 19, 19};
}

// Limited-range YUV in the colours a consumer assumes for a picture that states none: BT.709 from
// 720 lines on, BT.601 below.
Yuv ToYuv(Rgb c, Size size) {
    double kr = size.Height >= 720 ? 0.2126 : 0.299;
    double kb = size.Height >= 720 ? 0.0722 : 0.114;
    double r = c.R / 255.0, g = c.G / 255.0, b = c.B / 255.0;
    double y = kr * r + (1 - kr - kb) * g + kb * b;
    double u = (b - y) / (2 * (1 - kb));
    double v = (r - y) / (2 * (1 - kr));
    auto clamp = [](double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); };
    return {clamp(16 + 219 * y), clamp(128 + 224 * u), clamp(128 + 224 * v)};
}

// The whole picture in the layout of `format`; chroma is taken from the top-left pixel of each
// block it covers.
std::vector<uint8_t> Draw(const std::string& pattern, spa_video_format format, Size size) {
    Layout layout = LayoutOf(format, size);
    std::vector<uint8_t> picture(layout.Bytes, 0);
    for (int y = 0; y < size.Height; ++y) {
        for (int x = 0; x < size.Width; ++x) {
            Yuv c = ToYuv(PatternAt(pattern, size, x, y), size);
            if (format == SPA_VIDEO_FORMAT_YUY2) {
                uint8_t* pair = &picture[static_cast<size_t>(y) * layout.Stride[0] + (x / 2) * 4];
                pair[(x % 2) * 2] = c.Y;
                if (x % 2 == 0) {
                    pair[1] = c.U;
                    pair[3] = c.V;
                }
            } else {
                picture[layout.Offset[0] + static_cast<size_t>(y) * layout.Stride[0] + x] = c.Y;
                if (x % 2 == 0 && y % 2 == 0) {
                    size_t at = static_cast<size_t>(y / 2) * layout.Stride[1] + x / 2;
                    picture[layout.Offset[1] + at] = c.U;
                    picture[layout.Offset[2] + at] = c.V;
                }
            }
        }
    }
    return picture;
}

struct Node {
    Options options;
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_source* timer = nullptr;
    Size offered;    // what the node offers now
    Size negotiated; // the format the link settled on
    std::vector<uint8_t> picture;
    int stride = 0;
    uint64_t frames = 0;
    bool announced = false;
    bool changing = false; // the offer changed and the link has not settled on it yet
};

// The format the node offers: one fixed format, size and rate.
const spa_pod* FormatParam(spa_pod_builder* builder, const Node& node) {
    spa_video_info_raw info{};
    info.format = node.options.Format;
    info.size =
        SPA_RECTANGLE(static_cast<uint32_t>(node.offered.Width), static_cast<uint32_t>(node.offered.Height));
    info.framerate = SPA_FRACTION(static_cast<uint32_t>(node.options.Rate), 1);
    return spa_format_video_raw_build(builder, SPA_PARAM_EnumFormat, &info);
}

void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* node = static_cast<Node*>(data);
    pw_loop* loop = pw_main_loop_get_loop(node->loop);
    if (state == PW_STREAM_STATE_ERROR) {
        std::fprintf(stderr, "stream error: %s\n", error ? error : "unknown");
        pw_main_loop_quit(node->loop);
        return;
    }
    if (state == PW_STREAM_STATE_PAUSED && !node->announced) {
        node->announced = true;
        std::fprintf(stderr, "ready: node %u\n", pw_stream_get_node_id(node->stream));
    }
    // Frames come on the node's own clock while a consumer is linked, none otherwise.
    timespec start{0, 0};
    timespec period{0, 0};
    if (state == PW_STREAM_STATE_STREAMING) {
        start.tv_nsec = 1;
        period.tv_nsec = 1'000'000'000L / node->options.Rate;
    }
    pw_loop_update_timer(loop, node->timer, &start, &period, false);
}

void OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* node = static_cast<Node*>(data);
    if (id != SPA_PARAM_Format || !param) {
        return;
    }
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) {
        pw_stream_set_error(node->stream, -EINVAL, "unreadable format");
        return;
    }
    node->negotiated = {static_cast<int>(info.size.width), static_cast<int>(info.size.height)};
    node->changing = false;
    Size drawn = node->options.Picture.Width > 0 ? node->options.Picture : node->negotiated;
    node->picture = Draw(node->options.Pattern, node->options.Format, drawn);
    node->stride = LayoutOf(node->options.Format, drawn).Stride[0];
    std::fprintf(stderr, "format: %dx%d, pictures %dx%d\n", node->negotiated.Width, node->negotiated.Height,
                 drawn.Width, drawn.Height);

    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[2];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
        SPA_POD_Int(static_cast<int>(node->picture.size())), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(node->stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    pw_stream_update_params(node->stream, params, 2);
}

void OnProcess(void* data) {
    auto* node = static_cast<Node*>(data);
    if (node->changing) {
        return; // no more pictures in the format the node no longer offers
    }
    pw_buffer* buffer = pw_stream_dequeue_buffer(node->stream);
    if (!buffer) {
        // Every buffer is with the consumer: this frame is dropped, and said so for a test's log.
        std::fprintf(stderr, "frame %llu dropped: no free buffer\n",
                     static_cast<unsigned long long>(node->frames));
        return;
    }
    spa_buffer* spa = buffer->buffer;
    spa_data& plane = spa->datas[0];
    if (plane.data) {
        size_t bytes = std::min<size_t>(plane.maxsize, node->picture.size());
        std::memcpy(plane.data, node->picture.data(), bytes);
        plane.chunk->offset = 0;
        plane.chunk->size = static_cast<uint32_t>(bytes);
        plane.chunk->stride = node->stride;
        plane.chunk->flags = 0;
    }
    if (auto* header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(spa, SPA_META_Header, sizeof(spa_meta_header)))) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        header->pts = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        header->flags = 0;
        header->seq = node->frames;
        header->dts_offset = 0;
    }
    pw_stream_queue_buffer(node->stream, buffer);
    ++node->frames;
    if (node->options.ChangeAfter > 0 && node->frames == node->options.ChangeAfter) {
        // From now on the node offers only the other size, as a camera switched to another mode: the
        // link has to settle on it again, and a consumer that cannot follow gets no more frames.
        node->offered = node->options.ChangeTo;
        node->changing = true;
        uint8_t pod[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
        const spa_pod* params[1] = {FormatParam(&builder, *node)};
        pw_stream_update_params(node->stream, params, 1);
        std::fprintf(stderr, "offering %dx%d\n", node->offered.Width, node->offered.Height);
    }
}

void OnTimer(void* data, uint64_t expirations) {
    auto* node = static_cast<Node*>(data);
    if (expirations > 1) {
        std::fprintf(stderr, "frame %llu late: %llu frame periods missed\n",
                     static_cast<unsigned long long>(node->frames),
                     static_cast<unsigned long long>(expirations - 1));
    }
    pw_stream_trigger_process(node->stream);
}

void OnQuitSignal(void* data, int) {
    pw_main_loop_quit(static_cast<Node*>(data)->loop);
}

bool ParseSize(const std::string& text, Size& size) {
    int width = 0, height = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &width, &x, &height) != 3 || x != 'x' || width <= 0 ||
        height <= 0) {
        return false;
    }
    size = {width, height};
    return true;
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        size_t equals = argument.find('=');
        if (argument.rfind("--", 0) != 0 || equals == std::string::npos) {
            std::fprintf(stderr, "unexpected argument: %s\n", argv[i]);
            return false;
        }
        std::string key = argument.substr(2, equals - 2);
        std::string value = argument.substr(equals + 1);
        bool good = true;
        if (key == "name") {
            options.Name = value;
        } else if (key == "format") {
            good = value == "YUY2" || value == "I420";
            options.Format = value == "I420" ? SPA_VIDEO_FORMAT_I420 : SPA_VIDEO_FORMAT_YUY2;
        } else if (key == "size") {
            good = ParseSize(value, options.Offered);
        } else if (key == "rate") {
            options.Rate = std::atoi(value.c_str());
            good = options.Rate > 0 && options.Rate <= 240;
        } else if (key == "pattern") {
            options.Pattern = value;
            good = value == "smpte" || value == "red";
        } else if (key == "location") {
            options.Location = value;
        } else if (key == "picture") {
            good = ParseSize(value, options.Picture);
        } else if (key == "change-after") {
            options.ChangeAfter = std::strtoull(value.c_str(), nullptr, 10);
            good = options.ChangeAfter > 0;
        } else if (key == "change-to") {
            good = ParseSize(value, options.ChangeTo);
        } else {
            good = false;
        }
        if (!good) {
            std::fprintf(stderr, "bad option: %s\n", argv[i]);
            return false;
        }
    }
    if (options.Name.empty() || (options.ChangeAfter > 0) != (options.ChangeTo.Width > 0)) {
        std::fprintf(stderr,
                     "usage: vek-test-camera --name=NAME [--format=YUY2|I420] [--size=WxH] [--rate=N] "
                     "[--pattern=smpte|red] [--location=L] [--picture=WxH] [--change-after=N "
                     "--change-to=WxH]\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Node node;
    if (!Parse(argc, argv, node.options)) {
        return 2;
    }
    node.offered = node.options.Offered;
    pw_init(&argc, &argv);

    node.loop = pw_main_loop_new(nullptr);
    if (!node.loop) {
        std::fprintf(stderr, "cannot make a PipeWire loop\n");
        return 1;
    }
    pw_loop* loop = pw_main_loop_get_loop(node.loop);
    pw_loop_add_signal(loop, SIGTERM, OnQuitSignal, &node);
    pw_loop_add_signal(loop, SIGINT, OnQuitSignal, &node);
    node.timer = pw_loop_add_timer(loop, OnTimer, &node);

    pw_properties* properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
                          "Camera", PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, "vek-test-camera",
                          PW_KEY_NODE_DESCRIPTION, node.options.Name.c_str(), nullptr);
    if (!node.options.Location.empty()) {
        pw_properties_set(properties, "api.libcamera.location", node.options.Location.c_str());
    }
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = OnStateChanged;
    events.param_changed = OnParamChanged;
    events.process = OnProcess;
    node.stream = pw_stream_new_simple(loop, "vek-test-camera", properties, &events, &node);
    if (!node.stream) {
        std::fprintf(stderr, "cannot make a PipeWire stream\n");
        pw_main_loop_destroy(node.loop);
        return 1;
    }

    uint8_t pod[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
    const spa_pod* params[1] = {FormatParam(&builder, node)};
    // A driver: the node runs on its own timer, as a camera does, with nothing else in the graph.
    int connected = pw_stream_connect(
        node.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    int status = 0;
    if (connected < 0) {
        std::fprintf(stderr, "cannot connect to PipeWire: %s\n", std::strerror(-connected));
        status = 1;
    } else {
        pw_main_loop_run(node.loop);
    }
    pw_stream_destroy(node.stream);
    pw_main_loop_destroy(node.loop);
    pw_deinit();
    return status;
}
