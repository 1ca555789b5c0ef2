// Event<Args...>: handlers registered with tokens; removal by token or by handler identity; a
// raise calls the handlers registered when it began, skipping those removed meanwhile. Safe to
// raise from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vek::foundation {

struct EventToken {
    int64_t Value = 0;
    explicit operator bool() const noexcept { return Value != 0; }
    friend bool operator==(const EventToken&, const EventToken&) = default;
};

// Who a handler is: the object and the member function it calls, so the same pair registered
// twice is recognised when it is removed.
struct HandlerIdentity {
    const void* Object = nullptr;
    std::string Method;
    bool Empty() const noexcept { return Object == nullptr && Method.empty(); }
    friend bool operator==(const HandlerIdentity&, const HandlerIdentity&) = default;
};

template <class... Args> class Handler {
public:
    Handler() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
    Handler(F function) : _function(std::move(function)) {}
    Handler(std::function<void(Args...)> function, HandlerIdentity identity)
        : _function(std::move(function)), _identity(std::move(identity)) {}

    void operator()(Args... args) const { _function(std::forward<Args>(args)...); }
    explicit operator bool() const noexcept { return static_cast<bool>(_function); }
    const HandlerIdentity& Identity() const noexcept { return _identity; }

private:
    std::function<void(Args...)> _function;
    HandlerIdentity _identity;
};

// A handler that calls `method` on `object`, identified by the pair.
template <class C, class R, class... Params>
auto Bind(C* object, R (C::*method)(Params...)) {
    HandlerIdentity identity{object, std::string(reinterpret_cast<const char*>(&method), sizeof method)};
    return Handler<Params...>(
        [object, method](Params... args) { (object->*method)(std::forward<Params>(args)...); },
        std::move(identity));
}

template <class... Args> class Event {
public:
    using HandlerType = Handler<Args...>;

    EventToken Add(HandlerType handler) {
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        std::lock_guard lock(_mutex);
        entry->token = ++_lastToken;
        _entries.push_back(entry);
        return EventToken{entry->token};
    }
    EventToken operator+=(HandlerType handler) { return Add(std::move(handler)); }

    // Removes the registration with this token; false when there was none.
    bool Remove(EventToken token) {
        return RemoveWhere([&](const Entry& e) { return e.token == token.Value; });
    }
    // Removes the most recent registration of this handler identity; false when there was none.
    bool Remove(const HandlerIdentity& identity) {
        if (identity.Empty()) {
            return false;
        }
        return RemoveWhere([&](const Entry& e) { return e.handler.Identity() == identity; });
    }
    bool Remove(const HandlerType& handler) { return Remove(handler.Identity()); }
    void operator-=(EventToken token) { Remove(token); }

    void Raise(Args... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot = _entries;
        }
        for (const auto& entry : snapshot) {
            if (!entry->removed.load(std::memory_order_acquire)) {
                entry->handler(args...);
            }
        }
    }

    size_t Count() const {
        std::lock_guard lock(_mutex);
        return _entries.size();
    }

private:
    struct Entry {
        int64_t token = 0;
        HandlerType handler;
        std::atomic<bool> removed{false};
    };

    template <class Pred> bool RemoveWhere(Pred pred) {
        std::lock_guard lock(_mutex);
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            if (pred(**it)) {
                (*it)->removed.store(true, std::memory_order_release);
                _entries.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Entry>> _entries;
    int64_t _lastToken = 0;
};

} // namespace vek::foundation
