#pragma once

#include "core/BuildValues.h"
#include "core/Door.h"

#include <QString>
#include <QtGlobal>

// Values the whole program shares for one run, with their start values.
struct ProgramState {
    // The data folder the command line named, with a trailing separator; empty: the one in the
    // documents folder.
    QString sDataFolder;
    bool bLayoutMode = false;
    bool bOffline = false;
    // The event administrator's credentials: kept in memory only, never logged, written or shown.
    QString sAdminUser;
    QString sAdminPassword;
    QString sServerURL = DefaultServerURL();
    // The card-holder look-up signs in with these, not with the administrator's credentials.
    QString sLookupAPIUser = BuiltInLookupAPIUser();
    QString sLookupAPISecret = BuiltInLookupAPISecret();
    // Where the update descriptor is asked for.
    QString sUpdateURL = DefaultUpdateURL();
    // A PEM file whose certificates HTTPS requests trust besides the system's; empty for none.
    QString sTrustedCAFile;
    QString sReaderName;
    quint32 clrPhotoBorder = 0xFF87CEFA;
    quint32 clrText = 0xFF000000;
    quint32 clrEditBoxBackground = 0xFFFFFFFF;
    float fMaxPhotoWidth = 168;
    float fMaxPhotoHeight = 224;
    bool bNotTodayConfirmed = false;
    bool bSkipInvitationCheck = false;
    QString sCurrentCardSN;
    bool bCardPresent = false;
    // A sync is exchanging with the server; its waits let other events in, so no check-in starts.
    bool bSyncInProgress = false;
    bool bDrawingInProgress = false;
    // Busy while an operation runs: what would start another one waits or does nothing.
    Door door;
    // View > Sounds: the door plays a sound for each outcome.
    bool bSounds = true;
    // A shutdown signal arrived: boxes and dialogs answer Cancel at once.
    bool bTerminating = false;
    QString sPendingWinnerCardSN;
};
