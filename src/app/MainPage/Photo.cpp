// One photo: captured as JPEG into memory, named by the local time, saved with its orientation tag.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/DateTime.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/BitmapEncoder.h"
#include "platform/media/ImageEncodingProperties.h"
#include "platform/storage/RandomAccessStream.h"

namespace VEK {

namespace {
// The error with what it cost the user in front of its message, of the same kind.
std::exception_ptr Explained(std::exception_ptr error, const std::string& consequence) {
    try {
        std::rethrow_exception(error);
    } catch (const foundation::PlatformError& e) {
        return std::make_exception_ptr(foundation::PlatformError(e.Kind(), consequence + ": " + e.what()));
    } catch (const std::exception& e) {
        return std::make_exception_ptr(foundation::PlatformError(consequence + ": " + e.what()));
    } catch (...) {
        return error;
    }
}
} // namespace

foundation::Task<void> MainPage::TakePhotoAsync() {
    TakeButton->Visibility(ui::Visibility::Collapsed);
    FocusCanvas->Children().Clear();
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    try {
        // Queued like every other camera step: a release (suspension, mute, switch) that arrives
        // while the frame is being captured waits for it instead of closing the camera under it.
        auto guard = co_await _cameraLock.AcquireAsync();
        auto capture = Capture();
        if (!capture) {
            foundation::Throw(foundation::ErrorKind::InvalidState, "no camera is held");
        }
        co_await capture->CapturePhotoToStreamAsync(media::ImageEncodingProperties::CreateJpeg(), stream);
    } catch (...) {
        // The shutter comes back for the next try; the failure still reaches the caller.
        TakeButton->Visibility(ui::Visibility::Visible);
        throw;
    }

    std::shared_ptr<storage::StorageFile> file;
    bool saved = false;
    try {
        auto name =
            foundation::FormatDateTime(foundation::LocalNow(), FileNamePrefix + "Photo_yyyyMMddhhmmss.jpg");
        if (!_capturePicturesFolder) {
            foundation::Throw(foundation::ErrorKind::InvalidState, "no photos folder");
        }
        file = co_await _capturePicturesFolder->CreateFileAsync(
            name, storage::CreationCollisionOption::GenerateUniqueName);
        auto photoOrientation = ConvertOrientationToPhotoOrientation(GetCameraOrientation());
        co_await ReencodeAndSavePhotoAsync(stream, file, photoOrientation);
        LastFileCreated = file;
        file = nullptr;
        saved = true;

        // The camera may have been released while the photo was saved (suspension, mute).
        auto capture = Capture();
        auto torch = [&capture] { return capture->VideoDeviceController()->TorchControl(); };
        if (capture && torch()->Enabled() && _isSupportedFlashControl) {
            torch()->Enabled(false);
            torch()->Enabled(true);
            if (torch()->PowerSupported()) {
                torch()->PowerPercent(100.0f);
            }
        }
    } catch (...) {
        // The shutter comes back all the same, but the user must hear of a lost photo (a read-only
        // folder would otherwise swallow every one); an empty file named like a photo would only
        // pose as the latest one.
        foundation::ReportUnhandledError(
            Explained(std::current_exception(),
                      saved ? "the torch could not be refreshed after the photo" : "the photo was lost"));
    }
    if (file) {
        try {
            co_await file->DeleteAsync();
        } catch (...) {
        }
    }
    TakeButton->Visibility(ui::Visibility::Visible);
}

foundation::Task<void>
MainPage::ReencodeAndSavePhotoAsync(std::shared_ptr<storage::IRandomAccessStream> stream,
                                    std::shared_ptr<storage::StorageFile> file,
                                    PhotoOrientation photoOrientation) {
    // Both streams are closed on every way out.
    struct Closer {
        std::shared_ptr<storage::IRandomAccessStream> output;
        std::shared_ptr<storage::IRandomAccessStream> input;
        ~Closer() {
            if (output) {
                output->Close();
            }
            if (input) {
                input->Close();
            }
        }
    } closer{nullptr, stream};

    auto decoder = co_await imaging::BitmapDecoder::CreateAsync(stream);
    closer.output = co_await file->OpenAsync(storage::FileAccessMode::ReadWrite);
    auto encoder = co_await imaging::BitmapEncoder::CreateForTranscodingAsync(closer.output, decoder);
    imaging::BitmapPropertySet properties;
    properties.Add("System.Photo.Orientation",
                   imaging::BitmapTypedValue(
                       foundation::PropertyValue::CreateUInt16(static_cast<uint16_t>(photoOrientation)),
                       foundation::PropertyType::UInt16));
    co_await encoder->BitmapProperties().SetPropertiesAsync(properties);
    co_await encoder->FlushAsync();
}

} // namespace VEK
