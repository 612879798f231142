/*
 * Builds the events, attendance and invitations views into panels of the main window and connects
 * them to an event life cycle and an invitation list that this object owns. The three views'
 * models freeze together during bulk deletes, and the attendance view downloads photos through the
 * server calls. Three menu actions are wired through the door and commit the grid edits before
 * acting. ConnectSettings hands over the settings made from the events table, along with the
 * attendance column controls.
 */
#include "events/EventViews.h"

#include "appearance/Settings.h"
#include "appearance/SettingsScreen.h"
#include "core/ProgramState.h"
#include "core/ServerCalls.h"
#include "events/EventLifecycle.h"
#include "events/EventsView.h"
#include "events/InvitationList.h"
#include "events/InvitationsListModel.h"
#include "events/InvitationsView.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"
#include "tracking/EventsListModel.h"

#include <QAction>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {
// Puts a view into a panel of the main window, filling it.
template <typename View> View* Fill(QMainWindow& window, const char* panelName, View* view) {
    // The panel is looked up by its object name; a layout with zero margins makes the view fill
    // it, and the panel becomes the view's parent.
    auto* panel = window.findChild<QWidget*>(QLatin1String(panelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(panel);
    layout->addWidget(view);
    return view;
}
} // namespace

EventViews::EventViews(QMainWindow& window, DataModule& dm, ProgramState& state, Shell& shell,
                       const Clock& clock, ServerCalls& server)
    : m_settingsEvents(dm.cdsEvents), m_lifecycle(std::make_unique<EventLifecycle>(dm, shell, server, clock)),
      m_invitationList(std::make_unique<InvitationList>(dm, shell)), m_dm(dm) {
    m_eventsView = Fill(window, "pnlEvents", new EventsView(dm, *m_lifecycle, server, shell, state.door));
    m_attendanceView = Fill(window, "pnlAttendance", new AttendanceView(dm, state, shell));
    m_invitationsView = Fill(window, "pnlInvitations", new InvitationsView(dm, *m_invitationList));
    // These callbacks use the views, so they are set only after all three have been placed.
    m_invitationList->SetFreezeView([this](bool bFrozen) { m_invitationsView->Model().Freeze(bFrozen); });
    m_attendanceView->SetGetAgentPhoto(
        [&server](const QString& sCardSN, const QString& sURL) { server.GetAgentPhoto(sCardSN, sURL); });
    m_lifecycle->SetFreezeViews([this](bool bFrozen) { FreezeViews(bFrozen); });
    // Each does nothing while the door is busy.
    Door& door = state.door;
    if (auto* wizard = window.findChild<QAction*>(QStringLiteral("mmiNewEventsWizard")))
        QObject::connect(wizard, &QAction::triggered, m_eventsView, [this, &door] {
            if (!door.Busy())
                DoWizard();
        });
    if (auto* clearEvents = window.findChild<QAction*>(QStringLiteral("mmiClearEvents")))
        QObject::connect(clearEvents, &QAction::triggered, m_eventsView, [this, &dm, &door] {
            door.TryRun([this, &dm] {
                // Edits still open in the events grid are committed before the tables are read.
                m_eventsView->CommitPendingEdits();
                dm.ReportStoreErrors([this] { m_lifecycle->DoClearEvents(); });
            });
        });
    if (auto* syncEvents = window.findChild<QAction*>(QStringLiteral("mmiSyncEvents")))
        QObject::connect(syncEvents, &QAction::triggered, m_eventsView, [this, &server, &door] {
            door.TryRun([this, &server] {
                m_eventsView->CommitPendingEdits();
                server.DoSyncEvents(false);
            });
        });
}

void EventViews::FreezeViews(bool bFrozen) {
    m_eventsView->Model().Freeze(bFrozen);
    m_attendanceView->Model().Freeze(bFrozen);
    m_invitationsView->Model().Freeze(bFrozen);
}

EventViews::~EventViews() {
    // The views hold references to the life cycle and the invitation list, which the member
    // pointers destroy only after this body, so the views are deleted first; deleting a child also
    // detaches it from its panel.
    delete m_eventsView;
    delete m_attendanceView;
    delete m_invitationsView;
}

void EventViews::SetShowInvitations(std::function<void()> show) {
    m_invitationList->SetShowInvitations(std::move(show));
}

void EventViews::DoWizard() {
    m_eventsView->CommitPendingEdits();
    m_dm.ReportStoreErrors([this] { m_lifecycle->DoWizard(); });
}

void EventViews::FirstRun() {
    // Hidden events count: only a table without any record is a first run.
    if (m_dm.cdsEvents.Active() && m_dm.cdsEvents.Clone()->IsEmpty())
        DoWizard();
}

void EventViews::ConnectSettings(Settings& settings, SettingsScreen& screen) {
    // Settings keeps a pointer to a member of this object, and the save callback below keeps a
    // reference to settings, so the two objects must stay alive together.
    settings.SetEvents(&m_settingsEvents);
    screen.SetShowAttendanceColumn(
        [this](const QString& sField, bool bShow) { m_attendanceView->ShowAttendanceColumn(sField, bShow); });
    screen.SetCollectColumns([this](SettingsValues& values) {
        // Records, for every known column key, whether the attendance view shows that column.
        for (const ColumnKey& key : kColumnKeys)
            values.columnShown.insert(QLatin1String(key.field),
                                      m_attendanceView->AttendanceColumnShown(QLatin1String(key.field)));
    });
    m_attendanceView->SetSaveSettings([&settings] { settings.SaveSettings(); });
}

void EventViews::DoShowHiddenEvents() {
    m_eventsView->DoShowHiddenEvents();
}
