#include "server/ServiceClient.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "server/TlsConfiguration.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cstring>

const QString kNoTlsLibrary = QStringLiteral("Could not load SSL library.");

namespace {
constexpr qint64 kProgressThreshold = 1000;

// A request body that can be read only once. The network stack sends a request again on a new
// connection when the first closed without an answer; a check-in must never go twice, so the
// body cannot be rewound and that second attempt fails instead (ContentReSendError).
class OnceReadBody : public QIODevice {
public:
    OnceReadBody(QByteArray body, QObject* parent) : QIODevice(parent), m_body(std::move(body)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, static_cast<size_t>(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

QString DecodeBody(const QByteArray& body, const QNetworkReply& reply) {
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    const qsizetype at = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    QString charset = at < 0 ? QString() : type.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
    charset.remove(QLatin1Char('"'));
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

ServiceReply Failure(RequestError error, const QString& message) {
    ServiceReply reply;
    reply.error = error;
    reply.message = message;
    return reply;
}

QString UntrustedCertificateText(const QList<QSslError>& errors) {
    QStringList reasons;
    for (const QSslError& error : errors)
        reasons << error.errorString();
    return QStringLiteral("The server's certificate was not trusted: ") + reasons.join(QStringLiteral("; "));
}

// The server closed the connection in the middle of its reply: what came is judged as the reply.
bool ClosedOnTheReply(const QNetworkReply& reply, int httpStatus) {
    return reply.error() == QNetworkReply::RemoteHostClosedError && httpStatus != 0;
}

// Nothing of a reply came: the network stack gave up (it never sends a request twice).
bool ClosedBeforeTheReply(const QNetworkReply& reply, int httpStatus) {
    return httpStatus == 0 && (reply.error() == QNetworkReply::RemoteHostClosedError ||
                               reply.error() == QNetworkReply::ContentReSendError);
}

// Sorts a finished reply into the kinds the callers tell apart.
void Judge(ServiceReply& result, const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = status.isValid() ? status.toInt() : 0;
    if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
        result.error = RequestError::HttpStatus;
        result.message = QStringLiteral("HTTP/1.1 %1 %2")
                             .arg(result.httpStatus)
                             .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (ClosedOnTheReply(reply, result.httpStatus)) {
        result.error = RequestError::ClosedGracefully;
        result.message = QStringLiteral("Connection Closed Gracefully.");
    } else if (ClosedBeforeTheReply(reply, result.httpStatus)) {
        // A reset and a close before any answer look alike here: either way the connection failed,
        // and the caller offers to go on without it.
        result.error = RequestError::Other;
        result.message = QStringLiteral("The connection was closed before the server answered.");
    } else if (reply.error() != QNetworkReply::NoError) {
        result.error = RequestError::Other;
        result.message = reply.errorString();
    }
}
} // namespace

ServiceClient::ServiceClient(Shell& shell, ProgramState& state)
    : tlsAvailable(&QSslSocket::supportsSsl), m_shell(shell), m_state(state) {
    // Redirects fail like any other status that is not a success.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ServiceClient::~ServiceClient() = default;

QNetworkRequest ServiceClient::Request(const QString& sURL) {
    QNetworkRequest request{QUrl(sURL)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Every request on a connection of its own.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setSslConfiguration(m_tls.For(m_state.sTrustedCAFile));
    // A connection left open by an earlier request goes first, never one a waiting request uses.
    if (m_inFlight == 0)
        m_manager.clearConnectionCache();
    return request;
}

ServiceReply ServiceClient::Post(const QString& sURL, const QList<FormLine>& lines, TimeOuts timeOuts) {
    if (!tlsAvailable())
        return Failure(RequestError::Other, kNoTlsLibrary);
    QNetworkRequest request = Request(sURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QByteArray body = EncodeForm(lines);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* once = new OnceReadBody(std::move(body), nullptr);
    QNetworkReply* reply = m_manager.post(request, once);
    once->setParent(reply);
    return Wait(reply, timeOuts);
}

ServiceReply ServiceClient::Get(const QString& sURL, TimeOuts timeOuts, qint64 maxBytes) {
    if (!tlsAvailable())
        return Failure(RequestError::Other, kNoTlsLibrary);
    return Wait(m_manager.get(Request(sURL)), timeOuts, maxBytes);
}

void ServiceClient::ShowProgress(const QNetworkReply& reply, qint64 received) {
    if (reply.rawHeader("Transfer-Encoding").toLower().contains("chunked"))
        return;
    const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
    const qint64 length = declared.isValid() ? declared.toLongLong() : 0;
    if (length <= kProgressThreshold)
        return;
    m_shell.ShowTransferProgress(static_cast<int>(100 * received / length));
}

namespace {
// The connect limit runs until the connection is made (TLS included); from then on the read limit
// runs, started again by every byte that moves either way, so a slow upload is not a time-out.
class RequestLimits {
public:
    RequestLimits(QNetworkReply& reply, TimeOuts timeOuts) : m_timeOuts(timeOuts) {
        m_limit.setSingleShot(true);
        QObject::connect(&reply, &QNetworkReply::encrypted, &m_limit, [this] { Progress(); });
        QObject::connect(&reply, &QNetworkReply::uploadProgress, &m_limit, [this](qint64 sent, qint64) {
            if (sent > 0)
                Progress();
        });
        QObject::connect(&reply, &QNetworkReply::requestSent, &m_limit, [this] { Progress(); });
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &m_limit, [this] { Progress(); });
        m_limit.start(m_timeOuts.connectMs);
    }
    void Progress() {
        m_connected = true;
        m_limit.start(m_timeOuts.readMs);
    }
    bool Connected() const { return m_connected; }
    QTimer& Timer() { return m_limit; }

private:
    TimeOuts m_timeOuts;
    QTimer m_limit;
    bool m_connected = false;
};
} // namespace

ServiceReply ServiceClient::Wait(QNetworkReply* reply, TimeOuts timeOuts, qint64 maxBytes) {
    const Door::Hold busy(m_state.door);
    ++m_inFlight;
    ServiceReply result;
    QEventLoop loop;
    RequestLimits limits(*reply, timeOuts);
    QTimer whole;
    whole.setSingleShot(true);
    QList<QSslError> tlsErrors;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (maxBytes >= 0 && received > maxBytes) {
            result.error = RequestError::TooLarge;
            result.message = QStringLiteral("The reply is larger than %1 bytes.").arg(maxBytes);
            reply->abort();
            return;
        }
        limits.Progress();
        ShowProgress(*reply, received);
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop,
                     [&](const QList<QSslError>& errors) { tlsErrors = errors; });
    QObject::connect(&limits.Timer(), &QTimer::timeout, &loop, [&] {
        const bool connected = limits.Connected();
        result.error = connected ? RequestError::ReadTimeOut : RequestError::ConnectTimeOut;
        result.message = connected ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
        reply->abort();
    });
    QObject::connect(&whole, &QTimer::timeout, &loop, [&] {
        result.error = RequestError::ReadTimeOut;
        result.message = QStringLiteral("The transfer did not end in time.");
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (timeOuts.wholeMs > 0)
        whole.start(timeOuts.wholeMs);
    // The user's input is not held back to be replayed later: the window drops it while the door is busy.
    if (!reply->isFinished())
        loop.exec();
    limits.Timer().stop();
    whole.stop();
    --m_inFlight;
    m_shell.CloseTransferProgress();

    if (!reply->isFinished()) {
        // The loop was ended from outside (the program is quitting): whatever came is no reply.
        reply->abort();
        result = Failure(RequestError::Interrupted, QStringLiteral("The request ended before its reply."));
    } else if (reply->isOpen()) {
        result.body = reply->readAll();
        result.text = DecodeBody(result.body, *reply);
    }
    if (result.error == RequestError::None && !tlsErrors.isEmpty())
        result = Failure(RequestError::Other, UntrustedCertificateText(tlsErrors));
    else if (result.error == RequestError::None)
        Judge(result, *reply);
    reply->deleteLater();
    return result;
}
