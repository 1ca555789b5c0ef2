// The page's start and stop orders: navigation, suspension and resumption.
#include "app/MainPage/MainPage.h"

#include "platform/devices/ApiInformation.h"
#include "platform/devices/StatusBar.h"
#include "platform/storage/ApplicationData.h"
#include "platform/storage/StorageLibrary.h"
#include "platform/ui/Frame.h"

namespace VEK {

namespace {
constexpr const char* kStatusBarType = "Windows.UI.ViewManagement.StatusBar";

// Completes a suspension deferral however the stop order ends, so a failed release can never hold
// the suspension open for ever.
struct DeferralCompleter {
    std::shared_ptr<ui::SuspendingDeferral> deferral;
    ~DeferralCompleter() {
        if (deferral) {
            deferral->Complete();
        }
    }
};
} // namespace

void MainPage::OnNavigatedTo(const ui::NavigationEventArgs&) {
    foundation::Spawn(StartOrderAsync());
}

void MainPage::OnNavigatingFrom(const ui::NavigatingCancelEventArgs&) {
    // A countdown has no page left to take its photo on.
    StopCountDown();
    foundation::Spawn(StopOrderAsync());
}

foundation::Task<void> MainPage::StartOrderAsync() {
    // A stop that arrives while a start waits runs after it, else the start would take the camera
    // and the events again once the application had been suspended.
    auto guard = co_await _orderLock.AcquireAsync();
    co_await SetupUiAsync();
    co_await InitializeCameraAsync(false);
}

foundation::Task<void> MainPage::StopOrderAsync() {
    // The frame drops the page as it navigates away; the page must outlive its own release.
    auto self = shared_from_this();
    auto guard = co_await _orderLock.AcquireAsync();
    // The events come off even when the camera's release failed: left on, the next start would
    // subscribe them a second time.
    std::exception_ptr failure;
    try {
        co_await CleanupCameraAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await CleanupUiAsync();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool MainPage::IsCurrentPage() const {
    auto frame = Frame();
    return frame && frame->CurrentSourcePageType().FullName == PageType().FullName;
}

foundation::FireAndForget MainPage::Application_Suspending(ui::DependencyObject*,
                                                           const ui::SuspendingEventArgs& e) {
    if (!IsCurrentPage()) {
        co_return;
    }
    DeferralCompleter completer{e.SuspendingOperation()->GetDeferral()};
    co_await StopOrderAsync();
}

foundation::FireAndForget MainPage::Application_Resuming(ui::DependencyObject*, const void*) {
    if (!IsCurrentPage()) {
        co_return;
    }
    co_await StartOrderAsync();
}

foundation::Task<void> MainPage::SetupUiAsync() {
    devices::DisplayInformation::AutoRotationPreferences(devices::DisplayOrientations::Portrait);
    if (devices::ApiInformation::IsTypePresent(kStatusBarType)) {
        co_await devices::StatusBar::GetForCurrentView()->HideAsync();
    }
    _displayOrientation = _displayInformation->CurrentOrientation();
    if (_orientationSensor) {
        _deviceOrientation = _orientationSensor->GetCurrentOrientation();
    }

    _capturePicturesFolder = co_await OpenCaptureFolderAsync(storage::KnownLibraryId::Pictures);
    _captureVideosFolder = co_await OpenCaptureFolderAsync(storage::KnownLibraryId::Videos);

    storage::QueryOptions options(storage::CommonFileQuery::OrderByDate, {".jpg"});
    auto query = _capturePicturesFolder->CreateFileQueryWithOptions(options);
    auto files = co_await query->GetFilesAsync();
    if (!files.empty()) {
        LastFileCreated = files.front();
        co_await ChangeGalleryButtonImage(LastFileCreated);
    }

    auto front = co_await FindCameraDeviceByPanelAsync(media::Panel::Front);
    _isSupportedFrontCamera = front != nullptr;

    RegisterEventHandlers();
}

foundation::Task<std::shared_ptr<storage::StorageFolder>>
MainPage::OpenCaptureFolderAsync(storage::KnownLibraryId library) {
    auto saveFolder = (co_await storage::StorageLibrary::GetLibraryAsync(library))->SaveFolder();
    if (saveFolder) {
        // A subfolder that cannot take files (read-only, or a file or link in its place) would
        // lose every capture: it is passed over like a library without a save folder.
        std::shared_ptr<storage::StorageFolder> folder;
        try {
            folder = co_await saveFolder->CreateFolderAsync(FolderName,
                                                            storage::CreationCollisionOption::OpenIfExists);
        } catch (const foundation::PlatformError&) {
        }
        if (folder && !storage::HasFlag(folder->Attributes(), storage::FileAttributes::ReadOnly)) {
            co_return folder;
        }
    }
    co_return co_await storage::ApplicationData::Current()->LocalFolder()->CreateFolderAsync(
        FolderName, storage::CreationCollisionOption::OpenIfExists);
}

foundation::Task<void> MainPage::CleanupUiAsync() {
    UnregisterEventHandlers();
    if (devices::ApiInformation::IsTypePresent(kStatusBarType)) {
        co_await devices::StatusBar::GetForCurrentView()->ShowAsync();
    }
    devices::DisplayInformation::AutoRotationPreferences(devices::DisplayOrientations::None);
}

} // namespace VEK
