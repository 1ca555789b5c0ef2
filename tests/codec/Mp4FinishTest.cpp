// The recorder's file from open to finish: the finished header, kills during the finish, a
// folder deeper than any path, a disk or file-size limit that fills up, and host-paced frames.
#include "CodecTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/media/codec/Mp4Recorder.h"
#include "platform/storage/StorageNames.h"
#include "platform/storage/TemporaryFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace vek::media {
namespace {

using foundation::PlatformError;
using testing::MakeFrame;
using testing::Probe;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// The top-level boxes of an MP4 file, read independently of FFmpeg; `Whole` tells whether they
// tile the file exactly (no box cut short, nothing after the last).
struct Boxes {
    // Box types in file order; after a damaged box, just those that came before it.
    std::vector<std::string> Types;
    bool Whole = false;
};

// Walks from box to box by their sizes without looking inside. Every early return leaves Whole
// false, so a cut-off file still yields its intact leading boxes.
Boxes ReadBoxes(const std::string& path) {
    std::vector<uint8_t> bytes = testing::ReadBytes(path);
    Boxes boxes;
    size_t at = 0;
    // Reads a big-endian number of `count` bytes; the caller checks beforehand that they lie
    // within the file.
    auto be = [&](size_t offset, int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 8 | bytes[offset + i];
        }
        return value;
    };
    // A box header takes 8 bytes: a 32-bit size, which includes the header, and a four-letter
    // type.
    while (at + 8 <= bytes.size()) {
        uint64_t size = be(at, 4);
        std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        // Size 1 means that the real size follows the type as a 64-bit number; size 0 means that
        // the box runs to the end of the file.
        if (size == 1) {
            if (at + 16 > bytes.size()) {
                return boxes;
            }
            size = be(at + 8, 8);
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        // A size below 8 could not even cover the header, and a size of 0 here would keep the loop
        // in place forever. A box reaching past the end has been cut short.
        if (size < 8 || at + size > bytes.size()) {
            return boxes;
        }
        boxes.Types.push_back(type);
        at += size;
    }
    // One to seven stray bytes after the last box end the loop with `at` short of the file size,
    // so they count as not whole; so does an empty file.
    boxes.Whole = at == bytes.size() && !boxes.Types.empty();
    return boxes;
}

// Gives the position of the first box of this type, or -1 when there is none.
int IndexOf(const Boxes& boxes, const std::string& type) {
    for (size_t i = 0; i < boxes.Types.size(); ++i) {
        if (boxes.Types[i] == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Command-line tools end their output with a newline, which would spoil an exact comparison such
// as the one with "90".
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Waits for each frame before making the next, so the number of frames in the file is exact.
void RecordWaiting(Mp4Recorder& recorder, int width, int height, int frames) {
    for (int index = 0; index < frames; ++index) {
        recorder.PushFrameAndWait(MakeFrame(width, height, index));
    }
}

TEST(Mp4FinishTest, TheFinishedVideoStatesItsDurationAndIndexesEverySampleInItsHeader) {
    ScratchFolder folder;
    std::string path = folder.File("video.mp4");
    auto recorder = Mp4Recorder::Open({path, 320, 240, 30, 90});
    RecordWaiting(*recorder, 320, 240, 90);
    recorder->Finish();

    // exiftool trusts the header only: 90 frames at 30 a second are 3 seconds.
    std::string duration = Trim(testing::Run({"exiftool", "-s3", "-n", "-Duration", path}).Output);
    // Empty output, as when the tool did not run, must stop the test here, because std::stod would
    // throw on it.
    ASSERT_FALSE(duration.empty());
    EXPECT_NEAR(std::stod(duration), 3.0, 0.05);
    std::string counted =
        Trim(testing::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=nb_frames", "-of", "default=nw=1:nk=1", path})
                 .Output);
    EXPECT_EQ(counted, "90") << "the sample index lists every frame";
    // The count above comes from the index; this one comes from decoding, so the two together show
    // that the indexed samples are really there.
    EXPECT_EQ(Probe(path).FramesRead, 90);
    // ffprobe counts counter-clockwise, so the 90 given to the recorder reads as -90 here, while
    // ReadStoredRotation gives back the 90 itself.
    EXPECT_EQ(Probe(path).Rotation, -90) << "the display matrix is kept";
    EXPECT_EQ(ReadStoredRotation(path), 90);

    Boxes boxes = ReadBoxes(path);
    EXPECT_TRUE(boxes.Whole);
    EXPECT_EQ(IndexOf(boxes, "moof"), -1) << "no fragments are left";
    // Needed before the comparison below: a missing box has index -1, which would pass as coming
    // first.
    ASSERT_GE(IndexOf(boxes, "moov"), 0);
    EXPECT_LT(IndexOf(boxes, "moov"), IndexOf(boxes, "mdat")) << "the header comes before the samples";
    EXPECT_EQ(std::vector<std::string>{"video.mp4"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }()) << "no temporary is left beside it";
}

// The hook receives only the step just reached, so the step to die at is handed over in this
// variable. Each child sets its own copy after the fork; the parent's stays as it is.
FinishStep killAt = FinishStep::FragmentsComplete;
// SIGKILL cannot be caught, so no destructor or handler gets to tidy up, just as when the system
// kills the process.
void KillAtStep(FinishStep step) {
    if (step == killAt) {
        raise(SIGKILL);
    }
}

TEST(Mp4FinishTest, AKillAtAnyStepOfTheFinishLeavesThePlayableVideoUnderItsName) {
    // Every step gets a fresh folder and a child of its own, since each kill ends the process that
    // records.
    for (FinishStep step : {FinishStep::FragmentsComplete, FinishStep::TemporaryCreated,
                            FinishStep::TemporaryWritten, FinishStep::Renamed}) {
        ScratchFolder folder;
        std::string path = folder.File("killed.mp4");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAt = step;
            SetFinishStepHook(&KillAtStep);
            try {
                auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 270});
                RecordWaiting(*recorder, 160, 96, 30);
                recorder->Finish();
            } catch (...) {
            }
            // Reached only when the hook did not fire. The child then exits normally, and the
            // WIFSIGNALED check in the parent fails.
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        int index = static_cast<int>(step);
        ASSERT_TRUE(WIFSIGNALED(status)) << "step " << index;

        testing::ProbedVideo probed = Probe(path);
        ASSERT_TRUE(probed.Readable) << "step " << index;
        // All 30 frames were complete before the finish began, so none may be missing, whichever
        // step was interrupted.
        EXPECT_EQ(probed.FramesRead, 30) << "step " << index;
        // Recorded with 270: counter-clockwise that is -270, the same turn as 90.
        EXPECT_EQ(probed.Rotation, 90) << "step " << index;
        EXPECT_TRUE(ReadBoxes(path).Whole) << "step " << index;

        // What else the kill left is a temporary of ours, which the next start removes.
        int dirFd = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "killed.mp4" || storage::IsTemporaryName(name)) << name;
        }
        // Does what the next start would do; afterwards the video must be the only entry in the
        // folder.
        storage::RecoverLeftoverFiles(dirFd);
        close(dirFd);
        EXPECT_EQ(
            std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
            << "step " << index;
    }
}

TEST(Mp4FinishTest, AFolderDeeperThanAnyPathTakesTheRecordingThroughItsDescriptor) {
    ScratchFolder scratch;
    fs::path base = fs::path(scratch.File("x")).parent_path();
    // 200 characters are a valid name for one folder; only the whole chain grows too long.
    const std::string component(200, 'd');
    std::vector<int> fds{open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    ASSERT_GE(fds.back(), 0);
    size_t length = base.string().size();
    // Each level adds 201 characters, the name and its slash. With a PATH_MAX of 4096 and a base
    // of 30 characters the loop stops after 22 levels, at 4452.
    while (length <= PATH_MAX + 200) {
        // Each folder is made and opened relative to the one above it, because no call accepts the
        // full path at this depth.
        ASSERT_EQ(mkdirat(fds.back(), component.c_str(), 0755), 0);
        fds.push_back(openat(fds.back(), component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(fds.back(), 0);
        length += component.size() + 1;
    }
    {
        // The file is given as a bare name together with the descriptor of its folder. The inner
        // block destroys the recorder before the folders are taken down.
        auto recorder = Mp4Recorder::Open({"deep.mp4", 160, 96, 30, 360, fds.back()});
        RecordWaiting(*recorder, 160, 96, 10);
        recorder->Finish();
    }
    // ffprobe reaches the file through this process's descriptor of the folder.
    std::string reachable =
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fds.back()) + "/deep.mp4";
    EXPECT_EQ(Probe(reachable).FramesRead, 10);
    EXPECT_GT(length, static_cast<size_t>(PATH_MAX));

    // The scratch folder cannot remove what no path reaches: take it down from the bottom.
    unlinkat(fds.back(), "deep.mp4", 0);
    // A folder can be removed only when it is empty, so the deepest goes first, each through its
    // parent's descriptor. Level 0 is the scratch folder itself, which its own destructor removes.
    for (size_t level = fds.size() - 1; level > 0; --level) {
        close(fds[level]);
        unlinkat(fds[level - 1], component.c_str(), AT_REMOVEDIR);
    }
    close(fds[0]);
}

// A filled-up disk, or a file-size limit, in the middle of a recording.
struct Failure {
    // Guards Message while the recorder's callback fills it in.
    std::mutex Mutex;
    std::string Message;
    // Set after Message, so whoever sees it true finds the text in place. Being atomic, it can be
    // polled by the pushing loop without the lock.
    std::atomic<bool> Seen{false};
};

// Records until writing fails; returns the frames pushed.
int RecordUntilFailure(const std::string& path, Failure& failure) {
    Mp4RecorderSettings settings{path, 320, 240, 30, 360};
    settings.OnFailure = [&failure](const std::string& message) {
        std::lock_guard lock(failure.Mutex);
        failure.Message = message;
        failure.Seen = true;
    };
    auto recorder = Mp4Recorder::Open(settings);
    int pushed = 0;
    // A frame's write has been tried when PushFrameAndWait returns, so the report is in by then.
    while (!failure.Seen && pushed < 20000) {
        recorder->PushFrameAndWait(MakeFrame(320, 240, pushed));
        ++pushed;
    }
    try {
        recorder->Finish();
    } catch (const PlatformError&) {
        return pushed; // the failure, again, for whoever finishes
    }
    return -1;
}

// A tmpfs of 256 KiB mounted on a folder. Mounting needs privileges that a test run may lack, so a
// failure is kept as text for the test to skip on.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path) : _path(path) {
        fs::create_directories(path);
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") != 0) {
            _error = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (_error.empty()) {
            // Detaches the file system even if something still has it open. The test declares this
            // object after its scratch folder, so the unmount comes before the folder is removed.
            umount2(_path.c_str(), MNT_DETACH);
        }
    }
    const std::string& Error() const { return _error; }

private:
    std::string _path;
    std::string _error;
};

TEST(Mp4FinishTest, ADiskThatFillsUpEndsTheFileAtItsLastWholeFragmentAndSaysSoAtOnce) {
    ScratchFolder scratch;
    std::string disk = scratch.File("disk");
    SmallDisk mounted(disk);
    if (!mounted.Error().empty()) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << mounted.Error();
    }
    std::string path = disk + "/full.mp4";
    Failure failure;
    int pushed = RecordUntilFailure(path, failure);
    ASSERT_TRUE(failure.Seen) << "the disk never filled up";
    EXPECT_GT(pushed, 1) << "the failure is reported by the finish too";
    // The message must name the system's own reason, so that a full disk can be told from other
    // failures.
    EXPECT_NE(failure.Message.find(std::strerror(ENOSPC)), std::string::npos) << failure.Message;

    Boxes boxes = ReadBoxes(path);
    EXPECT_TRUE(boxes.Whole) << "no box is cut short";
    // A finished file has no moof box, so finding one shows that the recording kept its fragmented
    // form.
    EXPECT_GE(IndexOf(boxes, "moof"), 0);
    testing::ProbedVideo probed = Probe(path);
    ASSERT_TRUE(probed.Readable);
    EXPECT_GE(probed.FramesRead, 1);

    // The disk is now full to the last byte: a later recording fails at its open, leaving nothing.
    {
        int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(filler, 0);
        // Whole blocks fill the disk quickly; single bytes then use up whatever room is smaller
        // than a block.
        std::vector<char> block(4096, 'f');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, block.data(), 1) > 0) {
        }
        close(filler);
    }
    // Open itself must fail when there is no room for the beginning of a file, and it must take
    // away the empty file it may have made.
    EXPECT_THROW(Mp4Recorder::Open({disk + "/later.mp4", 320, 240, 30, 360}), PlatformError);
    EXPECT_FALSE(fs::exists(disk + "/later.mp4"));
}

TEST(Mp4FinishTest, AFileSizeLimitEndsTheFileAtItsLastWholeFragmentAndSaysSoAtOnce) {
    ScratchFolder scratch;
    std::string path = scratch.File("limited.mp4");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The limit and the ignored signal apply to a whole process, so they are set in a child and
    // leave the other tests alone.
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the process lives on and sees EFBIG
        // Soft and hard limit alike: no file may grow beyond 262 144 bytes.
        rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        Failure failure;
        int pushed = RecordUntilFailure(path, failure);
        bool named = failure.Message.find(std::strerror(EFBIG)) != std::string::npos;
        // Expectations that fail in a child would not reach the parent's report, so the outcome is
        // packed into the exit code.
        _exit(failure.Seen && pushed > 1 && named ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the limit was not reported as it was hit";
    EXPECT_TRUE(ReadBoxes(path).Whole);
    EXPECT_LE(fs::file_size(path), 256u * 1024u);
    EXPECT_GE(Probe(path).FramesRead, 1);
}

TEST(Mp4FinishTest, FramesPacedByTheHostAreNeverDroppedHoweverFastTheyCome) {
    ScratchFolder folder;
    std::string path = folder.File("paced.mp4");
    auto recorder = Mp4Recorder::Open({path, 1280, 720, 30, 360});
    // 120 large frames come with no pause but the wait for each write, so the encoder's speed sets
    // the pace and nothing needs to be dropped.
    RecordWaiting(*recorder, 1280, 720, 120);
    recorder->Finish();
    EXPECT_EQ(recorder->FramesWritten(), 120);
    EXPECT_EQ(recorder->FramesDropped(), 0);
    EXPECT_EQ(Probe(path).FramesRead, 120);
}

TEST(Mp4FinishTest, AFileThatHoldsSomethingIsNeverRecordedOver) {
    ScratchFolder folder;
    std::string path = folder.File("taken.mp4");
    testing::WriteBytes(path, {1, 2, 3});
    // Open must refuse before it writes: the three bytes have to be unchanged afterwards.
    EXPECT_THROW(Mp4Recorder::Open({path, 160, 96, 30, 360}), PlatformError);
    EXPECT_EQ(testing::ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    testing::WriteBytes(path, {}); // an empty file made for the recording is taken
    auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 360});
    RecordWaiting(*recorder, 160, 96, 3);
    recorder->Finish();
    EXPECT_EQ(Probe(path).FramesRead, 3);
}

} // namespace
} // namespace vek::media
