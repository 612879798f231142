/*
 * Runs each photo download in turn: a pause, a progress report, a scheme check, then a GET whose
 * reply is watched for a slow connect and an oversized body. Each call to GetAgentPhoto ends in
 * one TAgentImage handed to m_results, unless the downloader is destroyed first. m_pending counts
 * downloads from the call until that result. A stop made here records its reason on the reply as a
 * property, so Finished can tell it from a network error.
 */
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

// With kMaxPhotoBytes at 10 × 1024 × 1024, integer division gives "larger than 10 MB".
QString TooLarge() {
    return QStringLiteral("The photo is larger than %1 MB.")
        .arg(PhotoDownloader::kMaxPhotoBytes / (1024 * 1024));
}
} // namespace

PhotoDownloader::PhotoDownloader(const ProgramState& state, TlsConfigurationCache& tls)
    : m_state(state), m_tls(tls) {
    // Redirects from https to http are refused.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

PhotoDownloader::~PhotoDownloader() {
    // The replies are children of m_manager and are destroyed after this body. Disconnecting them
    // first keeps a reply that finishes during that teardown from calling Finished.
    for (QNetworkReply* reply : m_manager.findChildren<QNetworkReply*>())
        reply->disconnect(this);
}

void PhotoDownloader::GetAgentPhoto(const QString& sCardSN, const QString& sURL) {
    // The count rises at once, so Pending includes the pause.
    ++m_pending;
    // With this as context, a pause still running when the downloader goes is dropped.
    QTimer::singleShot(kPauseMs, this, [this, sCardSN, sURL] {
        if (m_results)
            m_results->AgentProgress(sCardSN);
        Fetch(sCardSN, sURL);
    });
}

// Photos come over https; over plain http only from a service that itself speaks plain http (a
// test service). Any other scheme (file:, ftp: ...) could copy a local file into the cache.
QString PhotoDownloader::RefusedScheme(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http") && QUrl(m_state.sServerURL).scheme().toLower() == scheme)
        return QString();
    return QStringLiteral("Photos are fetched over https only, not from ") + url.toDisplayString();
}

void PhotoDownloader::Fetch(const QString& sCardSN, const QString& sURL) {
    const QString sRefused = RefusedScheme(QUrl(sURL));
    if (!sRefused.isEmpty()) {
        // A refused address sends no request and never reaches Finished, so the count drops and
        // the result goes out here.
        --m_pending;
        if (m_results)
            m_results->AgentImage({sCardSN, std::nullopt, kErrorPrefix + sRefused, sURL});
        return;
    }
    QNetworkRequest request{QUrl(sURL)};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // A transfer stalled for 30 s with no data is aborted by Qt.
    request.setTransferTimeout(kReadTimeOutMs);
    request.setSslConfiguration(m_tls.For(m_state.sTrustedCAFile));
    QNetworkReply* reply = m_manager.get(request);
    WatchConnect(reply);
    WatchSize(reply);
    connect(reply, &QNetworkReply::finished, this, [=] { Finished(reply, sCardSN, sURL); });
}

void PhotoDownloader::WatchConnect(QNetworkReply* reply) {
    // Parented to the reply, the timer goes with it. It is stopped once the request is sent, so
    // only reaching the server is limited to 10 s.
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    connect(connectTimer, &QTimer::timeout, reply,
            [reply] { Stop(reply, QStringLiteral("Connect timed out.")); });
    connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    connectTimer->start(kConnectTimeOutMs);
}

void PhotoDownloader::WatchSize(QNetworkReply* reply) {
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        // A declared length over the limit stops the reply before the body comes. downloadProgress
        // catches bodies whose length is missing or wrong as the bytes arrive.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxPhotoBytes)
            Stop(reply, TooLarge());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kMaxPhotoBytes)
            Stop(reply, TooLarge());
    });
}

void PhotoDownloader::Stop(QNetworkReply* reply, const QString& sReason) {
    // Stopping a finished reply does nothing, so a late timer cannot overwrite the first reason.
    if (reply->isFinished())
        return;
    reply->setProperty(kStopReason, sReason);
    reply->abort();
}

void PhotoDownloader::Finished(QNetworkReply* reply, const QString& sCardSN, const QString& sURL) {
    // Deleted later, since this runs inside the reply's own signal.
    reply->deleteLater();
    --m_pending;
    TAgentImage image{sCardSN, std::nullopt, QString(), sURL};
    const QString stopReason = reply->property(kStopReason).toString();
    // The status is 0 when no HTTP status arrived, so closedAfterSending is then false.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that closes the connection after sending has still sent the photo.
    const bool closedAfterSending =
        reply->error() == QNetworkReply::RemoteHostClosedError && status >= 200 && status < 300;
    if (!stopReason.isEmpty())
        image.Error = kErrorPrefix + stopReason;
    else if (reply->error() != QNetworkReply::NoError && !closedAfterSending)
        image.Error = kErrorPrefix + reply->errorString();
    // A body without a length can arrive whole before its progress is seen: its bytes decide.
    else if (reply->bytesAvailable() > kMaxPhotoBytes)
        image.Error = kErrorPrefix + TooLarge();
    else
        image.ImageData = reply->readAll();
    // The count has already dropped even when no one is listening.
    if (m_results)
        m_results->AgentImage(image);
}
