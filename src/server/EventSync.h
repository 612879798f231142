#pragma once

#include "server/ServiceClient.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class Clock;
class Cursor;
class DataModule;
class Shell;
class Table;
class TrackingDisplay;
struct ProgramState;
struct ReplyRecord;
struct SyncReply;
struct CarriedRecords;

// Syncs the local tables with the web service: sends every new or changed record and, on
// success, replaces the events and the synced attendance and invitations with the reply.
class EventSync {
public:
    EventSync(Shell& shell, ProgramState& state, DataModule& dm, TrackingDisplay& display, const Clock& clock,
              ServiceClient& client, const TimeOuts& timeOuts);

    // Called with true before the exchange and with false on every way out.
    void SetFreezeViews(std::function<void(bool)> freeze) { m_freezeViews = std::move(freeze); }

    // One exchange; sEventID empty names no event. A failure leaves the tables as they were.
    bool Sync(const QString& sUserName, const QString& sPassword, const QString& sEventID);
    // A reply's text judged and, when it reports success, taken into the tables and saved.
    bool TakeReply(const QString& text, const QString& sUserName, const QString& sPassword,
                   const QString& sEventID);
    // The same after a request that carried these records.
    bool TakeReply(const QString& text, const QString& sUserName, const QString& sPassword,
                   const QString& sEventID, const CarriedRecords& carried);
    bool DoSync(bool bSelected, bool bPrompt);
    bool DoSync(const QStringList& stlEvents, bool bPrompt);
    void DoSyncEvents(bool defaultSelected);

private:
    // The event selected before a sync, found again afterwards.
    struct RememberedEvent {
        bool bRemembered = false;
        QString sName, sLocation, sEventID;
        QVariant date;
    };

    RememberedEvent PrepareTables();
    bool AskCredentials(bool bPrompt);
    void ReselectEvent(const RememberedEvent& event);
    bool SyncEach(const QStringList& events);
    QStringList RecentEventIDs(const std::function<bool(int index, double date)>& take);

    bool JudgeFailedRequest(const ServiceReply& reply);
    bool JudgeReply(const SyncReply& reply, const QString& text);
    void Apply(const SyncReply& reply, const QString& sEventID);
    void MarkAccepted(Table& table, QHash<QString, int> carried);
    void DownloadEvents(const std::vector<ReplyRecord>& records);
    void DownloadAttendance(const std::vector<ReplyRecord>& records);
    void DownloadInvitations(const std::vector<ReplyRecord>& records);
    void FollowToServerID(const QString& sInternalID, const QString& sEventID);
    void CachePhoto(const ReplyRecord& record);
    // Appends and posts one record per element; a failing element is dropped and reported.
    using Fill = std::function<void(Cursor&, const ReplyRecord&)>;
    using AfterPost = std::function<void(const ReplyRecord&)>;
    void Download(Table& table, const std::vector<ReplyRecord>& records, const QString& sError,
                  const Fill& fill, const AfterPost& afterPost = {});
    void Fail(const QString& sText);

    Shell& m_shell;
    ProgramState& m_state;
    DataModule& m_dm;
    TrackingDisplay& m_display;
    const Clock& m_clock;
    ServiceClient& m_client;
    const TimeOuts& m_timeOuts;
    std::function<void(bool)> m_freezeViews;
};
