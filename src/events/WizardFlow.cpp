/*
 * Decides the wizard's page order and when Next may be pressed, from the answers given so far.
 * NextPage and PreviousPage mirror each other: the two CE pages lie between EventDate and
 * OnlineOptions only for a CE course, and ExternalID follows RecordCheckOutTime only for other
 * events. A missing page means Finish on Next and Back disabled.
 */
#include "events/WizardFlow.h"

std::optional<WizardPage> NextPage(WizardPage page, const WizardAnswers& answers) {
    switch (page) {
    case WizardPage::GettingStarted:
        // Choosing to sync ends the wizard on its first page, so Next reads Finish there.
        return answers.bCreateEvent ? std::optional(WizardPage::EventType) : std::nullopt;
    case WizardPage::EventType:
        return WizardPage::EventName;
    case WizardPage::EventName:
        return WizardPage::EventDescription;
    case WizardPage::EventDescription:
        return WizardPage::EventLocation;
    case WizardPage::EventLocation:
        return WizardPage::EventDate;
    case WizardPage::EventDate:
        // For a CE course the path runs EventDate, CECreditHours, CEExternalID, OnlineOptions;
        // otherwise EventDate goes straight to OnlineOptions.
        return answers.IsCECourse() ? WizardPage::CECreditHours : WizardPage::OnlineOptions;
    case WizardPage::CECreditHours:
        return WizardPage::CEExternalID;
    case WizardPage::CEExternalID:
        return WizardPage::OnlineOptions;
    case WizardPage::OnlineOptions:
        return WizardPage::RecordCheckOutTime;
    case WizardPage::RecordCheckOutTime:
        // A CE course finishes here, having already passed CEExternalID.
        return answers.IsCECourse() ? std::nullopt : std::optional(WizardPage::ExternalID);
    case WizardPage::ExternalID:
        return std::nullopt;
    }
    // Reached only for a value outside the enum's named ones.
    return std::nullopt;
}

std::optional<WizardPage> PreviousPage(WizardPage page, const WizardAnswers& answers) {
    switch (page) {
    case WizardPage::GettingStarted:
        return std::nullopt;
    case WizardPage::OnlineOptions:
        // The reverse of the branch NextPage takes from EventDate.
        return answers.IsCECourse() ? WizardPage::CEExternalID : WizardPage::EventDate;
    default:
        // Every other page is reached from the one before it in the window's order.
        return static_cast<WizardPage>(static_cast<int>(page) - 1);
    }
}

bool NextEnabled(WizardPage page, const WizardAnswers& answers) {
    switch (page) {
    case WizardPage::EventType:
        // EventDescription falls to the default, so an empty description never blocks Next.
        return !answers.sEventType.isEmpty();
    case WizardPage::EventName:
        return !answers.sEventName.isEmpty();
    case WizardPage::EventLocation:
        return !answers.sLocation.isEmpty();
    case WizardPage::EventDate:
        return answers.eventDate.isValid();
    default:
        return true;
    }
}

QString EventNamePrompt(const QString& sEventType) {
    // An exact, case-sensitive match on the type text.
    return sEventType == QLatin1String("Open House")
               ? QStringLiteral("Enter the name of the new event (e.g. \"1234 Main St.\"):")
               : QStringLiteral("Enter the name of the new event:");
}
