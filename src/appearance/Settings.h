#pragma once

#include "appearance/SettingsValues.h"

#include <QString>

class Clock;
class SettingsEvents;
class SettingsHost;
struct ProgramState;

// The data folder's path, where the settings file lives.
QString DefaultSettingsFolder();

// The per-user preferences file "Attendra.ini" in the data folder: read once at start,
// rewritten whole after each preference change and at exit.
class Settings {
public:
    Settings(ProgramState& state, SettingsHost& host, const Clock& clock, const QString& sFolder);

    // Without it no event is chosen at start and the selected event is not stored.
    void SetEvents(SettingsEvents* events) { m_events = events; }
    // Where custom status pictures are looked for after the settings folder.
    void SetProgramFolder(const QString& sFolder) { m_programFolder = sFolder; }

    QString FilePath() const;
    // A file of the host's that replaces a built-in one (pictures, sounds): its path in the
    // settings folder, else beside the program; empty when neither holds it.
    QString CustomFilePath(const QString& sFileName) const;
    // Creates the settings folder when missing; false when it cannot be, and then nothing is read
    // or written.
    bool EnsureFolder() const;
    void LoadSettings();
    // Whether LoadSettings could read the file (a missing file reads as empty).
    bool Loaded() const { return m_loaded; }
    // Takes what the screen shows (the photo box only in layout mode, where it is the layout's)
    // and writes the file.
    void SaveSettings();
    // The layout's photo box: the largest a photo is shown.
    void SetPhotoBox(const QSize& size);

    // Values owned elsewhere but kept here between loading and saving (background colour and
    // options, last update check); owners change them and call SaveSettings.
    SettingsValues& Values() { return m_values; }
    const SettingsValues& Values() const { return m_values; }

private:
    void SelectStartupEvent();
    void HandOverProgramValues();
    void ApplyToScreen();
    void LoadStatusPictures();
    void CollectProgramValues();

    ProgramState& m_state;
    SettingsHost& m_host;
    const Clock& m_clock;
    SettingsEvents* m_events = nullptr;
    QString m_folder;
    QString m_programFolder;
    SettingsValues m_values;
    bool m_loaded = false;
};
