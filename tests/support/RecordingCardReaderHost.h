#pragma once

#include "cardreader/CardReaderHost.h"

#include <QStringList>
#include <functional>

// A CardReaderHost for tests: records every call ("CheckInOut A000012345||0|0", "ClearCheckInOut 1",
// "SaveNow" ...), answers CurrentEvent with `event` and passes check-ins and clearings on to the
// test's own handlers when it sets them.
class RecordingCardReaderHost : public CardReaderHost {
public:
    void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                    bool bRequiredInvite) override {
        calls << QStringLiteral("CheckInOut %1|%2|%3|%4")
                     .arg(sCardSN, sEmailAddress)
                     .arg(bManual)
                     .arg(bRequiredInvite);
        if (onCheckInOut)
            onCheckInOut(sCardSN, bManual);
    }
    SelectedEventFacts CurrentEvent() const override { return event; }
    void ClearCheckInOut(bool bClearCardSNEdit) override {
        calls << QStringLiteral("ClearCheckInOut %1").arg(bClearCardSNEdit);
        if (onClearCheckInOut)
            onClearCheckInOut(bClearCardSNEdit);
    }
    void ClearAgentPhoto() override { calls << QStringLiteral("ClearAgentPhoto"); }
    void SaveNow() override { calls << QStringLiteral("SaveNow"); }
    void SaveSettings() override { calls << QStringLiteral("SaveSettings"); }
    void DoShowTrack() override { calls << QStringLiteral("DoShowTrack"); }
    void FocusCardSN() override { calls << QStringLiteral("FocusCardSN"); }

    QStringList calls;
    SelectedEventFacts event;
    std::function<void(const QString& sCardSN, bool bManual)> onCheckInOut;
    std::function<void(bool bClearCardSNEdit)> onClearCheckInOut;
};
