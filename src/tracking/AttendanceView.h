#pragma once

#include "store/Subscriptions.h"
#include "tracking/AttendanceListModel.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class CursorTableView;
class ListSearchBar;
class DataModule;
class MemoEdit;
class QLabel;
class QLayout;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class Shell;
struct ProgramState;

// The Attendance view: the selected event's attendance, the column menu, and the selected
// attendee's names, photo and notes.
class AttendanceView : public QWidget {
    Q_OBJECT
public:
    AttendanceView(DataModule& dm, const ProgramState& state, Shell& shell, QWidget* parent = nullptr);
    ~AttendanceView() override;

    AttendanceListModel& Model() const { return *m_model; }
    void SetGetAgentPhoto(GetAgentPhotoFunction getAgentPhoto) { m_getAgentPhoto = std::move(getAgentPhoto); }
    // Called after each column toggle, so the choice is stored.
    void SetSaveSettings(std::function<void()> saveSettings) { m_saveSettings = std::move(saveSettings); }

    void ShowAttendanceColumn(const QString& sFieldName, bool bShow);
    bool AttendanceColumnShown(const QString& sFieldName) const;
    void btnColumnsClick();
    void DoAttendanceColumnClick(const QString& sHeader);
    // The selected attendee's names, notes and photo (the attendance table's after-scroll).
    void cdsAttendanceAfterScroll();
    // Writes the notes box into the selected attendance record when it was changed.
    void CommitNotes();
    // The selected attendee's photo as shown, unscaled; null while none is shown.
    QPixmap ShownPhoto() const { return m_shownPhoto; }

    ListSearchBar* searchAttendance = nullptr;
    CursorTableView* sgAttendance = nullptr;
    QToolButton* btnColumns = nullptr;
    QMenu* pmColumns = nullptr;
    QLabel* dbtFirstName = nullptr;
    QLabel* dbtLastName = nullptr;
    QLabel* imgAgentImage = nullptr;
    QProgressBar* imgAgentLoader = nullptr;
    MemoEdit* dbNotes = nullptr;
    QPushButton* btnExportCSV = nullptr;
    QPushButton* btnRandomSelect = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildList();
    QWidget* BuildAttendee();
    QLayout* BuildReportButtons(QWidget* panel);
    void BuildColumnMenu();
    void ShowAttendee();
    QString SelectedCardSN() const;
    void ShowPhoto(AttendeePhotoShown shown);
    void Guarded(const std::function<void()>& work);

    DataModule& m_dm;
    const ProgramState& m_state;
    Shell& m_shell;
    AttendanceListModel* m_model = nullptr;
    GetAgentPhotoFunction m_getAgentPhoto;
    std::function<void()> m_saveSettings;
    QPixmap m_shownPhoto;
    Subscriptions m_subscriptions;
};
