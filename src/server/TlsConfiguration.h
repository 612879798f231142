#pragma once

#include <QSslConfiguration>
#include <QString>

// TLS for every request of the program (service, photos, update): TLS 1.2 or later, the peer's
// chain verified against the system's roots plus the certificates of the PEM file
// sTrustedCAFile names (none when empty or unreadable), and the host name checked.
QSslConfiguration ServiceTlsConfiguration(const QString& sTrustedCAFile);
