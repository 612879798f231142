#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The test web service (web_service.py, started by a CTest fixture) as one test's namespace:
// its addresses, its state, its fault queue and the requests it received.
struct ProgramState;

class TestWebService {
public:
    // A namespace of its own, emptied.
    explicit TestWebService(const QString& name);

    // False when the fixture did not start the service.
    bool Available() const { return !m_ports.isEmpty(); }
    // The base address on one listener: "main", "impostor", "otherhost", "silent" or "plain" (http).
    QString Url(const QString& listener = QStringLiteral("main")) const;
    // The test CA that issued the main listener's certificate.
    QString CAFile() const;

    // Points the program at the main listener as the settings file would, trusting the test CA,
    // with the event administrator signed in.
    void SignIn(ProgramState& state) const;

    void Reset();
    void SetState(const QJsonObject& state);
    // Each request takes the next fault (see web_service.py).
    void QueueFaults(const QJsonArray& faults);
    QList<QJsonObject> Requests() const;
    // A file the service serves at Url() + "/" + sPath ("files/..." or "updates/...").
    void PutFile(const QString& sPath, const QByteArray& bytes) const;
    // The service's records as syncs left them: "events", "attendance", "invitations".
    QJsonObject SyncRecords() const;
    // The decoded value of a form field of a logged request.
    static QString Field(const QJsonObject& request, const QString& name);
    static QStringList FieldNames(const QJsonObject& request);
    // A fault whose reply body is this text, for the fault queue.
    static QByteArray BodyFault(const QString& body);
    // Elements nested this many levels around the text: deeper than any reader should follow.
    static QString Nested(int levels, const QString& text = QStringLiteral("x"));

private:
    void Write(const QString& file, const QByteArray& bytes) const;

    QString m_root;
    QString m_name;
    QJsonObject m_ports;
};
