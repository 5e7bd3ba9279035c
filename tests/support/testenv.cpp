/*
 * Keeps tests apart from the real user environment. IsolatedHome points the XDG config and data
 * variables at a temporary folder and puts the earlier values back when it is destroyed. waitUntil
 * polls a condition while pumping the event loop. RuntimeFolder supplies XDG_RUNTIME_DIR only when
 * none is set.
 */
#include "testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace tarnelo::test {

IsolatedHome::IsolatedHome()
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldData(qgetenv("XDG_DATA_HOME")),
      m_oldTarneloConfig(qgetenv("TARNELO_CONFIG"))
{
    QDir().mkpath(configDir());
    QDir().mkpath(dataDir());
    qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
    qputenv("XDG_DATA_HOME", dataDir().toUtf8());
    qunsetenv("TARNELO_CONFIG");
}

IsolatedHome::~IsolatedHome()
{
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", m_oldConfig);
    restore("XDG_DATA_HOME", m_oldData);
    restore("TARNELO_CONFIG", m_oldTarneloConfig);
}

QString IsolatedHome::configDir() const { return m_dir.filePath(QStringLiteral("config")); }
QString IsolatedHome::dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

bool onIntegrationRun()
{
    // "TRUE " becomes "true" and counts as a CI run; "False" becomes "false" and does not; an
    // unset variable gives "", which does not.
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != QLatin1String("0") && ci != QLatin1String("false");
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each pass handles events for at most 20 ms, so done() is checked often. The 1 ms sleep
        // keeps the loop from spinning when no events are waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString binaryPath(const QString &program) { return QStringLiteral(TARNELO_BIN_DIR "/") + program; }

RuntimeFolder::RuntimeFolder() : m_dir(QDir::tempPath() + QStringLiteral("/tarnelo-test-runtime-XXXXXX"))
{
    // The folder is kept only when it becomes the runtime folder; otherwise it is removed at once
    // so that nothing is left in the temp path.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && m_dir.isValid())
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    else
        m_dir.remove();
}

}  // namespace tarnelo::test
