#pragma once

#include <functional>

// One operation at a time at the door. A check-in, a sync, an export, an update or a draw holds
// the door for as long as it runs. Its waits let timers and card events in, and those find the
// door busy: a card is queued, a command does nothing, the window drops the user's input.
class Door {
public:
    bool Busy() const { return m_holders > 0; }

    // Holds the door for as long as it lives; an operation's own steps may hold it again.
    class Hold {
    public:
        explicit Hold(Door& door) : m_door(door) { ++m_door.m_holders; }
        ~Hold() { m_door.Release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Door& m_door;
    };

    // Runs a command that starts an operation, holding the door; while busy it does nothing.
    bool TryRun(const std::function<void()>& operation) {
        if (Busy())
            return false;
        const Hold hold(*this);
        operation();
        return true;
    }

    // Called each time the last hold ends.
    void SetOnFree(std::function<void()> onFree) { m_onFree = std::move(onFree); }

private:
    void Release() {
        if (--m_holders == 0 && m_onFree)
            m_onFree();
    }

    int m_holders = 0;
    std::function<void()> m_onFree;
};
