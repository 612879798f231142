#pragma once

#include <functional>

// Keeps the lists still while many rows go, and lets them redraw once afterwards.
class FrozenViews {
public:
    explicit FrozenViews(const std::function<void(bool)>& freeze) : m_freeze(freeze) {
        if (m_freeze)
            m_freeze(true);
    }
    ~FrozenViews() {
        if (m_freeze)
            m_freeze(false);
    }
    FrozenViews(const FrozenViews&) = delete;
    FrozenViews& operator=(const FrozenViews&) = delete;

private:
    const std::function<void(bool)>& m_freeze;
};
