#pragma once

#include "store/Subscriptions.h"

#include <QWidget>
#include <functional>

class DataModule;
class EventLifecycle;
class ServerCalls;
class CursorTableView;
class EventsListModel;
class MemoEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Door;
class Shell;

// The Events view: the events list with its buttons, and the details of the selected event,
// each control editing its field of the event in place.
class EventsView : public QWidget {
    Q_OBJECT
public:
    // Sync... and Delete do nothing while the door is busy.
    EventsView(DataModule& dm, EventLifecycle& lifecycle, ServerCalls& server, Shell& shell, Door& door,
               QWidget* parent = nullptr);
    ~EventsView() override;

    EventsListModel& Model() const { return *m_model; }

    // Applies "Show Hidden Events" to the list (also once at start, after the settings).
    void DoShowHiddenEvents();
    void DoEventsColumnClick(const QString& sHeader);
    void btnNewEventClick();
    void btnSyncEventClick();
    void btnDeleteEventClick();
    // Writes what the entry boxes hold into the selected event (before a save).
    void CommitPendingEdits();

    CursorTableView* sgEvents = nullptr;
    QCheckBox* cbShowHiddenEvents = nullptr;
    QPushButton* btnNewEvent = nullptr;
    QPushButton* btnSyncEvent = nullptr;
    QPushButton* btnDeleteEvent = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QComboBox* dbcbEventType = nullptr;
    QSpinBox* dbseCreditHours = nullptr;
    QDateEdit* dtpEventDate = nullptr;
    QCheckBox* dbcbRecordCheckout = nullptr;
    QCheckBox* dcbRequireInvitation = nullptr;
    MemoEdit* Memo1 = nullptr;
    QCheckBox* dbcbDisplayPhotos = nullptr;
    QCheckBox* dbcbRequirePinVerification = nullptr;
    QLineEdit* dbedtExternalID = nullptr;
    QCheckBox* dbcbUploaded = nullptr;
    QCheckBox* dbcbHideEvent = nullptr;

private:
    struct BoundBox {
        QCheckBox* box;
        const char* field;
    };

    QWidget* BuildList();
    QWidget* BuildDetails();
    void ConnectDetails();
    void ShowSelectedEvent();
    void PostField(const char* field, const QVariant& value);
    void PostEdit(QLineEdit* edit, const char* field);
    void PostDescription();
    void dbcbHideEventMouseUp();
    // Runs work that may meet a store error, reporting it in a message box.
    void Guarded(const std::function<void()>& work);

    DataModule& m_dm;
    EventLifecycle& m_lifecycle;
    ServerCalls& m_server;
    Shell& m_shell;
    Door& m_door;
    EventsListModel* m_model = nullptr;
    QWidget* m_details = nullptr;
    QVector<BoundBox> m_boxes;
    QVector<std::pair<QLineEdit*, const char*>> m_lineEdits;
    Subscriptions m_subscriptions;
    bool m_showing = false;
};
