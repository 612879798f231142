#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A list of handlers called in the order they were added.
template <typename... Args> class Notification {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        auto handlers = std::make_shared<List>(*m_handlers);
        handlers->emplace_back(++m_lastId, std::move(handler));
        m_handlers = std::move(handlers);
        return m_lastId;
    }
    void Remove(int id) {
        auto handlers = std::make_shared<List>(*m_handlers);
        for (auto it = handlers->begin(); it != handlers->end(); ++it)
            if (it->first == id) {
                handlers->erase(it);
                m_handlers = std::move(handlers);
                return;
            }
    }
    // A handler may add or remove handlers while it runs: the call goes through the list as it
    // was when the call began, which adding and removing never change in place, so no call
    // copies it (one runs for every record a sync posts).
    void operator()(Args... args) const {
        const std::shared_ptr<const List> handlers = m_handlers;
        for (const auto& entry : *handlers)
            entry.second(args...);
    }
    bool IsEmpty() const { return m_handlers->empty(); }

private:
    using List = std::vector<std::pair<int, Handler>>;
    std::shared_ptr<const List> m_handlers = std::make_shared<const List>();
    int m_lastId = 0;
};
