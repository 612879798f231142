#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The event types the host chooses from, in the order they are offered.
inline QStringList EventTypes() {
    return {QStringLiteral("Open House"), QStringLiteral("Meeting"), QStringLiteral("CE Course"),
            QStringLiteral("Custom Event"), QStringLiteral("Training")};
}

// What the wizard's inputs hold; a default-constructed one is the wizard's starting state
// (apart from the date, which the window sets to today).
struct WizardAnswers {
    bool bCreateEvent = true;
    QString sEventType = QStringLiteral("Open House");
    QString sEventName;
    QString sDescription;
    QString sLocation;
    QDate eventDate;
    int iCEHours = 0;
    QString sCEExternalID;
    bool bDisplayPhoto = true;
    bool bRequirePIN = false;
    bool bRecordCheckout = false;
    QString sOnlineExternalID;

    bool IsCECourse() const { return sEventType == QLatin1String("CE Course"); }
};
