#include "server/ServiceClient.h"

#include "app/ProgramState.h"
#include "app/Shell.h"
#include "server/TlsConfiguration.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTimer>

namespace {
constexpr qint64 kProgressThreshold = 1000;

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

QString UntrustedCertificateText(const QList<QSslError>& errors) {
    QStringList reasons;
    for (const QSslError& error : errors)
        reasons << error.errorString();
    return QStringLiteral("The server's certificate was not trusted: ") + reasons.join(QStringLiteral("; "));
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
    } else if (reply.error() == QNetworkReply::RemoteHostClosedError) {
        result.error = RequestError::ClosedGracefully;
        result.message = QStringLiteral("Connection Closed Gracefully.");
    } else if (reply.error() != QNetworkReply::NoError) {
        result.error = RequestError::Other;
        result.message = reply.errorString();
    }
}
} // namespace

ServiceClient::ServiceClient(Shell& shell, const ProgramState& state)
    : tlsAvailable(&QSslSocket::supportsSsl), m_shell(shell), m_state(state) {
    // Redirects fail like any other status that is not a success.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ServiceClient::~ServiceClient() = default;

const QSslConfiguration& ServiceClient::Tls() {
    if (m_tls.isNull() || m_tlsFor != m_state.sTrustedCAFile) {
        m_tls = ServiceTlsConfiguration(m_state.sTrustedCAFile);
        m_tlsFor = m_state.sTrustedCAFile;
    }
    return m_tls;
}

QNetworkRequest ServiceClient::Request(const QString& sURL) {
    QNetworkRequest request{QUrl(sURL)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Every request on a connection of its own.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setSslConfiguration(Tls());
    m_manager.clearConnectionCache();
    return request;
}

ServiceReply ServiceClient::Post(const QString& sURL, const QList<FormLine>& lines, TimeOuts timeOuts) {
    if (!tlsAvailable())
        return {RequestError::Other, QStringLiteral("Could not load SSL library."), 0, {}, {}};
    QNetworkRequest request = Request(sURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return Wait(m_manager.post(request, EncodeForm(lines)), timeOuts);
}

ServiceReply ServiceClient::Get(const QString& sURL, TimeOuts timeOuts) {
    if (!tlsAvailable())
        return {RequestError::Other, QStringLiteral("Could not load SSL library."), 0, {}, {}};
    return Wait(m_manager.get(Request(sURL)), timeOuts);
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

ServiceReply ServiceClient::Wait(QNetworkReply* reply, TimeOuts timeOuts) {
    ServiceReply result;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool connected = false;
    QList<QSslError> tlsErrors;
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        connected = true;
        limit.start(timeOuts.readMs);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (connected)
            limit.start(timeOuts.readMs);
        ShowProgress(*reply, received);
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop,
                     [&](const QList<QSslError>& errors) { tlsErrors = errors; });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        result.error = connected ? RequestError::ReadTimeOut : RequestError::ConnectTimeOut;
        result.message = connected ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeOuts.connectMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    limit.stop();
    m_shell.CloseTransferProgress();

    result.body = reply->readAll();
    result.text = DecodeBody(result.body, *reply);
    if (result.error == RequestError::None && !tlsErrors.isEmpty())
        result = {RequestError::Other, UntrustedCertificateText(tlsErrors), 0, {}, {}};
    else if (result.error == RequestError::None)
        Judge(result, *reply);
    reply->deleteLater();
    return result;
}
