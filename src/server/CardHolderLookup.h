#pragma once

#include "core/ServerCalls.h"
#include "server/ServiceClient.h"

class Shell;
struct ProgramState;

// Asks the web service who holds a card, signed in as the program's own look-up user.
class CardHolderLookup {
public:
    CardHolderLookup(Shell& shell, const ProgramState& state, ServiceClient& client)
        : m_shell(shell), m_state(state), m_client(client) {}

    // The holder's serial and member ID; both empty when the service does not say (reported).
    CardHolder CheckCardSNOnServer(const QString& cardSN, TimeOuts timeOuts);

private:
    void Report(const QString& sText, const QString& sCaption);
    void JudgeFailedRequest(const ServiceReply& reply);
    CardHolder JudgeReply(const QString& text);

    Shell& m_shell;
    const ProgramState& m_state;
    ServiceClient& m_client;
};
