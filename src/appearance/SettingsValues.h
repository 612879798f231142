#pragma once

#include "appearance/IniFile.h"

#include <QDateTime>
#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>
#include <optional>

extern const char* const kSettingsSection; // "Settings"

// The photo box's sides stay within what layout mode allows.
constexpr int kMinPhotoSide = 8;
constexpr int kMaxPhotoSide = 300;
// The photo box until the user resizes it.
constexpr QSize kDefaultPhotoBox(168, 224);

// The tracking view's size at its design, which the window fits itself to.
constexpr QSize kTrackViewSize(570, 360);

// A movable control of the tracking view and the keys of its stored position.
struct ControlPositionKey {
    const char* control;
    const char* leftKey;
    const char* topKey;
    QPoint defaultPosition;
};
extern const QVector<ControlPositionKey> kControlPositionKeys;

// A hideable attendance column: its settings key, the field it shows and whether it shows
// by default; listed in the order the keys are written.
struct ColumnKey {
    const char* key;
    const char* field;
    bool shownByDefault;
};
extern const QVector<ColumnKey> kColumnKeys;

// A replaceable status picture of the tracking view: the PNG file's name and the stock
// picture it replaces.
struct StatusPictureFile {
    const char* fileName;
    const char* replaces;
};
extern const QVector<StatusPictureFile> kStatusPictureFiles;

// Every value the settings file holds, with the built-in defaults.
struct SettingsValues {
    QString sSelectedEventID;
    bool bShowHiddenEvents = false;
    QString sSelectedReader;
    quint32 clrText = 0xFF000000;
    quint32 clrBorder = 0xFF87CEFA;
    quint32 clrBackground = 0xFFFFFFFF;
    quint32 clrEdit = 0xFFFFFFFF;
    QSize photoBox = kDefaultPhotoBox;
    QHash<QString, bool> columnShown; // by field name; a missing field shows its default
    QVector<QPoint> positions;        // in the order of kControlPositionKeys
    bool bStretch = false;
    bool bCenter = true;
    bool bFade = true;
    bool bMaximized = false;
    QSize clientSize; // written when not maximized, never read
    int iFormTop = -1;
    int iFormLeft = -1;
    QDateTime dtLastUpdateCheck{QDate(2000, 1, 1), QTime(0, 0)};
    bool bSounds = true;
    QString sServerURL;       // read only; null when the file has none
    QString sTrustedCAFile;   // read only
    QString sLookupAPIUser;   // read only; null when the file has none
    QString sLookupAPISecret; // read only; null when the file has none
    QString sUpdateURL;       // read only; null when the file has none
    // The stored background picture as read at start; the picture's own code writes the key.
    QString sBackgroundImage;

    SettingsValues();
    bool ColumnShown(const QString& sField) const;
};

// Value forms of the file. Each returns nothing when the text is not of its form.
std::optional<int> ParseSettingsInteger(const QString& sText);
std::optional<quint32> ParseSettingsColor(const QString& sText);
std::optional<QDateTime> ParseSettingsDateTime(const QString& sText);
QString SettingsColorText(quint32 clrValue);
QString SettingsDateTimeText(const QDateTime& dtValue);

SettingsValues ReadSettingsValues(const IniFile& file);
// Writes the keys the program owns in their order; the selected event only when known, the
// reader key removed when no reader is chosen, the client size only when not maximized.
void WriteSettingsValues(const SettingsValues& values, IniFile& file);

// The stored window top or left, when it lies on the screen (greater than 0, less than its extent).
std::optional<int> WindowCoordinateToApply(int iStored, int iScreenExtent);
