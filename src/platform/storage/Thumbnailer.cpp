/*
 * Picks a route by file extension and turns the file into JPEG bytes. Photos are read into memory
 * up to a fixed limit and handed to the imaging library; videos go by path to a decoder installed
 * at run time, whose first frame is checked, turned upright and encoded. The decoder sits in one
 * shared slot guarded by a mutex and is copied out before use. Without imaging built in, both
 * routes end in nullopt, while failed system calls throw.
 */
#include "platform/storage/Thumbnailer.h"

#include "platform/storage/StorageNames.h"
#include "platform/storage/SystemError.h"
#include "platform/storage/UniqueFd.h"
#include "platform/storage/VideoThumbnails.h"

#if VEK_STORAGE_HAS_IMAGING
#include "platform/imaging/JpegLayout.h"
#include "platform/imaging/Thumbnailer.h"
#include "platform/imaging/YuvPlanes.h"
#endif

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <mutex>
#include <string>

namespace vek::storage {

namespace {
std::mutex decoderMutex;
// Both callers hold decoderMutex for as long as they use the returned reference.
VideoFrameDecoder& InstalledDecoder() {
    static VideoFrameDecoder decoder;
    return decoder;
}

enum class SourceKind { None, Photo, Video };

SourceKind KindOf(std::string_view name) {
    std::string_view ext = Extension(name);
    if (EqualsIgnoringCase(ext, ".jpg") || EqualsIgnoringCase(ext, ".jpeg")) {
        return SourceKind::Photo;
    }
    if (EqualsIgnoringCase(ext, ".mp4")) {
        return SourceKind::Video;
    }
    return SourceKind::None;
}

// The photo's image up to its end (what follows it is never read), or nullopt when that is more
// than a thumbnail may take into memory.
std::optional<std::vector<uint8_t>> ReadPhoto(const FolderHandle& folder, const std::string& name) {
    // O_NOFOLLOW makes a symbolic link fail here with ELOOP, which is thrown as AccessDenied.
    UniqueFd fd(openat(folder.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        ThrowSystemError(errno, "cannot open \"" + name + "\"");
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0) {
        ThrowSystemError(errno, "cannot read the state of \"" + name + "\"");
    }
    if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // Size of one read and also the slack in the reservation: a 3 MiB photo reserves 4 MiB, so the
    // last read, which only reports the end of the file, fits without reallocating.
    constexpr size_t Chunk = 1 << 20;
    std::vector<uint8_t> data;
    // Room once, for all that may be read: growing by doubling would briefly hold the copy too.
    data.reserve(static_cast<size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(st.st_size) + Chunk, MaxThumbnailSourceBytes)));
#if VEK_STORAGE_HAS_IMAGING
    imaging::JpegEndFinder end;
#endif
    for (;;) {
        // Reaching the limit ends the attempt, so a file of exactly 40 MiB in which no end was
        // found is refused too.
        if (data.size() >= MaxThumbnailSourceBytes) {
            return std::nullopt;
        }
        size_t done = data.size();
        data.resize(done + std::min<size_t>(Chunk, MaxThumbnailSourceBytes - done));
        ssize_t n = pread(fd.Get(), data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            // An interrupted read delivered nothing, so the added room is dropped and the same
            // offset is tried again.
            data.resize(done);
            continue;
        }
        if (n < 0) {
            ThrowSystemError(errno, "cannot read \"" + name + "\"");
        }
        // A read may return less than asked for; trimming keeps the size equal to the offset of
        // the next read.
        data.resize(done + static_cast<size_t>(n));
        if (n == 0) {
            return data; // the end of the file: what is there is what the decoder sees
        }
#if VEK_STORAGE_HAS_IMAGING
        if (auto at = end.Find(data)) {
            data.resize(*at);
            return data;
        }
        if (end.Broken()) {
            return data; // no JPEG: the decoder says so
        }
#endif
    }
}

#if VEK_STORAGE_HAS_IMAGING
std::optional<std::vector<uint8_t>> ThumbnailOfFrame(const VideoFirstFrame& first, int targetEdge) {
    const hardware::VideoFrame* frame = first.Frame.get();
    // The size test fits 4:2:0 planes: a byte of luma per pixel plus two chroma planes of a
    // quarter each, so 640 x 480 needs 460800 bytes. Chroma halves both sides, hence the even
    // width and height. Failing frames are refused before their planes are handed on.
    if (frame == nullptr || frame->Width <= 0 || frame->Height <= 0 || frame->Width % 2 != 0 ||
        frame->Height % 2 != 0 ||
        frame->Data.size() < static_cast<size_t>(frame->Width) * static_cast<size_t>(frame->Height) * 3 / 2) {
        return std::nullopt;
    }
    imaging::YuvPlanes planes{};
    planes.Y = frame->Y();
    planes.U = frame->U();
    planes.V = frame->V();
    planes.Width = frame->Width;
    planes.Height = frame->Height;
    planes.StrideY = frame->StrideY();
    planes.StrideUV = frame->StrideUV();
    // A display matrix may hold any angle; a thumbnail turns by the nearest quarter turn.
    int quarterTurns = static_cast<int>(std::lround(first.RotationDegrees / 90.0));
    // The remainder keeps the sign in C++, so 4 is added to land in 0..3: -90 degrees is -1 turns,
    // becomes 3 and gives 270; 450 degrees is 5 turns and gives 90.
    int rotation = ((quarterTurns % 4) + 4) % 4 * 90;
    std::vector<uint8_t> jpeg = imaging::MakeFrameThumbnail(planes, rotation, targetEdge);
    if (jpeg.empty()) {
        return std::nullopt;
    }
    return jpeg;
}
#endif
} // namespace

void SetVideoFrameDecoder(VideoFrameDecoder decoder) {
    std::lock_guard lock(decoderMutex);
    InstalledDecoder() = std::move(decoder);
}

VideoFrameDecoder GetVideoFrameDecoder() {
    // The copy is made under the lock but called after it is released, so a slow decode does not
    // block SetVideoFrameDecoder, and a replacement counts from the next call.
    std::lock_guard lock(decoderMutex);
    return InstalledDecoder();
}

bool ThumbnailEncodingAvailable() {
    return VEK_STORAGE_HAS_IMAGING != 0;
}

std::optional<std::vector<uint8_t>> MakeThumbnail(const FolderHandle& folder, const std::string& name,
                                                  const std::string& path, int targetEdge) {
    switch (KindOf(name)) {
    case SourceKind::Photo: {
        std::optional<std::vector<uint8_t>> photo = ReadPhoto(folder, name);
        if (!photo || photo->empty()) {
            return std::nullopt;
        }
#if VEK_STORAGE_HAS_IMAGING
        return imaging::MakeJpegThumbnail(*photo, targetEdge);
#else
        (void)targetEdge;
        return std::nullopt;
#endif
    }
    case SourceKind::Video: {
        struct stat st {};
        // The entry itself is examined, so a symbolic link is not a regular file and yields
        // nullopt, unlike a photo link, which throws.
        if (fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ThrowSystemError(errno, "cannot find \"" + name + "\"");
        }
        if (!S_ISREG(st.st_mode) || st.st_size == 0) {
            return std::nullopt;
        }
        VideoFrameDecoder decoder = GetVideoFrameDecoder();
        // Calling an empty std::function would throw, so having no decoder is handled as having no
        // thumbnail.
        if (!decoder) {
            return std::nullopt;
        }
        // A folder deeper than any path the system takes is reached through its descriptor.
        std::string reachable =
            path.size() < PATH_MAX ? path : "/proc/self/fd/" + std::to_string(folder.Fd()) + "/" + name;
        // The /proc/self form resolves only in this process and while the folder's descriptor is
        // open.
        std::optional<VideoFirstFrame> first = decoder(reachable);
        if (!first) {
            return std::nullopt;
        }
#if VEK_STORAGE_HAS_IMAGING
        return ThumbnailOfFrame(*first, targetEdge);
#else
        return std::nullopt;
#endif
    }
    case SourceKind::None:
        break;
    }
    return std::nullopt;
}

} // namespace vek::storage
