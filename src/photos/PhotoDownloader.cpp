#include "photos/PhotoDownloader.h"

#include "core/ProgramState.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
const QString kUserAgent = QStringLiteral("Norvane Attendra");
const QString kErrorPrefix = QStringLiteral("Error retrieving agent image. ");
// Why a download was stopped on our side; empty when it was not.
const char* const kStopReason = "attendraStopReason";
} // namespace

PhotoDownloader::PhotoDownloader(const ProgramState& state, TlsConfigurationCache& tls)
    : m_state(state), m_tls(tls) {
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

PhotoDownloader::~PhotoDownloader() {
    for (QNetworkReply* reply : m_manager.findChildren<QNetworkReply*>())
        reply->disconnect(this);
}

void PhotoDownloader::GetAgentPhoto(const QString& sCardSN, const QString& sURL) {
    ++m_pending;
    QTimer::singleShot(kPauseMs, this, [this, sCardSN, sURL] {
        if (m_results)
            m_results->AgentProgress(sCardSN);
        Fetch(sCardSN, sURL);
    });
}

void PhotoDownloader::Fetch(const QString& sCardSN, const QString& sURL) {
    QNetworkRequest request{QUrl(sURL)};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kReadTimeOutMs);
    request.setSslConfiguration(m_tls.For(m_state.sTrustedCAFile));
    QNetworkReply* reply = m_manager.get(request);
    WatchConnect(reply);
    WatchSize(reply);
    connect(reply, &QNetworkReply::finished, this, [=] { Finished(reply, sCardSN, sURL); });
}

void PhotoDownloader::WatchConnect(QNetworkReply* reply) {
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    connect(connectTimer, &QTimer::timeout, reply,
            [reply] { Stop(reply, QStringLiteral("Connect timed out.")); });
    connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    connectTimer->start(kConnectTimeOutMs);
}

void PhotoDownloader::WatchSize(QNetworkReply* reply) {
    const QString tooLarge =
        QStringLiteral("The photo is larger than %1 MB.").arg(kMaxPhotoBytes / (1024 * 1024));
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxPhotoBytes)
            Stop(reply, tooLarge);
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received) {
        if (received > kMaxPhotoBytes)
            Stop(reply, tooLarge);
    });
}

void PhotoDownloader::Stop(QNetworkReply* reply, const QString& sReason) {
    if (reply->isFinished())
        return;
    reply->setProperty(kStopReason, sReason);
    reply->abort();
}

void PhotoDownloader::Finished(QNetworkReply* reply, const QString& sCardSN, const QString& sURL) {
    reply->deleteLater();
    --m_pending;
    TAgentImage image{sCardSN, std::nullopt, QString(), sURL};
    const QString stopReason = reply->property(kStopReason).toString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that closes the connection after sending has still sent the photo.
    const bool closedAfterSending =
        reply->error() == QNetworkReply::RemoteHostClosedError && status >= 200 && status < 300;
    if (!stopReason.isEmpty())
        image.Error = kErrorPrefix + stopReason;
    else if (reply->error() != QNetworkReply::NoError && !closedAfterSending)
        image.Error = kErrorPrefix + reply->errorString();
    else
        image.ImageData = reply->readAll();
    if (m_results)
        m_results->AgentImage(image);
}
