#pragma once

#include "core/ServerCalls.h"
#include "server/ServiceClient.h"

class Clock;
class Shell;
class TrackingDisplay;
struct ProgramState;
class QDomElement;

// One check-in or check-out decided by the web service: sends the attendance, reads back the
// decision and what the service knows of the person, and reports every failure itself.
class OnlineCheckIn {
public:
    OnlineCheckIn(Shell& shell, ProgramState& state, TrackingDisplay& display, const Clock& clock,
                  ServiceClient& client)
        : m_shell(shell), m_state(state), m_display(display), m_clock(clock), m_client(client) {}

    // True only when the service took the attendance and its reply was complete.
    bool OnlineAttend(OnlineAttendance& a, TimeOuts timeOuts);

private:
    enum class Next { JudgeReply, Stop };

    Next JudgeFailedRequest(const OnlineAttendance& a, const ServiceReply& reply);
    bool JudgeEnvelope(OnlineAttendance& a, const QString& text);
    bool ReadAttendance(OnlineAttendance& a, const QDomElement& attendance);
    bool ReadTime(const QDomElement& attendance, const QString& name, double& dt);
    void Fail(const QString& sText);

    Shell& m_shell;
    ProgramState& m_state;
    TrackingDisplay& m_display;
    const Clock& m_clock;
    ServiceClient& m_client;
};

// The attendance document the service expects.
QString AttendanceDocument(const OnlineAttendance& a);
