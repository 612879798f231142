#pragma once

#include "core/WizardAnswers.h"

#include <QString>
#include <optional>

// The pages of the new-events wizard, in the order the window holds them.
enum class WizardPage {
    GettingStarted,
    EventType,
    EventName,
    EventDescription,
    EventLocation,
    EventDate,
    CECreditHours,
    CEExternalID,
    OnlineOptions,
    RecordCheckOutTime,
    ExternalID
};
constexpr int kWizardPageCount = 11;

// Where Next leads from a page; nothing on the last page, where Next reads "Finish".
std::optional<WizardPage> NextPage(WizardPage page, const WizardAnswers& answers);
// Where Back leads; nothing on the first page (Back disabled).
std::optional<WizardPage> PreviousPage(WizardPage page, const WizardAnswers& answers);
// Whether the page holds what Next needs.
bool NextEnabled(WizardPage page, const WizardAnswers& answers);
// The prompt above the event name, with an example address for an open house.
QString EventNamePrompt(const QString& sEventType);
