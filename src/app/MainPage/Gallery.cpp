// The gallery button: a thumbnail of the latest capture, and the photos folder opened on a click.
#include "app/MainPage/MainPage.h"

#include "platform/storage/Launcher.h"

namespace VEK {

foundation::Task<void> MainPage::ChangeGalleryButtonImage(std::shared_ptr<storage::StorageFile> file) {
    std::shared_ptr<storage::StorageItemThumbnail> thumbnail;
    try {
        if (!file) {
            co_return;
        }
        thumbnail = co_await file->GetThumbnailAsync(storage::ThumbnailMode::PicturesView, 80,
                                                     storage::ThumbnailOptions::UseCurrentScale);
        if (thumbnail) {
            auto picture = std::make_shared<ui::BitmapImage>();
            co_await picture->SetSourceAsync(thumbnail);
            GalleryButtonImage->Source(picture);
            GalleryButton->Visibility(ui::Visibility::Visible);
        }
    } catch (...) {
        // A picture that cannot be had leaves the button as it was.
    }
    if (thumbnail) {
        thumbnail->Close();
    }
}

foundation::FireAndForget MainPage::GalleryButton_Click(ui::DependencyObject*, const ui::RoutedEventArgs&) {
    if (!LastFileCreated) {
        co_return;
    }
    co_await storage::Launcher::LaunchFolderAsync(_capturePicturesFolder);
}

} // namespace VEK
