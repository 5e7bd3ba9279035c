/*
 * Turns the INI configuration into a Deployment, starting from the struct's defaults and
 * overwriting only the keys that are present. loadDeployment picks one file: the environment path,
 * then the program folder, then the user config folder. readDeploymentFile checks the
 * [deployment], [timing] and [webcam] groups in that order and stops at the first bad value. On a
 * bad value the result carries that message and no Deployment. When no file exists, the result
 * holds the defaults and an empty error.
 */
#include "deployment.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tarnelo {

namespace {

// An absent key leaves target at its default and counts as success. A present value must parse
// strictly as a URL with a host and an http or https scheme; otherwise error is set and target is
// left untouched.
bool readUrl(const QSettings &ini, const char *key, QString &target, QString &error)
{
    if (!ini.contains(QLatin1String(key)))
        return true;
    const QString text = ini.value(QLatin1String(key)).toString().trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        error = QStringLiteral("%1: \"%2\" is not an http or https address").arg(QLatin1String(key), text);
        return false;
    }
    target = text;
    return true;
}

// The value is read as text and then converted with toInt, so "abc", "1.5", "0" and "-3" all fail;
// target is written only on success.
bool readInterval(const QSettings &ini, const char *key, int &target, QString &error)
{
    if (!ini.contains(QLatin1String(key)))
        return true;
    bool ok = false;
    const int value = ini.value(QLatin1String(key)).toString().toInt(&ok);
    if (!ok || value <= 0) {
        error = QStringLiteral("%1: expected a positive whole number").arg(QLatin1String(key));
        return false;
    }
    target = value;
    return true;
}

}  // namespace

DeploymentResult readDeploymentFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {std::nullopt, QStringLiteral("Cannot read the configuration file %1").arg(path)};

    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return {std::nullopt, QStringLiteral("The configuration file %1 is not a valid INI file").arg(path)};

    Deployment d;
    d.sourcePath = path;
    QString error;
    ini.beginGroup(QStringLiteral("deployment"));
    // A chat_host key that is present but blank is an error; it does not fall back to the default
    // host.
    if (ini.contains(QStringLiteral("chat_host"))) {
        d.chatHost = ini.value(QStringLiteral("chat_host")).toString().trimmed();
        if (d.chatHost.isEmpty())
            error = QStringLiteral("chat_host is empty");
    }
    // The && chain stops at the first failure. If chat_host already failed, no URL is read and
    // error keeps the chat_host message.
    const bool urlsOk = error.isEmpty() && readUrl(ini, "web_base", d.webBase, error) &&
                        readUrl(ini, "upload_base", d.uploadBase, error) && readUrl(ini, "site", d.site, error) &&
                        readUrl(ini, "directory_base", d.directoryBase, error);
    ini.endGroup();
    if (urlsOk && !d.webBase.endsWith(QLatin1Char('/')))
        d.webBase += QLatin1Char('/');

    // The result of the chain is discarded; a failure shows only through error, which the checks
    // below test.
    if (urlsOk) {
        ini.beginGroup(QStringLiteral("timing"));
        (void)(readInterval(ini, "keepalive_ms", d.keepAliveMs, error) &&
               readInterval(ini, "reconnect_ms", d.reconnectMs, error) &&
               readInterval(ini, "connect_timeout_ms", d.connectTimeoutMs, error) &&
               readInterval(ini, "reconnect_attempts", d.reconnectAttempts, error) &&
               readInterval(ini, "webcam_retry_ms", d.webcamRetryMs, error) &&
               readInterval(ini, "page_timeout_ms", d.pageTimeoutMs, error));
        ini.endGroup();
    }
    if (error.isEmpty()) {
        ini.beginGroup(QStringLiteral("webcam"));
        // After trimming, only exactly "camera" or "test" is accepted, case-sensitively; any other
        // text is an error.
        if (ini.contains(QStringLiteral("source"))) {
            const QString source = ini.value(QStringLiteral("source")).toString().trimmed();
            if (source == QLatin1String("camera") || source == QLatin1String("test"))
                d.webcamSource = source;
            else
                error = QStringLiteral("webcam source: expected \"camera\" or \"test\"");
        }
        ini.endGroup();
    }
    if (!error.isEmpty())
        return {std::nullopt, QStringLiteral("Configuration file %1: %2").arg(path, error)};
    return {d, {}};
}

DeploymentResult loadDeployment(const QString &programDir)
{
    // A non-empty variable wins even when its file is missing: readDeploymentFile then reports
    // that it cannot read it, and the other places are not tried.
    const QString fromEnv = qEnvironmentVariable("TARNELO_CONFIG");
    if (!fromEnv.isEmpty())
        return readDeploymentFile(fromEnv);

    const QString beside = QDir(programDir).filePath(QStringLiteral("tarnelo.ini"));
    if (QFileInfo::exists(beside))
        return readDeploymentFile(beside);

    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString user = QDir(configDir).filePath(QStringLiteral("tarnelo/tarnelo.ini"));
    if (QFileInfo::exists(user))
        return readDeploymentFile(user);

    // No file found anywhere: defaults, an empty sourcePath and no error.
    return {Deployment{}, {}};
}

}  // namespace tarnelo
