#pragma once

#include <QStringList>

class Shell;

// The sync driver as the events view and the event life cycle call it.
class EventSync {
public:
    virtual ~EventSync() = default;

    // Syncs the selected event (bSelected) or all, asking for credentials when bPrompt; true
    // when the server took the records.
    virtual bool DoSync(bool bSelected, bool bPrompt) = 0;
    // One exchange per listed event identifier ("DUMMY" syncs everything); the result is that
    // of the last exchange.
    virtual bool DoSync(const QStringList& stlEvents, bool bPrompt) = 0;
    // The Sync Events dialog, with "Selected Event" preselected when defaultSelected.
    virtual void DoSyncEvents(bool defaultSelected) = 0;
};

// Stands in until the program can sync: every sync fails and says so.
class UnavailableSync : public EventSync {
public:
    explicit UnavailableSync(Shell& shell) : m_shell(shell) {}

    bool DoSync(bool bSelected, bool bPrompt) override;
    bool DoSync(const QStringList& stlEvents, bool bPrompt) override;
    void DoSyncEvents(bool defaultSelected) override;

private:
    bool Fail();

    Shell& m_shell;
};
