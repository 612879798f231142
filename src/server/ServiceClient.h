#pragma once

#include "server/FormEncoding.h"
#include "server/TlsConfiguration.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <functional>

class Shell;
struct ProgramState;
class QNetworkReply;
class QNetworkRequest;

// How long a request may wait for its connection (TCP and TLS) and then between two reads.
struct TimeOuts {
    int connectMs = 30000;
    int readMs = 60000;
    // The whole request, 0 for none: a sender that trickles would otherwise hold the program.
    int wholeMs = 0;
};

// The message of a request that found no TLS library; the sync adds a hint to it.
extern const QString kNoTlsLibrary;

// How a request failed; the callers judge each kind differently. Interrupted: the wait ended before
// the reply did (the program is quitting).
enum class RequestError {
    None,
    ConnectTimeOut,
    ReadTimeOut,
    ClosedGracefully,
    HttpStatus,
    TooLarge,
    Interrupted,
    Other
};

struct ServiceReply {
    RequestError error = RequestError::None;
    QString message;    // the error's text
    int httpStatus = 0; // the reply's status, 0 when none came
    QString text;       // the body, decoded with the character set the reply declares
    QByteArray body;    // the body as received

    bool Failed() const { return error != RequestError::None; }
};

// The program's one HTTP client for the web service. Requests wait in a local event loop that
// lets the window paint and timers run, each on a fresh connection, with cookies kept for the run,
// redirects not followed and TLS verified (see TlsConfiguration). A request holds the door: the
// window drops what the user does meanwhile, and nothing starts another operation.
class ServiceClient {
public:
    ServiceClient(Shell& shell, ProgramState& state);
    ~ServiceClient();

    // POSTs the form lines to the address.
    ServiceReply Post(const QString& sURL, const QList<FormLine>& lines, TimeOuts timeOuts);
    // A body of more than maxBytes (when not negative) is stopped there and fails as TooLarge.
    ServiceReply Get(const QString& sURL, TimeOuts timeOuts, qint64 maxBytes = -1);

    // Whether a TLS backend is there; replaceable so the missing-library path can be tried.
    std::function<bool()> tlsAvailable;
    // The TLS configuration its requests use, for other requests of the program.
    TlsConfigurationCache& Tls() { return m_tls; }

private:
    QNetworkRequest Request(const QString& sURL);
    ServiceReply Wait(QNetworkReply* reply, TimeOuts timeOuts, qint64 maxBytes = -1);
    void ShowProgress(const QNetworkReply& reply, qint64 received);

    Shell& m_shell;
    ProgramState& m_state;
    QNetworkAccessManager m_manager;
    // Requests waiting for their reply; their connections must stay.
    int m_inFlight = 0;
    TlsConfigurationCache m_tls;
};
