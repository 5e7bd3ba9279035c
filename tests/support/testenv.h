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

// Without a session's runtime folder, the sound library, the web engine and Qt each make
// one of their own in /tmp and leave it there. A test program gets one for its run (and
// its children's), removed at its end; a runtime folder given from outside stays in use.
class RuntimeFolder {
public:
    RuntimeFolder();

private:
    QTemporaryDir m_dir;
};

// Runs the event loop until `done` is true or `timeoutMs` passes; true when done.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

QString binaryPath(const QString &program);  // build/bin/<program>

// True on a continuous-integration run (the variable CI set to anything but "", "0" or
// "false", as CI services and `.ci/run` set it). There every tool the tests need is
// installed: a test that finds one missing fails instead of skipping.
bool onIntegrationRun();

}  // namespace tarnelo::test
