#pragma once

#include <QProcess>
#include <QString>

// The test web service, started for one benchmark in a folder of its own and stopped at its end.
class WebServiceFixture {
public:
    explicit WebServiceFixture(const QString& dir) : m_dir(dir) {
        qputenv("ATTENDRA_WEB_SERVICE_DIR", dir.toLocal8Bit());
    }
    ~WebServiceFixture() { Run(QStringLiteral("stop")); }
    bool Start() { return Run(QStringLiteral("start")); }

private:
    bool Run(const QString& verb) {
        return QProcess::execute(QStringLiteral("python3"),
                                 {QStringLiteral(ATTENDRA_WEB_SERVICE_FIXTURE), verb, m_dir}) == 0;
    }
    QString m_dir;
};
