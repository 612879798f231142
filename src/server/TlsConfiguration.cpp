#include "server/TlsConfiguration.h"

#include <QSslCertificate>

QSslConfiguration ServiceTlsConfiguration(const QString& sTrustedCAFile) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!sTrustedCAFile.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromPath(sTrustedCAFile, QSsl::Pem));
    return tls;
}
