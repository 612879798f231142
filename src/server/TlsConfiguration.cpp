/*
 * Builds the TLS settings for requests and caches one copy keyed by the CA file name, so later
 * requests reuse that configuration until the name changes.
 */
#include "server/TlsConfiguration.h"

#include <QSslCertificate>

QSslConfiguration ServiceTlsConfiguration(const QString& sTrustedCAFile) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An empty name or a file yielding no certificates leaves the default roots as they are.
    const QList<QSslCertificate> extra = sTrustedCAFile.isEmpty()
                                             ? QList<QSslCertificate>()
                                             : QSslCertificate::fromPath(sTrustedCAFile, QSsl::Pem);
    // Naming roots replaces the ones the system would find by itself, so the system's come too.
    if (!extra.isEmpty())
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return tls;
}

// Rebuilds only when nothing is cached yet or the name differs; the same name keeps the cached
// configuration even if the file's contents change.
const QSslConfiguration& TlsConfigurationCache::For(const QString& sTrustedCAFile) {
    if (m_tls.isNull() || m_for != sTrustedCAFile) {
        m_tls = ServiceTlsConfiguration(sTrustedCAFile);
        m_for = sTrustedCAFile;
    }
    return m_tls;
}
