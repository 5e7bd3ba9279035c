#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace tarnelo::test {

// Points the user's config and data folders at a fresh temporary folder for the
// life of the object, so that settings, key stores and data files of one test
// never meet another's.
class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();
    QString path() const { return m_dir.path(); }
    QString configDir() const;
    QString dataDir() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig, m_oldData, m_oldTarneloConfig;
};

// Runs the event loop until `done` is true or `timeoutMs` passes; true when done.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

QString binaryPath(const QString &program);  // build/bin/<program>

}  // namespace tarnelo::test
