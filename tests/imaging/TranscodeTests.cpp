// The transcoding encoder: the orientation tag is spliced into the EXIF data and the compressed
// image is copied bit for bit.
#include "ImagingTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/BitmapEncoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/JpegLayout.h"
#include "platform/storage/StorageFolder.h"

#include "support/ProcessRun.h"
#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace vek::imaging {
namespace {

using foundation::ErrorKind;
using foundation::PlatformError;
using foundation::PropertyType;
using foundation::PropertyValue;
using testing::Finish;
using testing::TempDir;
using testing::TestFrame;

// The stream is handed on without a seek after the write. The decoder takes it like that: the
// position test below shows that it reads from the start wherever the stream stands.
std::shared_ptr<storage::InMemoryRandomAccessStream> StreamOf(std::span<const uint8_t> bytes) {
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    stream->Write(bytes);
    return stream;
}

// Returns the bytes from the scan offset to the end of the file, as a view into the argument, so
// the caller's buffer must outlive the result. A failed parse is recorded with EXPECT, because
// ASSERT cannot be used in a function that returns a value, and gives an empty span.
std::span<const uint8_t> FromScan(std::span<const uint8_t> jpeg) {
    const auto layout = ParseJpegLayout(jpeg);
    EXPECT_TRUE(layout.has_value());
    return layout ? jpeg.subspan(layout->ScanOffset) : std::span<const uint8_t>{};
}

// The value and its declared type are separate arguments, as BitmapTypedValue takes them
// separately, so the caller must pass a matching pair. The refusal test below builds its own sets
// to break that match.
std::unique_ptr<BitmapPropertySet> OrientationSet(PropertyValue value, PropertyType type) {
    auto set = std::make_unique<BitmapPropertySet>();
    set->Add("System.Photo.Orientation", BitmapTypedValue(std::move(value), type));
    return set;
}

// Exiv2 reading the written bytes, as an independent reader of the EXIF data.
struct ExifReadBack {
    // Stays -1 when the tag is absent. That is outside the valid 1 to 8, so a lost tag cannot pass
    // for a written one.
    long Orientation = -1;
    std::string Software;
    size_t PreviewBytes = 0;
};
ExifReadBack ReadBack(const std::vector<uint8_t>& jpeg) {
    auto opened = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    // Ownership moves into a std::unique_ptr, so the image is freed on return.
    std::unique_ptr<Exiv2::Image> image(opened.release());
    // The EXIF data is empty until the metadata has been read, so this has to come before the
    // lookups.
    image->readMetadata();
    ExifReadBack result;
    auto& exif = image->exifData();
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end()) {
        // The stored type is checked as well as the number: toLong would give 6 for a wider
        // integer too, although the tag is meant to be a 16-bit value.
        EXPECT_EQ(it->typeId(), Exiv2::unsignedShort);
        result.Orientation = it->toLong();
    }
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Software")); it != exif.end()) {
        result.Software = it->toString();
    }
    // An image without an embedded thumbnail gives an empty buffer, hence a size of 0.
    result.PreviewBytes = Exiv2::ExifThumbC(exif).copy().size_;
    return result;
}

// exiftool, when installed, as a second reader; -1 when it is missing.
int ExiftoolOrientation(const std::filesystem::path& path) {
    // -s3 prints the bare value without a tag name and -n prints it as a number, so the output is
    // something like "6", which atoi can read.
    auto result = testsupport::Run({"exiftool", "-s3", "-Orientation", "-n", path.string()});
    return result.ExitCode == 0 && !result.Output.empty() ? std::atoi(result.Output.c_str()) : -1;
}

// GoogleTest builds a new fixture for each test, so each one gets its own folder and frame.
class TranscodeTest : public ::testing::Test {
protected:
    // The whole save road: decoder over the captured stream, encoder into a new photo file of a
    // real folder, one tag.
    std::filesystem::path Save(std::span<const uint8_t> jpeg, uint16_t orientation) {
        auto input = StreamOf(jpeg);
        auto decoder = Finish(BitmapDecoder::CreateAsync(input));
        auto folder = Finish(storage::StorageFolder::GetFolderFromPathAsync(_dir.Path().string()));
        // The name may be changed to avoid a collision, so the path that Save returns is taken
        // from the file and not put together from "photo.jpg".
        auto file = Finish(
            folder->CreateFileAsync("photo.jpg", storage::CreationCollisionOption::GenerateUniqueName));
        auto output = Finish(file->OpenAsync(storage::FileAccessMode::ReadWrite));
        auto encoder = Finish(BitmapEncoder::CreateForTranscodingAsync(output, decoder));
        const auto set = OrientationSet(PropertyValue::CreateUInt16(orientation), PropertyType::UInt16);
        // The tag has to be set before the flush: the flush writes the image out, and a second one
        // is refused.
        Finish(encoder->BitmapProperties().SetPropertiesAsync(*set));
        Finish(encoder->FlushAsync());
        // Closed before the path is returned, so the callers read the file back with no writer
        // open on it.
        output->Close();
        input->Close();
        return file->Path();
    }

    TempDir _dir;
    TestFrame _frame{640, 480};
};

class TranscodeOrientationTest : public TranscodeTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(TranscodeOrientationTest, WritesTheTagAndCopiesTheCompressedDataUnchanged) {
    const auto captured = EncodeCameraJpeg(_frame.Planes());
    const auto path = Save(captured, GetParam());
    const auto saved = testing::ReadFile(path);

    const auto savedScan = FromScan(saved);
    const auto capturedScan = FromScan(captured);
    // The sizes must match before the comparison below, because std::equal with three iterators
    // takes the second range to be at least as long as the first.
    ASSERT_EQ(savedScan.size(), capturedScan.size());
    EXPECT_TRUE(std::equal(savedScan.begin(), savedScan.end(), capturedScan.begin()));

    const auto exif = ReadBack(saved);
    EXPECT_EQ(exif.Orientation, GetParam());
    EXPECT_EQ(exif.Software, "VEK Camera") << "the other metadata is kept";
    EXPECT_GT(exif.PreviewBytes, 0u) << "the embedded preview is kept";
    // A result of -1 skips this check, so the test also runs where exiftool is not installed. The
    // Exiv2 checks above have been made by then.
    if (const int byExiftool = ExiftoolOrientation(path); byExiftool != -1) {
        EXPECT_EQ(byExiftool, GetParam());
    }
}

// These are the four EXIF orientations that turn the image without mirroring it: upright, 180
// degrees, and a quarter turn either way.
INSTANTIATE_TEST_SUITE_P(PhotoOrientations, TranscodeOrientationTest, ::testing::Values(1, 3, 6, 8));

TEST_F(TranscodeTest, AddsExifToAJpegThatHasNone) {
    const auto bare = EncodeJpeg(_frame.Planes());
    // Makes sure of the starting point: with no EXIF block in the input, the encoder has to add
    // one and cannot just change an existing tag.
    ASSERT_TRUE(ParseJpegLayout(bare)->Exif.empty());
    const auto saved = testing::ReadFile(Save(bare, 6));
    EXPECT_EQ(ReadBack(saved).Orientation, 6);
    const auto a = FromScan(saved), b = FromScan(bare);
    // The added EXIF data moves the scan further into the saved file, so each side is compared
    // from its own scan offset. With four iterators a difference in length fails too.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
}

TEST_F(TranscodeTest, DecoderReadsFromTheStreamStartWhateverItsPosition) {
    const auto jpeg = EncodeJpeg(_frame.Planes());
    // The start, a point inside the data and the very end. From the last one, a decoder that read
    // on from the current position would find no bytes.
    for (uint64_t position : {uint64_t{0}, uint64_t{100}, uint64_t(jpeg.size())}) {
        auto stream = StreamOf(jpeg);
        stream->Seek(position);
        auto decoder = Finish(BitmapDecoder::CreateAsync(stream));
        EXPECT_EQ(decoder->PixelWidth(), 640u);
        EXPECT_EQ(decoder->PixelHeight(), 480u);
        EXPECT_EQ(*decoder->EncodedData(), jpeg);
    }
}

TEST_F(TranscodeTest, InputThatIsNotAnImageIsRefusedWithAClearError) {
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // Empty input and input with the wrong content must end in the same error kind, with a message
    // that mentions an image.
    for (const auto& bytes : {std::vector<uint8_t>{}, text}) {
        std::string message;
        EXPECT_EQ(testing::FailureKind(BitmapDecoder::CreateAsync(StreamOf(bytes)), &message),
                  ErrorKind::InvalidArgument);
        EXPECT_NE(message.find("image"), std::string::npos) << message;
    }
}

// One refused call and the error it must give. Value and Type are separate, so that a case can
// declare a type its value does not have.
struct RefusedProperty {
    const char* Name;
    PropertyValue Value;
    PropertyType Type;
    ErrorKind Kind;
};

TEST_F(TranscodeTest, RefusesOtherPropertiesAndKeepsTheImageUnchanged) {
    // The cases are an unknown name, a valid number in a wider type, a string declared as UInt16,
    // and the numbers just outside 1 to 8 on either side. Only the unknown name gives
    // NotSupported.
    const RefusedProperty cases[] = {
        {"System.Photo.DateTaken", PropertyValue::CreateUInt16(1), PropertyType::UInt16,
         ErrorKind::NotSupported},
        {"System.Photo.Orientation", PropertyValue::CreateUInt32(6), PropertyType::UInt32,
         ErrorKind::InvalidArgument},
        {"System.Photo.Orientation", PropertyValue::CreateString("6"), PropertyType::UInt16,
         ErrorKind::InvalidArgument},
        {"System.Photo.Orientation", PropertyValue::CreateUInt16(0), PropertyType::UInt16,
         ErrorKind::InvalidArgument},
        {"System.Photo.Orientation", PropertyValue::CreateUInt16(9), PropertyType::UInt16,
         ErrorKind::InvalidArgument},
    };
    const auto jpeg = EncodeCameraJpeg(_frame.Planes());
    auto decoder = Finish(BitmapDecoder::CreateAsync(StreamOf(jpeg)));
    auto output = std::make_shared<storage::InMemoryRandomAccessStream>();
    // One encoder goes through the whole list, so a refusal must leave it usable for the next case
    // and for the flush.
    auto encoder = Finish(BitmapEncoder::CreateForTranscodingAsync(output, decoder));
    for (const auto& c : cases) {
        BitmapPropertySet set;
        set.Add(c.Name, BitmapTypedValue(c.Value, c.Type));
        std::string message;
        EXPECT_EQ(testing::FailureKind(encoder->BitmapProperties().SetPropertiesAsync(set), &message), c.Kind)
            << c.Name << ": " << message;
    }
    EXPECT_FALSE(encoder->BitmapProperties().Orientation().has_value());
    // With no orientation accepted, the flush has to give back the input byte for byte, headers
    // included.
    Finish(encoder->FlushAsync());
    EXPECT_EQ(output->Snapshot(), jpeg);
}

TEST_F(TranscodeTest, ASecondFlushFails) {
    auto decoder = Finish(BitmapDecoder::CreateAsync(StreamOf(EncodeJpeg(_frame.Planes()))));
    auto output = std::make_shared<storage::InMemoryRandomAccessStream>();
    auto encoder = Finish(BitmapEncoder::CreateForTranscodingAsync(output, decoder));
    Finish(encoder->FlushAsync());
    // Taken after the first flush, to show that the refused second one adds nothing to the output.
    const auto size = output->Size();
    EXPECT_EQ(testing::FailureKind(encoder->FlushAsync()), ErrorKind::InvalidState);
    EXPECT_EQ(output->Size(), size);
}

TEST_F(TranscodeTest, RefusesMissingStreamsAndDecoders) {
    // A working decoder, so that the null stream is the only thing wrong in the second case.
    auto decoder = Finish(BitmapDecoder::CreateAsync(StreamOf(EncodeJpeg(_frame.Planes()))));
    // Finish is inside the macro, so the test accepts an error thrown by the call itself as well
    // as one delivered by the operation.
    EXPECT_THROW(Finish(BitmapDecoder::CreateAsync(nullptr)), PlatformError);
    EXPECT_THROW(Finish(BitmapEncoder::CreateForTranscodingAsync(nullptr, decoder)), PlatformError);
    EXPECT_THROW(Finish(BitmapEncoder::CreateForTranscodingAsync(
                     std::make_shared<storage::InMemoryRandomAccessStream>(), nullptr)),
                 PlatformError);
}

} // namespace
} // namespace vek::imaging
