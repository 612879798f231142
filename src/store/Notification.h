#pragma once

#include <functional>
#include <utility>
#include <vector>

// A list of handlers called in the order they were added.
template <typename... Args> class Notification {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        m_handlers.emplace_back(++m_lastId, std::move(handler));
        return m_lastId;
    }
    void Remove(int id) {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
            if (it->first == id) {
                m_handlers.erase(it);
                return;
            }
    }
    // A handler may add or remove handlers while it runs; the call works on a copy.
    void operator()(Args... args) const {
        const auto handlers = m_handlers;
        for (const auto& entry : handlers)
            entry.second(args...);
    }
    bool IsEmpty() const { return m_handlers.empty(); }

private:
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_lastId = 0;
};
