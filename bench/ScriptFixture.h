#pragma once

#include <QProcess>
#include <QString>
#include <cstdio>

// A test fixture of tests/support (`python3 <script> start|stop <folder>`), started for one
// benchmark in a folder of its own and stopped at its end.
class ScriptFixture {
public:
    ScriptFixture(const QString& script, const QString& dir) : m_script(script), m_dir(dir) {}
    ~ScriptFixture() { Run(QStringLiteral("stop")); }
    bool Start() { return Run(QStringLiteral("start")); }
    // A path inside the fixture's folder.
    QString Path(const QString& relative = QString()) const { return m_dir + relative; }
    // Tells the code under measure where the fixture is, as the tests' environment does.
    void Publish(const char* variable, const QString& relative = QString()) const {
        qputenv(variable, Path(relative).toLocal8Bit());
    }

private:
    bool Run(const QString& verb) {
        return QProcess::execute(QStringLiteral("python3"), {m_script, verb, m_dir}) == 0;
    }
    QString m_script;
    QString m_dir;
};

#ifdef ATTENDRA_WEB_SERVICE_FIXTURE
// The test web service, in a folder of its own below `dir`, where TestWebService finds it.
class WebServiceFixture : public ScriptFixture {
public:
    explicit WebServiceFixture(const QString& dir)
        : ScriptFixture(QStringLiteral(ATTENDRA_WEB_SERVICE_FIXTURE), dir + QStringLiteral("/service")) {
        Publish("ATTENDRA_WEB_SERVICE_DIR");
    }
};
#endif

#ifdef ATTENDRA_PCSCD_FIXTURE
// A private pcscd with the virtual reader, in `folder`; once started, pcsc-lite calls reach it.
class PcscdFixture : public ScriptFixture {
public:
    explicit PcscdFixture(const QString& folder)
        : ScriptFixture(QStringLiteral(ATTENDRA_PCSCD_FIXTURE), folder) {}
    // False, with the line that says the benchmark is skipped, where no pcscd can start here.
    bool Start() {
        if (!ScriptFixture::Start()) {
            std::printf(
                "skipped: could not start pcscd with the vpcd reader (needs root or user namespaces)\n");
            return false;
        }
        Publish("PCSCLITE_CSOCK_NAME", QStringLiteral("/run/pcscd/pcscd.comm"));
        return true;
    }
    // Where the virtual card takes its commands.
    QString CardControl() const { return Path(QStringLiteral("/card.sock")); }
};
#endif
