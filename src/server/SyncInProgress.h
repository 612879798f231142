#pragma once

#include "core/ProgramState.h"

// Marks a sync as running for as long as it lives, so no check-in starts inside its waits.
class SyncInProgress {
public:
    explicit SyncInProgress(ProgramState& state) : m_state(state), m_before(state.bSyncInProgress) {
        m_state.bSyncInProgress = true;
    }
    ~SyncInProgress() { m_state.bSyncInProgress = m_before; }
    SyncInProgress(const SyncInProgress&) = delete;
    SyncInProgress& operator=(const SyncInProgress&) = delete;

private:
    ProgramState& m_state;
    bool m_before;
};
