#pragma once

#include "core/ServerCalls.h"

class Shell;
struct ProgramState;

// A ServerCalls for tests that need no web service: every call fails the way a request to a
// server that cannot be reached fails, with the same messages and the offer to go offline.
class UnreachableServer : public ServerCalls {
public:
    UnreachableServer(Shell& shell, ProgramState& state) : m_shell(shell), m_state(state) {}

    bool DoSync(bool bSelected, bool bPrompt) override;
    bool DoSync(const QStringList& stlEvents, bool bPrompt) override;
    void DoSyncEvents(bool defaultSelected) override;
    bool OnlineAttend(OnlineAttendance& attendance) override;
    CardHolder CheckCardSNOnServer(const QString& cardSN) override;
    void GetAgentPhoto(const QString& sCardSN, const QString& sURL) override;

private:
    // One sync exchange, which fails.
    bool Sync();
    void Fail(const QString& sText, const QString& sCaption);

    Shell& m_shell;
    ProgramState& m_state;
};
