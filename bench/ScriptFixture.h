#pragma once

#include <QProcess>
#include <QString>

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
