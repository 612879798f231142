#pragma once

#include "store/Notification.h"

#include <functional>
#include <vector>

// Handlers added to table notifications, removed again when this object goes, so a view
// never hears from a table after it is gone.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() {
        for (const auto& remove : m_removers)
            remove();
    }

    template <typename... Args, typename Handler>
    void Add(Notification<Args...>& notification, Handler handler) {
        const int id = notification.Add(std::move(handler));
        m_removers.push_back([&notification, id] { notification.Remove(id); });
    }

private:
    std::vector<std::function<void()>> m_removers;
};
