#pragma once

#include "core/ServerCalls.h"

#include <QList>
#include <QStringList>
#include <functional>

// The web service as the program's logic sees it: the test sets the answers, and every request
// is recorded.
class FakeServer : public ServerCalls {
public:
    bool DoSync(bool bSelected, bool bPrompt) override {
        calls << QStringLiteral("selected=%1 prompt=%2").arg(bSelected).arg(bPrompt);
        return Synced();
    }
    bool DoSync(const QStringList& stlEvents, bool bPrompt) override {
        calls << stlEvents.join(QLatin1Char(',')) + QStringLiteral(" prompt=%1").arg(bPrompt);
        return Synced();
    }
    void DoSyncEvents(bool defaultSelected) override {
        calls << QStringLiteral("Sync Events defaultSelected=%1").arg(defaultSelected);
    }
    bool OnlineAttend(OnlineAttendance& attendance) override {
        sent.append(attendance);
        return onAttend && onAttend(attendance);
    }
    CardHolder CheckCardSNOnServer(const QString& cardSN) override {
        lookups.append(cardSN);
        return holder;
    }
    void GetAgentPhoto(const QString& sCardSN, const QString& sURL) override {
        photos.append(sCardSN + QLatin1Char(' ') + sURL);
    }

    // Runs as each sync and gives its result; a sync without it fails.
    std::function<bool()> onSync;
    int syncs = 0;
    QStringList calls;
    // Answers each check-in or check-out; without it the server refuses.
    std::function<bool(OnlineAttendance&)> onAttend;
    QList<OnlineAttendance> sent;
    QStringList lookups;
    CardHolder holder;
    QStringList photos;

private:
    bool Synced() {
        ++syncs;
        return onSync && onSync();
    }
};
