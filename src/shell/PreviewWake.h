// Wakes the window's event loop when the preview it shows has a new frame, from the thread that
// delivers the frame: the picture reaches the screen when it comes, not at the loop's next timeout.
// At most one wake is pending at a time, so a camera's frames never pile up in the event queue.
#pragma once

#include "platform/ui/PreviewSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vek::shell {

class PreviewWake {
public:
    // `post` makes the loop wake (it may be called from any thread).
    explicit PreviewWake(std::function<void()> post) : _shared(std::make_shared<Shared>()) {
        _shared->Post = std::move(post);
    }
    ~PreviewWake() { Stop(); }
    PreviewWake(const PreviewWake&) = delete;
    PreviewWake& operator=(const PreviewWake&) = delete;

    // Listens to `source` (null: to none) instead of the source followed until now.
    void Follow(const std::shared_ptr<ui::IPreviewSource>& source) {
        if (!_followed.owner_before(source) && !source.owner_before(_followed)) {
            return;
        }
        if (auto previous = _followed.lock()) {
            previous->SetPreviewFrameArrived(nullptr);
        }
        _followed = source;
        _told = source && source->SetPreviewFrameArrived([shared = _shared] { shared->Signal(); });
    }

    // Whether the followed source tells of its new frames; one that does not is to be polled.
    bool Told() const { return _told; }

    // On the loop's thread, before it reads the newest frame: takes the pending wake (whether one
    // was pending). A frame that comes after this posts a new one.
    bool Take() { return _shared->Pending.exchange(false); }

    // Lets the source go; no wake is posted once this returns.
    void Stop() {
        Follow(nullptr);
        std::lock_guard lock(_shared->Mutex);
        _shared->Post = nullptr;
    }

private:
    // What the source's callback holds: it may outlive this object by a call under way.
    struct Shared {
        std::mutex Mutex;
        std::function<void()> Post;
        std::atomic<bool> Pending{false};

        void Signal() {
            if (Pending.exchange(true)) {
                return; // the loop has not woken for the previous one yet
            }
            std::lock_guard lock(Mutex);
            if (Post) {
                Post();
            }
        }
    };

    std::shared_ptr<Shared> _shared;
    std::weak_ptr<ui::IPreviewSource> _followed;
    bool _told = false;
};

} // namespace vek::shell
