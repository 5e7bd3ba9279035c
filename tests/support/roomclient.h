#pragma once
// One client program, wired as the program wires it (login window, connection form,
// dispatcher, room window, room entry), without its event loop, for end-to-end tests
// against a real tarnelo-service. Sounds, process ends and entry messages are recorded
// instead of played or shown.

#include "dispatch/clientsession.h"
#include "dispatch/roomentrywindow.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "app/clientapp.h"

#include "servicefixture.h"
#include "testenv.h"

#include <QStringList>
#include <memory>

namespace tarnelo::test {

// A machine whose disk reports `disk` as its serial.
HardwareInfo testMachine(const QString &disk);

// The deployment that points a client at `service`, with short timers.
Deployment testDeployment(const ServiceFixture &service, int reconnectMs = 300);

// How the client comes by its interface language: applied after the start, as a
// language button or menu entry would (an empty code applies nothing: a new user), or
// stored in the user's settings before the start, as a user who ran it before.
enum class LanguageFrom { Applied, Stored };

class RoomClient {
public:
    RoomClient(const ServiceFixture &service, const QString &disk, const QString &lang = QStringLiteral("2"),
               int reconnectMs = 300);
    // With a deployment of the test's own (for example read from a client config file
    // with a [timing] section).
    RoomClient(const Deployment &deployment, const ServiceFixture &service, const QString &disk,
               const QString &lang = QStringLiteral("2"), LanguageFrom from = LanguageFrom::Applied);
    virtual ~RoomClient();

    TfrmLogin *login() const { return startup->login(); }
    TfrmSoc *soc() const { return startup->soc(); }
    TfrmMain *room() const { return startup->room(); }
    ClientSession *session() const { return startup->session(); }
    RoomEntryWindow *entry() const { return startup->roomEntry(); }
    room::UserListModel &users() const { return *room()->lv1()->users(); }

    // Logs in and waits until the room window shows.
    bool enter(const QString &name, login::Rank rank = login::Rank::Guest, const QString &roomPassword = {});
    bool lists(const QString &name) const { return users().findRow(name) >= 0; }
    QString column(const QString &name, room::UserColumn c) const;

    IsolatedHome home;
    std::unique_ptr<ClientApp> startup;
    QStringList sounds, messages;
    int ends = 0;
    int entries = 0;
};

} // namespace tarnelo::test
