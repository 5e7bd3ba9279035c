#pragma once
#include <QString>
#include <QUrl>
#include <optional>

namespace tarnelo {

// Where this installation's servers live, and timer overrides for tests.
// Read from the INI file named by TARNELO_CONFIG, else "tarnelo.ini" beside the
// program, else "tarnelo.ini" in the user's config folder. All keys are optional.
struct Deployment {
    QString chatHost = QStringLiteral("127.0.0.1");  // control and voice host
    QString webBase = QStringLiteral("http://127.0.0.1:8380/tarnelochatwebroot/");  // ends with "/"
    QString uploadBase = QStringLiteral("http://127.0.0.1:8380");
    QString site = QStringLiteral("http://127.0.0.1:8380");
    QString directoryBase = QStringLiteral("http://127.0.0.1:8380");

    // [timing]; the product's own intervals unless a test shortens them.
    int keepAliveMs = 30000;
    int reconnectMs = 15000;
    int connectTimeoutMs = 20000;
    int reconnectAttempts = 50;
    int webcamRetryMs = 2000;  // the pause after a failed webcam frame upload
    // A page the room needs before it opens (settings, user list) that sends nothing
    // for this long has failed: the login window says so instead of waiting on.
    int pageTimeoutMs = 20000;

    // [webcam] source: "camera" (the machine's cameras) or "test" (a built-in moving
    // test picture, for the demo and the tests; never chosen without being asked for).
    QString webcamSource = QStringLiteral("camera");

    QString sourcePath;  // the file it came from, empty when only defaults apply
};

struct DeploymentResult {
    std::optional<Deployment> deployment;
    QString error;  // set when a config file exists but cannot be used
};

// Finds and reads the configuration. A missing file means defaults; a file that is
// present but unreadable, malformed or holds an unusable value is an error.
DeploymentResult loadDeployment(const QString &programDir);
DeploymentResult readDeploymentFile(const QString &path);

}  // namespace tarnelo
