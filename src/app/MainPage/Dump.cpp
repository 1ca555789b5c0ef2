// The page's state for the automation interface: every field under its own name.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/Utf8.h"

#include <nlohmann/json.hpp>

namespace VEK {

namespace {
// Reduces a pointer to whether it is set, so the dump never reads the object behind it.
template <class T> nlohmann::json Present(const std::shared_ptr<T>& p) {
    return static_cast<bool>(p);
}
// A path may hold bytes that are not UTF-8 (the user's folder names); JSON takes only UTF-8.
nlohmann::json PathOf(const std::shared_ptr<storage::StorageFile>& f) {
    // A null pointer becomes JSON null, which a reader can tell apart from a path. Both branches
    // are spelled as json because the conditional needs one common type.
    return f ? nlohmann::json(foundation::EscapeNonUtf8(f->Path())) : nlohmann::json(nullptr);
}
nlohmann::json PathOf(const std::shared_ptr<storage::StorageFolder>& f) {
    return f ? nlohmann::json(foundation::EscapeNonUtf8(f->Path())) : nlohmann::json(nullptr);
}
} // namespace

// The atomic fields are loaded one after another and no lock is taken, so the values need not all
// belong to the same moment. Enums are written as their numbers.
std::string MainPage::DumpStateJson() const {
    nlohmann::json j;
    j["_displayInformation"] = Present(_displayInformation);
    j["_orientationSensor"] = Present(_orientationSensor);
    j["_deviceOrientation"] = static_cast<int>(_deviceOrientation.load());
    j["_displayOrientation"] = static_cast<int>(_displayOrientation.load());
    j["_capturePicturesFolder"] = PathOf(_capturePicturesFolder);
    j["_captureVideosFolder"] = PathOf(_captureVideosFolder);
    j["_displayRequest"] = Present(_displayRequest);
    j["_systemMediaControls"] = Present(_systemMediaControls);
    j["_mediaCapture"] = Present(Capture());
    j["_isInitialized"] = _isInitialized.load();
    j["_isPreviewing"] = _isPreviewing.load();
    j["_isRecording"] = _isRecording.load();
    j["_isSupportedFlashControl"] = _isSupportedFlashControl;
    j["_isSupportedFrontCamera"] = _isSupportedFrontCamera;
    j["_focusControl"] = _focusControl;
    j["_autoFocus"] = _autoFocus;
    j["_isFocused"] = _isFocused;
    j["_cameraMode"] = _cameraMode;
    j["_currentCamera"] = static_cast<int>(_currentCamera);
    j["_mirroringPreview"] = _mirroringPreview;
    j["_externalCamera"] = _externalCamera;
    j["_mediaRecording"] = Present(_mediaRecording);
    // The names are escaped like the paths, because dump() throws by default on a string that is
    // not valid UTF-8.
    j["FileNamePrefix"] = foundation::EscapeNonUtf8(FileNamePrefix);
    j["FolderName"] = foundation::EscapeNonUtf8(FolderName);
    j["LastFileCreated"] = PathOf(LastFileCreated);
    j["TimerInterval"] = TimerInterval;
    j["CountDown"] = CountDown;
    j["ShootTimer"] = Present(ShootTimer);
    // The null test comes first, so a page without a timer reports false here.
    j["ShootTimerIsEnabled"] = ShootTimer && ShootTimer->IsEnabled();
    j["FlashTimer"] = Present(FlashTimer);
    j["_contentLoaded"] = _contentLoaded;
    // Without an indent argument the text is one line, and the default json object sorts its keys,
    // so their order is not the order of assignment above.
    return j.dump();
}

} // namespace VEK
