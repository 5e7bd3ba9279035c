#pragma once
// The running service: every room of the store on its control and voice ports, and
// the web pages. start() prints one line per room and then "ready".
#include "demo.h"
#include "logbook.h"
#include "pictureupload.h"
#include "roomserver.h"
#include "store.h"
#include "webcamframes.h"
#include "webserver.h"

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <memory>
#include <vector>

namespace tarnelo::service {

inline const QString kWebRoot = QStringLiteral("tarnelochatwebroot");

struct ServiceOptions {
    QHostAddress listen = QHostAddress::LocalHost;
    QString dbPath;
    int webPort = 8380;
    QString certFile, keyFile;
    QMap<int, quint16> rooms; // --room NUMBER[:PORT]: created when missing, port for this run
    bool demo = false;
    int bots = 0;
    // --bot-speech: mean pause (ms) between the first scripted user's turns at the microphone;
    // -1: the demo's pace in the demo, never elsewhere.
    int botSpeechMs = -1;
    double rate = kDemoChatPerMinute; // --rate: public messages a minute of all scripted users together
    RoomLimits limits;
    PictureLimits pictures;
    PasswordLimits passwords;            // wrong passwords by address, for all rooms together
    UploadLimits uploads;                // request bodies being read at once
    LoginLimits logins;                  // logins and login records by address, for all rooms together
    PendingLimits webPending{16, 15000}; // web requests from one address not complete yet
    FrameLimits frames;                  // webcam frame memory
    bool plainRelay = false;             // --plain-relay: room lines go to the whole room as written
};

class Service : public QObject {
    Q_OBJECT
public:
    explicit Service(ServiceOptions options, QObject *parent = nullptr);
    ~Service() override;

    // Opens the store, seeds the demo when asked, listens on every port and prints the
    // room lines and "ready". False (with the reason) when anything cannot start.
    bool start(QString *error);

    Store &store() { return m_store; }
    const Store &storeView() const { return m_store; }
    WebcamFrames &webcams() { return m_webcams; }
    WebServer &web() { return m_web; }
    RoomServer *room(int number) const;
    bool hasSessionFrom(const QHostAddress &address) const; // in any room
    QString webBase() const;                                // "http://HOST:PORT/tarnelochatwebroot/"

private:
    void addPages();

    ServiceOptions m_options;
    Store m_store;
    LogBook m_log; // the rooms' login history, administration report and profiles
    PasswordGuard m_passwords;
    LoginGuard m_logins;
    WebServer m_web;
    WebcamFrames m_webcams;
    std::vector<std::unique_ptr<RoomServer>> m_rooms;
    std::vector<std::unique_ptr<QObject>> m_bots;
};

// The room pages: the settings block and the user list.
WebReply settingsReply(const Service &service, const WebRequest &request);
WebReply usersReply(const Service &service, const WebRequest &request);

} // namespace tarnelo::service
