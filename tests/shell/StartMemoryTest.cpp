// The memory of a start whatever the newest photo holds: the program is started in a child and
// its peak resident size read with wait4's resource usage. The hostile files are made by hand.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utime.h>

namespace vek::shell {
namespace {

namespace fs = std::filesystem;

struct MeasuredRun {
    int ExitCode = -1;
    long PeakKb = 0;
    nlohmann::json Page;
    nlohmann::json Gallery;
};

class StartMemory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vek-memory-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _home = pattern;
        fs::create_directories(Photos());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(_home, ignored);
    }
    fs::path Photos() const { return _home / "Pictures" / "VEK"; }

    MeasuredRun Start(const std::string& script) {
        fs::path scriptPath = _home / "script.txt";
        std::ofstream(scriptPath) << script;
        fs::path out = _home / "out.txt";
        std::string home = "HOME=" + _home.string();
        std::string config = "XDG_CONFIG_HOME=" + (_home / "config").string();
        std::string data = "XDG_DATA_HOME=" + (_home / "data").string();
        MeasuredRun run;
        pid_t child = fork();
        if (child == 0) {
            putenv(home.data());
            putenv(config.data());
            putenv(data.data());
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(fd, STDOUT_FILENO);
            const char* argv[] = {VEK_CAMERA_BINARY, "--cameras",        "rear,front", "--headless",
                                  "--script",        scriptPath.c_str(), nullptr};
            execv(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child) {
            ADD_FAILURE() << "wait4 failed";
            return run;
        }
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.PeakKb = usage.ru_maxrss;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            auto value = nlohmann::json::parse(line, nullptr, false);
            if (value.is_object() && value.contains("page")) {
                run.Page = value["page"];
            } else if (value.is_object() && value.value("element", "") == "GalleryButton") {
                run.Gallery = value;
            }
        }
        return run;
    }

    // Makes `name` the newest photo of the folder.
    void MakeNewest(const std::string& name) {
        utimbuf times{};
        times.actime = times.modtime = std::time(nullptr) + 3600;
        ASSERT_EQ(utime((Photos() / name).c_str(), &times), 0);
    }

    fs::path _home;
};

void Append(std::string& out, std::initializer_list<int> bytes) {
    for (int b : bytes) {
        out += static_cast<char>(b);
    }
}

// A progressive 9000x9000 JPEG holding only its DC scan, every block flat: a quarter of a
// megabyte that a plain decode meets with a whole-image coefficient buffer of 243 MB.
std::string HugeProgressiveJpeg() {
    std::string jpeg;
    Append(jpeg, {0xFF, 0xD8});
    Append(jpeg, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    jpeg.append(64, '\x01');
    // SOF2: 8 bits, 9000 x 9000, three components, luma sampled 2x2.
    Append(jpeg, {0xFF, 0xC2, 0x00, 0x11, 0x08, 0x23, 0x28, 0x23, 0x28, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11,
                  0x00, 0x03, 0x11, 0x00});
    // One DC table with one code: "0" for a difference of category 0.
    Append(jpeg, {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01});
    jpeg.append(15, '\0');
    Append(jpeg, {0x00});
    // The DC scan of all three components.
    Append(jpeg, {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00});
    const uint64_t mcus = 563ull * 563ull; // ceil(9000 / 16) squared
    const uint64_t bits = mcus * 6;        // four luma and two chroma blocks, one bit each
    jpeg.append(bits / 8, '\0');
    if (bits % 8 != 0) {
        jpeg += static_cast<char>((1 << (8 - bits % 8)) - 1); // padded with one bits
    }
    Append(jpeg, {0xFF, 0xD9});
    return jpeg;
}

void WriteWithTail(const fs::path& path, const std::string& content, uint64_t tailBytes) {
    std::ofstream(path, std::ios::binary) << content;
    if (tailBytes > 0) {
        // Sparse: the disk holds nothing of it, but a reader of the whole file gets every byte.
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(content.size() + tailBytes)), 0);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

TEST_F(StartMemory, AStartStaysUnder150MegabytesWhateverTheNewestPhotoHolds) {
    const std::string dump = "wait 100\ndump\n";
    MeasuredRun first = Start("wait 100\nclick TakeButton\nwait 100\n");
    ASSERT_EQ(first.ExitCode, 0);
    std::vector<std::string> photos;
    for (const auto& entry : fs::directory_iterator(Photos())) {
        photos.push_back(entry.path().filename().string());
    }
    if (photos.size() != 1) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    std::string photo;
    {
        std::ifstream in(Photos() / photos[0], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        photo = text.str();
    }
    MeasuredRun normal = Start(dump);
    ASSERT_EQ(normal.ExitCode, 0);
    ASSERT_EQ(normal.Gallery["Visibility"], "Visible");

    const uint64_t tail = 250ull << 20;
    const struct {
        const char* name;
        std::string content;
        uint64_t tail;
        bool thumbnail; // whether the gallery can still show it
    } table[] = {
        {"VEKPhoto_29990101010101.jpg", photo, tail, true},
        {"VEKPhoto_29990101010102.jpg", HugeProgressiveJpeg(), 0, false},
        {"VEKPhoto_29990101010103.jpg", HugeProgressiveJpeg(), tail, false},
    };
    for (const auto& row : table) {
        fs::remove_all(Photos());
        fs::create_directories(Photos());
        std::ofstream(Photos() / photos[0], std::ios::binary) << photo;
        WriteWithTail(Photos() / row.name, row.content, row.tail);
        MakeNewest(row.name);
        MeasuredRun run = Start(dump);
        ASSERT_EQ(run.ExitCode, 0) << row.name;
        ASSERT_TRUE(run.Page["LastFileCreated"].is_string()) << row.name;
        EXPECT_EQ(fs::path(run.Page["LastFileCreated"].get<std::string>()).filename(), row.name);
        if (row.thumbnail) {
            EXPECT_EQ(run.Gallery["Visibility"], "Visible")
                << row.name << ": the image before the tail is whole";
        }
        std::printf("%s: peak %ld KB (a start with a plain photo: %ld KB)\n", row.name, run.PeakKb,
                    normal.PeakKb);
        EXPECT_LE(run.PeakKb, normal.PeakKb + 100 * 1024) << row.name;
        if (!Sanitized) {
            EXPECT_LE(run.PeakKb, 150 * 1024) << row.name;
        }
    }
}

} // namespace
} // namespace vek::shell
