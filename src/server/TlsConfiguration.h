#pragma once

#include <QSslConfiguration>
#include <QString>

// TLS for every request of the program (service, photos, update): TLS 1.2 or later, the peer's
// chain verified against the system's roots plus the certificates of the PEM file
// sTrustedCAFile names (none when empty or unreadable), and the host name checked.
QSslConfiguration ServiceTlsConfiguration(const QString& sTrustedCAFile);

// The configuration for the CA file named now; built again only when the name changes.
class TlsConfigurationCache {
public:
    const QSslConfiguration& For(const QString& sTrustedCAFile);

private:
    QString m_for;
    QSslConfiguration m_tls;
};
