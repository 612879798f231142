/*
 * Loads the preferences file into a SettingsValues, hands its values to the shared program state
 * and applies them to the screen through the host, and later gathers them back and rewrites the
 * file. LoadSettings runs a fixed sequence: read, choose the startup event, hand over program
 * values, apply to the screen, write a file that was missing, then load custom status pictures.
 * SaveSettings runs the other way: it collects program values, then screen state, then writes.
 * Both give up when the folder cannot be made, and saving also gives up when the existing file
 * cannot be read.
 */
#include "appearance/Settings.h"

#include "appearance/SettingsHost.h"
#include "appearance/StartupEvent.h"
#include "core/Clock.h"
#include "core/ProgramState.h"
#include "store/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

QString DefaultSettingsFolder() {
    return GetSaveFolder() + QStringLiteral("/Attendra");
}

// The program folder starts as the executable's directory until SetProgramFolder replaces it.
Settings::Settings(ProgramState& state, SettingsHost& host, const Clock& clock, const QString& sFolder)
    : m_state(state), m_host(host), m_clock(clock), m_folder(sFolder),
      m_programFolder(QCoreApplication::applicationDirPath()) {}

QString Settings::FilePath() const {
    return QDir(m_folder).filePath(QStringLiteral("Attendra.ini"));
}

// mkpath also succeeds when the folder already exists; an empty folder string is refused instead
// of falling back to the working directory.
bool Settings::EnsureFolder() const {
    return !m_folder.isEmpty() && QDir().mkpath(m_folder);
}

void Settings::LoadSettings() {
    IniFile file;
    // An unreadable file, or a folder that cannot be made, leaves every default in place and
    // nothing is overwritten.
    const bool bMissing = !QFileInfo::exists(FilePath());
    // Whether the file was missing is checked before anything is made, and Load runs only when the
    // folder exists, because && stops at the first false.
    const bool bReadable = EnsureFolder() && file.Load(FilePath());
    m_loaded = bReadable;
    // When the file is unreadable, m_values keeps the defaults from its constructor, and the steps
    // below apply those defaults.
    if (bReadable)
        m_values = ReadSettingsValues(file);
    m_host.ApplyShowHiddenEvents(m_values.bShowHiddenEvents);
    SelectStartupEvent();
    HandOverProgramValues();
    ApplyToScreen();
    // Only a missing file is written: an existing one would be written back unchanged.
    if (bReadable && bMissing)
        file.Save(FilePath());
    LoadStatusPictures();
}

void Settings::SelectStartupEvent() {
    if (!m_events)
        return;
    // A stored ID, the events by date and today's date go in; an empty result leaves the current
    // selection as it is.
    const QString sEventID =
        ChooseStartupEvent(m_values.sSelectedEventID, m_events->EventsByDate(), m_clock.now().date());
    if (!sEventID.isEmpty())
        m_events->SelectEvent(sEventID);
}

void Settings::HandOverProgramValues() {
    // A key the file does not have leaves the program's built-in value.
    const auto takeWhenPresent = [](const QString& value, QString& target) {
        if (!value.isNull())
            target = value;
    };
    takeWhenPresent(m_values.sServerURL, m_state.sServerURL);
    takeWhenPresent(m_values.sLookupAPIUser, m_state.sLookupAPIUser);
    takeWhenPresent(m_values.sLookupAPISecret, m_state.sLookupAPISecret);
    takeWhenPresent(m_values.sUpdateURL, m_state.sUpdateURL);
    // Unlike the four keys above, these are always overwritten, so an empty reader or CA entry
    // clears the program's value.
    m_state.sReaderName = m_values.sSelectedReader;
    m_state.sTrustedCAFile = m_values.sTrustedCAFile;
    // The sides were already held within kMinPhotoSide..kMaxPhotoSide when read.
    m_state.fMaxPhotoWidth = m_values.photoBox.width();
    m_state.fMaxPhotoHeight = m_values.photoBox.height();
    m_state.clrText = m_values.clrText;
    m_state.clrPhotoBorder = m_values.clrBorder;
    m_state.clrEditBoxBackground = m_values.clrEdit;
    m_state.bSounds = m_values.bSounds;
}

void Settings::ApplyToScreen() {
    m_host.ApplyPhotoBoxSize(m_values.photoBox);
    for (const ColumnKey& key : kColumnKeys)
        m_host.ShowAttendanceColumn(QLatin1String(key.field), m_values.ColumnShown(QLatin1String(key.field)));
    for (int i = 0; i < kControlPositionKeys.size(); ++i)
        m_host.ApplyControlPosition(QLatin1String(kControlPositionKeys.at(i).control),
                                    m_values.positions.at(i));
    m_host.ApplyBackgroundOptions(m_values.bCenter, m_values.bStretch, m_values.bFade);
    // The window is fitted after controls and options are placed, and it is maximized and moved
    // only after that.
    m_host.ShowTrackAndFit(kTrackViewSize);
    if (m_values.bMaximized)
        m_host.ApplyMaximized();
    const QSize screen = m_host.ScreenSize();
    // For example, on a 1920-wide screen a stored left of 2000, 0 or the default -1 gives no
    // value, so the window keeps its current left.
    m_host.MoveWindow(WindowCoordinateToApply(m_values.iFormLeft, screen.width()),
                      WindowCoordinateToApply(m_values.iFormTop, screen.height()));
}

QString Settings::CustomFilePath(const QString& sFileName) const {
    // The settings folder is checked first, so a file there wins over one of the same name beside
    // the program.
    for (const QString& folder : {m_folder, m_programFolder}) {
        const QString sPath = QDir(folder).filePath(sFileName);
        if (QFileInfo::exists(sPath))
            return sPath;
    }
    return QString();
}

void Settings::LoadStatusPictures() {
    for (const StatusPictureFile& picture : kStatusPictureFiles) {
        const QString sPath = CustomFilePath(QLatin1String(picture.fileName));
        if (sPath.isEmpty())
            continue;
        QImage image;
        // A file that will not load as PNG is skipped and the stock picture stays.
        if (!image.load(sPath, "PNG"))
            continue;
        m_host.ApplyStatusPicture(QLatin1String(picture.replaces), image);
    }
}

void Settings::CollectProgramValues() {
    if (m_events) {
        const QString sEventID = m_events->SelectedEventID();
        // An empty selection keeps the stored ID, so a session with no event selected does not
        // erase it.
        if (!sEventID.isEmpty())
            m_values.sSelectedEventID = sEventID;
    }
    m_values.sSelectedReader = m_state.sReaderName;
    m_values.clrText = m_state.clrText;
    m_values.clrBorder = m_state.clrPhotoBorder;
    m_values.clrEdit = m_state.clrEditBoxBackground;
    m_values.bSounds = m_state.bSounds;
}

void Settings::SetPhotoBox(const QSize& size) {
    m_values.photoBox = size;
    // The program state's largest photo size is kept in step with the stored box.
    m_state.fMaxPhotoWidth = size.width();
    m_state.fMaxPhotoHeight = size.height();
}

void Settings::SaveSettings() {
    if (!EnsureFolder())
        return;
    IniFile file;
    // Never replace a file whose other keys could not be read.
    if (!file.Load(FilePath()))
        return;
    CollectProgramValues();
    // Kept before CollectScreenState overwrites photoBox with the size on screen.
    const QSize layoutPhotoBox = m_values.photoBox;
    m_host.CollectScreenState(m_values);
    // Outside layout mode the box on screen is fitted to the photo it shows: the layout's stays.
    if (!m_state.bLayoutMode)
        m_values.photoBox = layoutPhotoBox;
    m_state.fMaxPhotoWidth = m_values.photoBox.width();
    m_state.fMaxPhotoHeight = m_values.photoBox.height();
    // Only the program's own keys change in the loaded file; keys it only reads, such as the
    // server URL, are saved back as they were read.
    WriteSettingsValues(m_values, file);
    file.Save(FilePath());
}
