// The camera page: the one shared record of the application (camera, folders, state flags,
// orientations, timers, elements) and every operation of the page.
#pragma once

#include "platform/devices/DisplayInformation.h"
#include "platform/devices/DisplayRequest.h"
#include "platform/devices/HardwareButtons.h"
#include "platform/devices/SimpleOrientationSensor.h"
#include "platform/devices/SystemMediaTransportControls.h"
#include "platform/foundation/AsyncLock.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Guid.h"
#include "platform/foundation/Task.h"
#include "platform/media/DeviceInformation.h"
#include "platform/media/LowLagMediaRecording.h"
#include "platform/media/MediaCapture.h"
#include "platform/storage/StorageFile.h"
#include "platform/storage/StorageFolder.h"
#include "platform/storage/StorageLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComponentConnector.h"
#include "platform/ui/DispatcherTimer.h"
#include "platform/ui/Dumpable.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Page.h"

#include <atomic>
#include <memory>
#include <string>

namespace vek::imaging {}

namespace VEK {

namespace devices = vek::devices;
namespace foundation = vek::foundation;
namespace media = vek::media;
namespace storage = vek::storage;
namespace ui = vek::ui;
namespace imaging = vek::imaging;

// Photo orientation tag values as the EXIF Orientation field holds them.
enum class PhotoOrientation : uint16_t {
    Unspecified = 0,
    Normal = 1,
    FlipHorizontal = 2,
    Rotate180 = 3,
    FlipVertical = 4,
    Transpose = 5,
    Rotate270 = 6,
    Transverse = 7,
    Rotate90 = 8
};

class MainPage final : public ui::Page,
                       public ui::IComponentConnector,
                       public ui::IComponentConnector2,
                       public ui::IDumpable {
public:
    MainPage();
    ~MainPage() override;

    // The page type the frame navigates to ("VEK.MainPage").
    static const ui::TypeName& PageType();

    void InitializeComponent();
    void Connect(int32_t connectionId, std::shared_ptr<ui::DependencyObject> target) override;
    std::shared_ptr<ui::IComponentConnector>
    GetBindingConnector(int32_t connectionId, std::shared_ptr<ui::DependencyObject> target) override;
    std::string DumpStateJson() const override;

    // Orientation arithmetic (pure).
    static int ConvertDeviceOrientationToDegrees(devices::SimpleOrientation orientation);
    static int ConvertDisplayOrientationToDegrees(devices::DisplayOrientations orientation);
    static PhotoOrientation ConvertOrientationToPhotoOrientation(devices::SimpleOrientation orientation);

    static const foundation::Guid RotationKey;

protected:
    void OnNavigatedTo(const ui::NavigationEventArgs& e) override;
    void OnNavigatingFrom(const ui::NavigatingCancelEventArgs& e) override;

private:
    friend class MainPageAccess; // tests look at the record through this

    // Life cycle.
    foundation::FireAndForget Application_Suspending(ui::DependencyObject* sender,
                                                     const ui::SuspendingEventArgs& e);
    foundation::FireAndForget Application_Resuming(ui::DependencyObject* sender, const void* e);
    foundation::Task<void> StartOrderAsync();
    foundation::Task<void> StopOrderAsync();
    bool IsCurrentPage() const;
    foundation::Task<void> SetupUiAsync();
    foundation::Task<void> CleanupUiAsync();
    // The subfolder FolderName of the library's save folder, or of the local folder when the
    // library has none or that subfolder cannot be written.
    foundation::Task<std::shared_ptr<storage::StorageFolder>>
    OpenCaptureFolderAsync(storage::KnownLibraryId library);

    // Camera bring-up.
    foundation::Task<void> InitializeCameraAsync(bool reset);
    static foundation::Task<std::shared_ptr<media::DeviceInformation>>
    FindCameraDeviceByPanelAsync(media::Panel desiredPanel);
    foundation::FireAndForget SwitchToFrontCameraButton_Click(ui::DependencyObject* sender,
                                                              const ui::RoutedEventArgs& e);
    foundation::FireAndForget SwitchToRearCameraButton_Click(ui::DependencyObject* sender,
                                                             const ui::RoutedEventArgs& e);
    void SetUpZoom();
    foundation::Task<void> StartFocusAsync();

    // Preview and release.
    foundation::Task<void> StartPreviewAsync();
    foundation::Task<void> StopPreviewAsync();
    foundation::Task<void> CleanupCameraAsync();
    void UpdateCaptureControls();
    foundation::FireAndForget MediaCapture_Failed(media::MediaCapture* sender,
                                                  const media::MediaCaptureFailedEventArgs& e);
    foundation::FireAndForget MediaCapture_RecordLimitationExceeded(media::MediaCapture* sender);

    // Orientation.
    devices::SimpleOrientation GetCameraOrientation() const;
    foundation::Task<void> SetPreviewRotationAsync();

    // Photo.
    foundation::Task<void> TakePhotoAsync();
    static foundation::Task<void>
    ReencodeAndSavePhotoAsync(std::shared_ptr<storage::IRandomAccessStream> stream,
                              std::shared_ptr<storage::StorageFile> file, PhotoOrientation photoOrientation);

    // Shutter and capture mode.
    foundation::FireAndForget TakeButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);
    foundation::FireAndForget HardwareButtons_CameraPressed(const void* sender,
                                                            const devices::CameraEventArgs& e);
    foundation::Task<void> ShutterAsync(bool fromCameraKey);
    void SwitchCameraVideoButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);

    // Gallery.
    foundation::Task<void> ChangeGalleryButtonImage(std::shared_ptr<storage::StorageFile> file);
    foundation::FireAndForget GalleryButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);

    // Video.
    foundation::Task<void> StartRecordingAsync();
    foundation::Task<void> StopRecordingAsync();

    // Self-timer.
    void RadioButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);
    void TimerButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);
    void SetShootTimer();
    void StopCountDown();
    foundation::FireAndForget ShootTimer_Tick(ui::DispatcherTimer* sender, const void* e);
    void HideTimerPanel();

    // Device events.
    void RegisterEventHandlers();
    void UnregisterEventHandlers();
    foundation::FireAndForget OrientationSensor_OrientationChanged(
        devices::SimpleOrientationSensor* sender,
        const devices::SimpleOrientationSensorOrientationChangedEventArgs& e);
    foundation::FireAndForget DisplayInformation_OrientationChanged(devices::DisplayInformation* sender,
                                                                    const void* e);
    foundation::FireAndForget SystemMediaControls_PropertyChanged(
        devices::SystemMediaTransportControls* sender,
        const devices::SystemMediaTransportControlsPropertyChangedEventArgs& e);
    foundation::Task<void> SoundLevelChangedAsync(devices::SoundLevel level);
    foundation::Task<void> TurnIconsOnUiThreadAsync();

    // Icons.
    void UpdateButtonOrientation();
    void ShowIcon(const std::shared_ptr<ui::Image>& image, const char* path);

    // Torch and zoom.
    void FlashSwitchButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);
    void SwitchTorch();
    void ZoomSlider_ValueChanged(ui::DependencyObject* sender, const ui::RangeBaseValueChangedEventArgs& e);
    void ChangeZoomValue(float value);
    static std::string FormatZoom(float value);

    // Tap geometry.
    foundation::Rect GetPreviewStreamRectInControl() const;
    foundation::Rect ConvertUiTapToPreviewRect(foundation::Point tap, foundation::Size size,
                                               foundation::Rect previewRect) const;

    // Focus.
    foundation::FireAndForget FocusButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs& e);
    foundation::FireAndForget PreviewControl_Tapped(ui::DependencyObject* sender,
                                                    const ui::TappedRoutedEventArgs& e);
    void FlashTimer_Tick(ui::DispatcherTimer* sender, const void* e);
    foundation::Task<void> TapToFocus(foundation::Point position, foundation::Size size);
    foundation::Task<void> TapUnfocus();

    // The capture object, shared so that a handler running off the UI thread keeps it alive while it
    // uses it, and atomic because such a handler reads the field while the UI thread may replace it.
    std::shared_ptr<media::MediaCapture> Capture() const { return _mediaCapture.load(); }

    // --- The record, in declaration order. ---
    const std::shared_ptr<devices::DisplayInformation> _displayInformation;
    const std::shared_ptr<devices::SimpleOrientationSensor> _orientationSensor;
    std::atomic<devices::SimpleOrientation> _deviceOrientation{devices::SimpleOrientation::NotRotated};
    std::atomic<devices::DisplayOrientations> _displayOrientation{devices::DisplayOrientations::Portrait};
    std::shared_ptr<storage::StorageFolder> _capturePicturesFolder;
    std::shared_ptr<storage::StorageFolder> _captureVideosFolder;
    const std::shared_ptr<devices::DisplayRequest> _displayRequest;
    const std::shared_ptr<devices::SystemMediaTransportControls> _systemMediaControls;
    std::atomic<std::shared_ptr<media::MediaCapture>> _mediaCapture;
    std::atomic<bool> _isInitialized{false};
    std::atomic<bool> _isPreviewing{false};
    std::atomic<bool> _isRecording{false};
    bool _isSupportedFlashControl = false;
    bool _isSupportedFrontCamera = false;
    bool _focusControl = false;
    bool _autoFocus = false;
    bool _isFocused = false;
    bool _cameraMode = true;
    media::Panel _currentCamera = media::Panel::Back;
    bool _mirroringPreview = false;
    bool _externalCamera = false;
    std::shared_ptr<media::LowLagMediaRecording> _mediaRecording;
    // The last file before the running recording's: a recording that keeps no frame leaves no
    // file, and the gallery goes back to this one.
    std::shared_ptr<storage::StorageFile> _fileBeforeRecording;
    std::string FileNamePrefix = "VEK";
    std::string FolderName = "VEK";
    std::shared_ptr<storage::StorageFile> LastFileCreated;
    int32_t TimerInterval = 0;
    int32_t CountDown = 0;
    std::shared_ptr<ui::DispatcherTimer> ShootTimer;
    std::shared_ptr<ui::DispatcherTimer> FlashTimer;
    std::shared_ptr<ui::Grid> CameraGrid;
    std::shared_ptr<ui::CaptureElement> PreviewControl;
    std::shared_ptr<ui::Button> FocusButton;
    std::shared_ptr<ui::Button> TakeButton;
    std::shared_ptr<ui::Button> GalleryButton;
    std::shared_ptr<ui::Image> GalleryButtonImage;
    std::shared_ptr<ui::Image> TakeButtonImage;
    std::shared_ptr<ui::TextBlock> TakeButtonText;
    std::shared_ptr<ui::Image> FocusButtonImage;
    std::shared_ptr<ui::StackPanel> ZoomPanel;
    std::shared_ptr<ui::StackPanel> TimerPanel;
    std::shared_ptr<ui::StackPanel> CountDownPanel;
    std::shared_ptr<ui::TextBlock> CountDownTextPanel;
    std::shared_ptr<ui::TextBlock> ZoomValue;
    std::shared_ptr<ui::Slider> ZoomSlider;
    std::shared_ptr<ui::Button> SwitchCameraVideoButton;
    std::shared_ptr<ui::Button> SwitchToFrontCameraButton;
    std::shared_ptr<ui::Button> SwitchToRearCameraButton;
    std::shared_ptr<ui::Image> SwitchCameraVideoImage;
    std::shared_ptr<ui::Button> FlashSwitchButton;
    std::shared_ptr<ui::Button> TimerButton;
    std::shared_ptr<ui::Image> TimerImage;
    std::shared_ptr<ui::Image> FlashSwitchImage;
    std::shared_ptr<ui::Canvas> FocusCanvas;
    bool _contentLoaded = false;

    // Camera bring-up and release never overlap: a run that starts while another waits is queued
    // behind it, so the page holds at most one capture object and never uses a closed one.
    foundation::AsyncLock _cameraLock;
    // Start and stop orders run one after the other, in the order they were asked for.
    foundation::AsyncLock _orderLock;
    // Whether the device events are subscribed: a second registration would make every event count
    // twice (two photos for one key press) and leave a handler behind at the page's end.
    bool _eventsRegistered = false;
    foundation::Task<void> InitializeCameraCoreAsync(bool reset);
    foundation::Task<void> CleanupCameraCoreAsync();
};

} // namespace VEK
