#pragma once

#include "server/TlsConfiguration.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <optional>

struct ProgramState;
class QNetworkReply;
class QUrl;

// The outcome of one photo download, handed over whole once the download has ended.
struct TAgentImage {
    QString CardSN;
    std::optional<QByteArray> ImageData; // the body; none when the download failed
    QString Error;                       // empty on success
    QString URL;
};

// Where the downloader reports: a download has started, a download has ended.
class PhotoResults {
public:
    virtual ~PhotoResults() = default;
    virtual void AgentProgress(const QString& sCardSN) = 0;
    virtual void AgentImage(const TAgentImage& image) = 0;
};

// Fetches attendee photos as asynchronous replies on the UI thread, so the window never waits;
// several may run at once. Only https addresses are fetched (plain http only from a service that
// speaks plain http), TLS is verified like the service's, redirects never lead from https to http,
// and a body larger than kMaxPhotoBytes is stopped.
class PhotoDownloader : public QObject {
public:
    static constexpr int kPauseMs = 500;
    static constexpr int kConnectTimeOutMs = 10000;
    static constexpr int kReadTimeOutMs = 30000;
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxPhotoBytes = 10 * 1024 * 1024;

    // tls: shared with the service's requests, so the trusted roots are read once.
    PhotoDownloader(const ProgramState& state, TlsConfigurationCache& tls);
    // Downloads still running end unreported.
    ~PhotoDownloader() override;

    void SetResults(PhotoResults* results) { m_results = results; }
    void GetAgentPhoto(const QString& sCardSN, const QString& sURL);
    // Downloads waiting for their pause or their reply.
    int Pending() const { return m_pending; }

private:
    QString RefusedScheme(const QUrl& url) const;
    void Fetch(const QString& sCardSN, const QString& sURL);
    void WatchConnect(QNetworkReply* reply);
    void WatchSize(QNetworkReply* reply);
    void Finished(QNetworkReply* reply, const QString& sCardSN, const QString& sURL);
    static void Stop(QNetworkReply* reply, const QString& sReason);

    const ProgramState& m_state;
    QNetworkAccessManager m_manager;
    PhotoResults* m_results = nullptr;
    int m_pending = 0;
    TlsConfigurationCache& m_tls;
};
