#include "events/EventViews.h"

#include "appearance/Settings.h"
#include "appearance/SettingsScreen.h"
#include "events/EventLifecycle.h"
#include "events/EventSync.h"
#include "events/EventsView.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"
#include "tracking/EventsListModel.h"

#include <QAction>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {
// Puts a view into a panel of the main window, filling it.
template <typename View> View* Fill(QMainWindow& window, const char* panelName, View* view) {
    auto* panel = window.findChild<QWidget*>(QLatin1String(panelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(panel);
    layout->addWidget(view);
    return view;
}
} // namespace

EventViews::EventViews(QMainWindow& window, DataModule& dm, ProgramState& state, Shell& shell,
                       const Clock& clock, std::unique_ptr<EventSync> sync)
    : m_settingsEvents(dm.cdsEvents),
      m_sync(sync ? std::move(sync) : std::make_unique<UnavailableSync>(shell)),
      m_lifecycle(std::make_unique<EventLifecycle>(dm, shell, *m_sync, clock)) {
    m_eventsView = Fill(window, "pnlEvents", new EventsView(dm, *m_lifecycle, *m_sync, shell));
    m_attendanceView = Fill(window, "pnlAttendance", new AttendanceView(dm, state, shell));
    m_lifecycle->SetFreezeViews([this](bool bFrozen) {
        m_eventsView->Model().Freeze(bFrozen);
        m_attendanceView->Model().Freeze(bFrozen);
    });
    if (auto* clearEvents = window.findChild<QAction*>(QStringLiteral("mmiClearEvents")))
        QObject::connect(clearEvents, &QAction::triggered, m_eventsView, [this, &shell] {
            m_eventsView->CommitPendingEdits();
            ReportStoreErrors(shell, [this] { m_lifecycle->DoClearEvents(); });
        });
}

EventViews::~EventViews() {
    delete m_eventsView;
    delete m_attendanceView;
}

void EventViews::ConnectSettings(Settings& settings, SettingsScreen& screen) {
    settings.SetEvents(&m_settingsEvents);
    screen.SetShowAttendanceColumn(
        [this](const QString& sField, bool bShow) { m_attendanceView->ShowAttendanceColumn(sField, bShow); });
    screen.SetCollectColumns([this](SettingsValues& values) {
        for (const ColumnKey& key : kColumnKeys)
            values.columnShown.insert(QLatin1String(key.field),
                                      m_attendanceView->AttendanceColumnShown(QLatin1String(key.field)));
    });
    m_attendanceView->SetSaveSettings([&settings] { settings.SaveSettings(); });
}

void EventViews::DoShowHiddenEvents() {
    m_eventsView->DoShowHiddenEvents();
}

void EventViews::SetGetAgentPhoto(GetAgentPhotoFunction getAgentPhoto) {
    m_attendanceView->SetGetAgentPhoto(std::move(getAgentPhoto));
}
