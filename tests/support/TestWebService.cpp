/*
 * Drives a test web service through files on disk. Each test owns a folder named after it under a
 * root taken from an environment variable, and the listener ports come from ports.json in that
 * root. When the root or ports.json is missing, the port map stays empty, Available reports false
 * and Url yields port 0. A test writes its setup with SetState, QueueFaults and PutFile before the
 * code under test makes requests, then reads back requests.jsonl and sync.json through Requests
 * and SyncRecords.
 */
#include "TestWebService.h"

#include "core/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

TestWebService::TestWebService(const QString& name)
    : m_root(qEnvironmentVariable("ATTENDRA_WEB_SERVICE_DIR")), m_name(name) {
    QFile ports(m_root + QStringLiteral("/ports.json"));
    if (!m_root.isEmpty() && ports.open(QIODevice::ReadOnly))
        m_ports = QJsonDocument::fromJson(ports.readAll()).object();
    // Starting from an empty namespace means no file left by an earlier run of the same test is
    // seen.
    Reset();
}

QString TestWebService::Url(const QString& listener) const {
    // Only the "plain" listener uses http; any other name, known or not, gets https. A name that
    // is absent from ports.json gives port 0 through toInt's default.
    const QString scheme =
        listener == QLatin1String("plain") ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://127.0.0.1:%2/t/%3")
        .arg(scheme)
        .arg(m_ports.value(listener).toInt())
        .arg(m_name);
}

QString TestWebService::CAFile() const {
    return m_root + QStringLiteral("/ca.pem");
}

void TestWebService::SignIn(ProgramState& state) const {
    state.sServerURL = Url();
    state.sTrustedCAFile = CAFile();
    state.sAdminUser = QStringLiteral("host@agency");
    state.sAdminPassword = QStringLiteral("pw");
}

void TestWebService::Reset() {
    QDir folder(m_root + QStringLiteral("/t/") + m_name);
    // removeRecursively followed by mkpath(".") leaves an empty folder, and creates any missing
    // parents on the way.
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
}

void TestWebService::Write(const QString& file, const QByteArray& bytes) const {
    const QString sPath = m_root + QStringLiteral("/t/") + m_name + QLatin1Char('/') + file;
    // Parent folders are created first so that nested paths such as "files/..." work. QSaveFile
    // writes to a temporary file and replaces the target only on commit, so a reader does not see
    // half-written content. A failed open is ignored without any report.
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QSaveFile out(sPath);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes);
        out.commit();
    }
}

void TestWebService::PutFile(const QString& sPath, const QByteArray& bytes) const {
    Write(sPath, bytes);
}

void TestWebService::SetState(const QJsonObject& state) {
    Write(QStringLiteral("state.json"), QJsonDocument(state).toJson());
}

void TestWebService::QueueFaults(const QJsonArray& faults) {
    Write(QStringLiteral("faults.json"), QJsonDocument(faults).toJson());
}

QJsonObject TestWebService::SyncRecords() const {
    QFile file(m_root + QStringLiteral("/t/") + m_name + QStringLiteral("/sync.json"));
    // Before any sync has written the file, this returns an empty object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QList<QJsonObject> TestWebService::Requests() const {
    QList<QJsonObject> requests;
    QFile log(m_root + QStringLiteral("/t/") + m_name + QStringLiteral("/requests.jsonl"));
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    // Each non-empty line holds one JSON object. A line that fails to parse becomes an empty
    // object instead of being dropped, so the request count still matches the log.
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    return requests;
}

QString TestWebService::Field(const QJsonObject& request, const QString& name) {
    // Fields are logged as [name, value] pairs. The first pair whose name matches is returned, and
    // a field that is absent gives a null string.
    for (const QJsonValue& field : request.value(QStringLiteral("fields")).toArray())
        if (field.toArray().at(0).toString() == name)
            return field.toArray().at(1).toString();
    return QString();
}

QStringList TestWebService::FieldNames(const QJsonObject& request) {
    QStringList names;
    for (const QJsonValue& field : request.value(QStringLiteral("fields")).toArray())
        names << field.toArray().at(0).toString();
    return names;
}

QByteArray TestWebService::BodyFault(const QString& body) {
    // For example, BodyFault("x") gives {"body":"x"} on a single line.
    return QJsonDocument(QJsonObject{{QStringLiteral("body"), body}}).toJson(QJsonDocument::Compact);
}

QString TestWebService::Nested(int levels, const QString& text) {
    // For example, Nested(2) gives "<a><a>x</a></a>".
    return QStringLiteral("<a>").repeated(levels) + text + QStringLiteral("</a>").repeated(levels);
}
