#include "platform/media/RecordingSink.h"

#include "platform/media/CodecLibrary.h"

#include "platform/foundation/PlatformError.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace vek::media {

namespace {

std::mutex factoryMutex;
RecordingSinkFactory currentFactory;
RecordingNoticeHandler currentNoticeHandler; // guarded by factoryMutex

} // namespace

RecordingSinkFactory SetRecordingSinkFactory(RecordingSinkFactory factory) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(currentFactory, std::move(factory));
}

RecordingNoticeHandler SetRecordingNoticeHandler(RecordingNoticeHandler handler) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(currentNoticeHandler, std::move(handler));
}

void ReportRecordingNotice(const std::string& text) {
    RecordingNoticeHandler handler;
    {
        std::lock_guard lock(factoryMutex);
        handler = currentNoticeHandler;
    }
    if (handler) {
        handler(text);
    } else {
        std::fprintf(stderr, "vek-camera: %s\n", text.c_str());
    }
}

std::unique_ptr<IRecordingSink> OpenRecordingSink(const RecordingSinkSettings& settings) {
    RecordingSinkFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = currentFactory;
    }
    std::unique_ptr<IRecordingSink> sink;
    if (factory) {
        sink = factory(settings);
    } else if (const CodecFunctions* codecs = Codecs();
               codecs != nullptr && codecs->OpenRecordingSink != nullptr) {
        sink = codecs->OpenRecordingSink(settings);
    } else {
        foundation::Throw(foundation::ErrorKind::NotSupported,
                          "videos cannot be recorded: " + CodecProblem());
    }
    if (!sink) {
        foundation::Throw(foundation::ErrorKind::General, "the recorder could not be opened");
    }
    return sink;
}

} // namespace vek::media
