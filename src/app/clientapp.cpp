#include "clientapp.h"

#include "adminparts.h"
#include "admin/broadcastdialog.h"
#include "admin/logpages.h"
#include "admin/profileviewer.h"
#include "admin/votewindows.h"
#include "adminwiring.h"
#include "dispatch/chathandlers.h"
#include "dispatch/clientsession.h"
#include "dispatch/michandlers.h"
#include "dispatch/roomentrywindow.h"
#include "moderationwiring.h"
#include "dispatch/webcamhandlers.h"
#include "media/mycamwindow.h"
#include "media/webcamwindows.h"
#include "room/alertwindows.h"
#include "room/chataccessibility.h"
#include "room/chatmenu.h"
#include "room/chatsidepanel.h"
#include "room/composerbar.h"
#include "room/privatechats.h"
#include "room/privatetabs.h"
#include "room/roomlanguagerows.h"
#include "room/roomlook.h"
#include "room/roomstatusbar.h"
#include "room/roomrules.h"
#include "room/roomsettings.h"
#include "room/roomwindow.h"
#include "room/talkcontrol.h"
#include "room/userlistview.h"
#include "session/application.h"
#include "session/aboutwindow.h"
#include "session/assets.h"
#include "session/messagebox.h"
#include "session/processend.h"
#include "session/version.h"
#include "session/roomaddress.h"
#include "session/windowrows.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace tarnelo {

ClientApp::ClientApp(Deployment deployment, QString programDir, QObject *parent)
    : QObject(parent), m_deployment(std::move(deployment)), m_programDir(std::move(programDir)),
      m_store(settingsKeyPath())
{
}

ClientApp::~ClientApp()
{
    // The room window reads the session's settings slots, and the session refers to
    // the windows and the form: the room window goes first, then the session.
    if (m_session)
        m_session->attachRoom(nullptr);
    if (m_alerts)
        m_alerts->setColourSource({});
    m_moderation.reset();
    m_admin.reset();
    m_panel.reset();
    m_entry.reset();
    m_webcams.reset();
    m_talk.reset();
    m_room.reset();
    m_session.reset();
}

namespace {

// Runs the event loop until the window has painted once, or the time is up.
void waitForFirstPaint(QWidget *window, int timeoutMs)
{
    class PaintWatch : public QObject {
    public:
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    window->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    while (!watch.painted && clock.elapsed() < timeoutMs && window->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window->removeEventFilter(&watch);
}

} // namespace

void ClientApp::applyLanguage(const QString &code)
{
    if (m_texts)
        lang::Lang(*m_texts, code);
    // After the tables: the panel and the editor put their own titles over the rows.
    if (m_panel)
        m_panel->setLanguageCode(code);
    if (m_admin)
        m_admin->applyLanguage();
}

bool ClientApp::start(const QStringList &arguments, const HardwareInfo &hardware)
{
    // Login window first: it is the main window.
    m_login = std::make_unique<TfrmLogin>(m_deployment);
    m_settings = UserSettings::read(m_store);
    const auto address = parseRoomAddress(arguments.value(1));
    if (!address) {
        // In the language chosen at an earlier run; English before any choice.
        const QString lang = m_settings.keyExisted ? m_settings.lang : QStringLiteral("2");
        showMessageIn(badAddressText(lang), lang == QLatin1String("1"));
        return false;
    }
    m_login->EDRoom->setText(address->room);
    m_login->EDPort->setText(address->port);

    if (m_settings.keyExisted) {
        m_login->Lang = m_settings.lang;
        m_login->edtName->setText(m_settings.nickname);
    } else {
        m_login->Lang = QStringLiteral("2");
        m_login->showLanguagePanel();
    }
    m_texts = std::make_unique<WindowTexts>(m_login.get());
    connect(m_login.get(), &TfrmLogin::languageChosen, this, [this](const QString &code) {
        applyLanguage(code);
        m_store.setValue(QStringLiteral("LANG"), code);
        m_store.sync();
    });
    connect(m_login.get(), &TfrmLogin::nicknameStored, this, [this](const QString &name) {
        m_store.setValue(QStringLiteral("NICKNAME"), name);
        m_store.sync();
    });
    connect(m_login.get(), &TfrmLogin::closing, this, &ClientApp::writeSettings);

    // The alert template.
    m_alerts = std::make_unique<AlertWindows>();
    m_alerts->setLanguageSource([this] { return m_session ? m_session->roomLanguage() : m_login->Lang; });

    // The connection form comes last.
    m_soc = std::make_unique<TfrmSoc>(m_deployment, m_programDir);
    m_soc->computeIdentity(hardware);
    m_session = std::make_unique<ClientSession>(*m_soc, *m_login, *m_alerts);
    m_alerts->setModalHooks([this] { m_soc->holdLines(); }, [this] { m_soc->releaseLines(); });
    connect(m_login.get(), &TfrmLogin::loginRequested, m_soc.get(), &TfrmSoc::loginAttempt);
    // The language in force is applied whether it was stored or not: a new user's "2"
    // must not leave the windows with their built-in texts of both languages.
    applyLanguage(m_login->Lang);
    if (!m_login->isVisible())
        m_login->show();
    // The room window, with its web views and sound devices, is by far the heaviest
    // window: the login window paints first so that the program answers at once, and
    // the room window is built right after, still hidden, before any line can arrive.
    waitForFirstPaint(m_login.get(), 300);
    createRoomWindow();
    applyLanguage(m_login->Lang); // now with the room window's rows
    m_soc->readBios(hardware.biosSerial);
    return true;
}

void ClientApp::createRoomWindow()
{
    // Hidden until the room is entered; its sound player serves every window.
    m_room = std::make_unique<TfrmMain>(m_deployment, m_session->settings(), *m_login, *m_alerts);
    bool sizeOk = false;
    const int size = m_settings.fontSize.toInt(&sizeOk);
    m_room->FontSize = sizeOk ? qBound(9, size, 20) : 10;
    m_room->ColorStr = m_settings.colorStr;
    m_room->ColorHtml = m_settings.colorHtml;
    m_room->setRememberedDevices(m_settings.devWaveIn, m_settings.devWaveOu);
    // The speech processing is the user's choice, kept from one run to the next.
    QCheckBox *speech = m_room->audioPanel()->chkSpeech;
    speech->setChecked(m_settings.speechProcessing == QLatin1String("1"));
    connect(speech, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.speechProcessing = on ? QStringLiteral("1") : QStringLiteral("0");
        m_store.setValue(QStringLiteral("SpeechProcessing"), m_settings.speechProcessing);
        m_store.sync();
    });
    m_room->setLanguageCode(m_login->Lang);
    TfrmSoc *soc = m_soc.get();
    m_room->setSender([soc](const QString &line) { return soc->sendFromRoom(line); });
    m_session->attachRoom(m_room.get());
    attachChat();
    attachWebcams();
    attachRoomEntry();
    attachTalk();
    m_admin = std::make_unique<AdminParts>(m_deployment, *m_room, *m_login, *m_session, *m_alerts, *m_entry);
    m_moderation = std::make_unique<ModerationWiring>(*m_room, *m_soc, *m_session, *m_alerts, *m_tabs, m_deployment,
                                                      m_texts.get(), [this](int row) { openPrivateFromList(row); });
    attachModeration();

    TfrmMain *room = m_room.get();
    auto play = [room](const QString &file) { room->PlaySnd(file); };
    m_login->setSoundPlayer(play);
    m_session->setSoundPlayer(play);
    m_alerts->setColourSource([room] { return room->look().alertColours(); });
    connect(room, &TfrmMain::exitRequested, m_login.get(), &QWidget::close);
    connect(room, &TfrmMain::openAddressRequested, this,
            [](const QString &address) { QDesktopServices::openUrl(QUrl(address)); });
    attachLanguage();
    m_panel = std::make_unique<AdminWiring>(m_deployment, *m_room, *m_session, *m_login, *m_alerts, *m_tabs, *m_texts);
    m_panel->hostLogPages(*m_admin);
    m_panel->hostBanPage(m_moderation->banList());
    // "Manage" and the quick bar's settings button open the panel.
    AdminWiring *panel = m_panel.get();
    m_moderation->setManageHandler([panel] { panel->openManage(); });
}

void ClientApp::attachChat()
{
    // The private tabs and the composer bar live on the room window; the chat handlers
    // act on the tabs.
    m_tabs = new PrivateTabs(*m_room, *m_login);
    TfrmSoc *form = m_soc.get();
    m_composer = new ComposerBar(
        *m_room, *m_tabs, *m_login, m_store, [form] { return form->ActCon && form->isConnected(); },
        m_deployment.uploadBase);
    plugChatHandlers(m_session->dispatcher(), *m_tabs);
    m_composer->setStyles(m_settings.b1 == QLatin1String("1"), m_settings.b2 == QLatin1String("1"),
                          m_settings.b3 == QLatin1String("1"));
    connect(m_room->lv1(), &room::UserListView::rowDoubleClicked, this, &ClientApp::openPrivateFromList);
    connect(m_composer, &ComposerBar::stylesChanged, this, [this](bool bold, bool underline, bool italic) {
        m_settings.b1 = bold ? QStringLiteral("1") : QStringLiteral("0");
        m_settings.b2 = underline ? QStringLiteral("1") : QStringLiteral("0");
        m_settings.b3 = italic ? QStringLiteral("1") : QStringLiteral("0");
    });
}

void ClientApp::openPrivateFromList(int row)
{
    const room::UserListModel *users = m_room->lv1()->users();
    if (row < 0 || row >= users->count())
        return;
    const QString nickname = users->text(row, room::UserColumn::Nickname);
    const room::PrivateChatVerdict verdict =
        room::privateChatVerdict(nickname == m_room->ownName(), m_session->settings(), m_room->RTBA);
    switch (verdict) {
    case room::PrivateChatVerdict::NotOffered:
        return;
    case room::PrivateChatVerdict::Open:
        m_tabs->chats().PrOpen(nickname);
        return;
    case room::PrivateChatVerdict::AdminsOnly:
    case room::PrivateChatVerdict::Disabled: {
        const room::AlertTexts texts = room::privateChatRefusal(verdict, m_room->menuLanguage());
        m_alerts->FormClone(texts.heading, texts.body, texts.caption, 4, false, false);
        return;
    }
    }
}

void ClientApp::attachRoomEntry()
{
    // The room entry and the presence handlers act on the room window from now on.
    m_entry = std::make_unique<RoomEntryWindow>(*m_room, *m_login, *m_soc, *m_session);
    connect(m_entry.get(), &RoomEntryWindow::entered, m_webcams.get(), &media::WebcamWindows::roomEntered);
    chat::PrivateChats *chats = &m_tabs->chats();
    media::WebcamWindows *webcams = m_webcams.get();
    m_entry->setPrivateHooks(
        {[chats](const QString &name, const QString &notice) { chats->PrvIn(name, notice); },
         [chats, webcams](const QString &name, const QString &notice) {
             chats->PrvOut(name, notice);
             webcams->userLeft(name); // the leave reaches the webcams too
         },
         [chats](const QString &name, int avatar) { chats->setPartnerAvatar(name, QString::number(avatar)); }});
}

void ClientApp::attachModeration()
{
    AdminParts *parts = m_admin.get();
    ModerationWiring *moderation = m_moderation.get();
    moderation->setProfileViewer([parts](const QString &nickname) { parts->viewProfile(nickname); });
    connect(moderation, &ModerationWiring::warningRequested, parts, &AdminParts::warn);
    connect(moderation, &ModerationWiring::broadcastRequested, parts, [parts] { parts->broadcast()->openBroadcast(); });
    connect(moderation, &ModerationWiring::webcamViewRequested, this, &ClientApp::viewWebcam);
    connect(moderation, &ModerationWiring::voteRequested, parts, [parts] { parts->votes()->openCompose(); });
    // The chat menu's "Clear text for all" is the user menu's Clear The Text Chat.
    connect(m_room->chatSide->chatMenu->clearForAll, &QAction::triggered, moderation,
            [moderation] { moderation->choose(room::MenuItem::ClearText); });
    parts->setBanHandler([moderation](admin::BanAction action, const admin::BanTarget &t) {
        const admin::ModerationTarget target{t.name, {}, {}, t.hdd, t.cpu, t.address, t.countryId};
        if (action == admin::BanAction::Server)
            moderation->serverBanRow(target);
        else
            moderation->banFromHistory(
                action == admin::BanAction::Machine ? admin::BanKind::Machine : admin::BanKind::Address, target);
    });
}

void ClientApp::attachWebcams()
{
    TfrmMain *room = m_room.get();
    ClientSession *session = m_session.get();
    AlertWindows *alerts = m_alerts.get();
    media::WebcamHooks hooks;
    hooks.send = [room](const QString &line) { return room->SendString(line); };
    hooks.ownName = [session] { return session->ownName(); };
    hooks.currentRoom = [session] { return session->currentRoom(); };
    // A webcam request carries the rank granted at login.
    TfrmSoc *soc = m_soc.get();
    hooks.ownRank = [soc] { return soc->TpS1; };
    hooks.ownIcon = [room, session] {
        const QString icon =
            room->lv1()->users()->text(room->lv1()->users()->findRow(session->ownName()), room::UserColumn::Icon);
        return icon.isEmpty() ? QStringLiteral("0") : icon;
    };
    hooks.machineId = [session] { return session->machineId(); };
    hooks.markCamera = [room](const QString &user, const QString &flag) {
        room::UserListModel *users = room->lv1()->users();
        if (users->findRow(user) < 0)
            return false;
        users->setTyping(true);
        return users->setTextFor(user, room::UserColumn::Cam, flag);
    };
    hooks.notify = [alerts](const QString &text) { alerts->showNotification(text); };
    hooks.cameraButton = [room](bool down) {
        room->chatSide->btnCam->setCheckable(true);
        room->chatSide->btnCam->setChecked(down);
    };
    hooks.mainWindow = [room]() -> QWidget * { return room; };
    m_webcams = std::make_unique<media::WebcamWindows>(
        m_deployment, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), std::move(hooks));
    m_webcams->setLanguage(m_login->Lang);
    plugWebcamHandlers(m_session->dispatcher(), *m_webcams);
    media::WebcamWindows *webcams = m_webcams.get();
    connect(room->chatSide->btnCam, &QToolButton::clicked, webcams, [webcams] { webcams->toggleOwnCam(); });
    connect(room, &TfrmMain::closeOwnWebcam, webcams, [webcams] { webcams->closeOwnCam(); });
}

void ClientApp::viewWebcam(const QString &publisher)
{
    if (m_webcams)
        m_webcams->viewWebcam(publisher);
}

void ClientApp::attachTalk()
{
    // The microphone handlers act on the talk control, which owns the room window's
    // talk and speaker buttons, its one-second timer and the voice streams' controls.
    TfrmSoc *form = m_soc.get();
    m_talk = std::make_unique<TalkControl>(*m_room, [form] { return form->identity.HinfD; });
    plugMicHandlers(m_session->dispatcher(), *m_talk);
}

void ClientApp::attachLanguage()
{
    TfrmMain *room = m_room.get();
    media::WebcamWindows *webcams = m_webcams.get();
    m_texts->addWindow(room, lang::roomWindowRows());
    m_texts->setDynamicRows([this, room](const QString &code) {
        room->applyDynamicRows(code);
        if (m_about) // it shows the version line of the status bar
            m_about->lblVersion->setText(room::RoomStatusBar::plainText(room->statusBar->btnVer));
    });
    m_texts->addWindow(webcams->myCam(), lang::ownWebcamWindowRows());
    m_texts->setMenuCheck([room, webcams](const QString &code) {
        room->setLanguageCode(code);
        webcams->setLanguage(code);
    });
    m_admin->registerTexts(*m_texts);
    // The room's dialogs wear the room's colours, those made later too.
    m_texts->setWindowAdded([this](QWidget *window) { dressWindow(window); });
    m_admin->setViewerMade([this](QWidget *viewer) { dressWindow(viewer); });
    auto dressAll = [this] {
        for (QWidget *window : m_texts->windows())
            dressWindow(window);
        if (QWidget *viewer = m_admin->viewer())
            dressWindow(viewer);
    };
    dressAll();
    connect(&room->look(), &room::RoomLook::lookChanged, this, dressAll);
    // Windows made on demand join the language tables when they are made.
    connect(m_composer, &ComposerBar::emoticonPickerCreated, this,
            [this](QWidget *picker) { m_texts->addWindow(picker, lang::emoticonPickerRows()); });
    connect(room, &TfrmMain::aboutRequested, this, &ClientApp::openAbout);
    connect(room, &TfrmMain::languageMenuChosen, this, [this](const QString &code) {
        if (code == QLatin1String("1"))
            lang::Lang1(*m_texts);
        else if (code == QLatin1String("2"))
            lang::Lang2(*m_texts);
        else if (code == QLatin1String("3"))
            lang::Lang3(*m_texts);
        else if (code == QLatin1String("4"))
            lang::Lang4(*m_texts);
        if (m_panel)
            m_panel->setLanguageCode(code);
        if (m_admin)
            m_admin->applyLanguage();
        // Kept at once: some ends of the program (a refused reconnect, a kick) do not
        // write the settings.
        m_settings.lang = code;
        m_store.setValue(QStringLiteral("LANG"), code);
        m_store.sync();
    });
}

void ClientApp::dressWindow(QWidget *window)
{
    // Windows that paint the room's colours themselves, or none of them.
    static const QStringList own = {QStringLiteral("TfrmMain"), QStringLiteral("TfrmLogin"),
                                    QStringLiteral("TfrmEmoticons"), QStringLiteral("TfrmMyCam")};
    if (!window || own.contains(window->objectName()))
        return;
    // The window's own style sheet stays under the room's. The back colour stays off the
    // dialogs' backgrounds: our dialogs have no title strip of their own, and their texts
    // on the rooms' strong back colours would be hard to read.
    static const char *const kOwnSheet = "tarneloOwnSheet";
    if (!window->property(kOwnSheet).isValid())
        window->setProperty(kOwnSheet, window->styleSheet());
    window->setStyleSheet(window->property(kOwnSheet).toString() + m_room->look().dialogSheet());
}

TfrmAboutPro *ClientApp::openAbout(bool roomPage, const QString &caption)
{
    if (!m_about) {
        m_about = new TfrmAboutPro(m_room.get());
        m_texts->addWindow(m_about, lang::aboutWindowRows());
    }
    m_about->openPage(roomPage, caption);
    const SettingsStore &settings = m_session->settings();
    m_about->showFacts(m_room->menuLanguage(),
                       {room::RoomStatusBar::plainText(m_room->statusBar->btnVer), settings.slot(room::kArabicName),
                        settings.slot(room::kEnglishName), settings.slot(room::kOwner), settings.slot(room::kEmail)});
    return m_about;
}

void ClientApp::writeSettings()
{
    m_settings.lang = m_login->Lang;
    m_settings.nickname = m_login->edtName->text();
    if (m_room) {
        m_settings.devWaveIn = m_room->audioPanel()->DevWaveIn;
        m_settings.devWaveOu = m_room->audioPanel()->DevWaveOu;
        m_settings.fontSize = QString::number(m_room->FontSize);
        m_settings.colorStr = m_room->ColorStr;
        m_settings.colorHtml = m_room->ColorHtml;
    }
    m_settings.write(m_store); // a store that cannot be written keeps its old values
}

namespace {

class StartupReport : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("TfrmLogin")) {
            std::printf("tarnelo: login window shown\n");
            endProcessNow();
        }
        return false;
    }
};

// Calls `then` once `window` is on the screen (the compositor or window manager has
// shown it), or after `triesLeft` looks 50 ms apart, whichever comes first.
void whenOnScreen(QWidget *window, int triesLeft, std::function<void(bool shown)> then)
{
    const bool shown = window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
    if (shown || triesLeft <= 0) {
        then(shown);
        return;
    }
    QTimer::singleShot(50, window, [window, triesLeft, then = std::move(then)]() mutable {
        whenOnScreen(window, triesLeft - 1, std::move(then));
    });
}

// TARNELO_TRY_ROOM=NAME: logs in as the visitor NAME as soon as the login window is
// on the screen, prints the room and the people in it once entered and the room window
// is on the screen, then leaves the way a user does, by closing the login window (used
// to try an installed client end to end, and the client on each display platform).
void tryRoom(ClientApp &client, const QString &name)
{
    QTimer::singleShot(0, &client, [&client, name] {
        whenOnScreen(client.login(), 400, [&client, name](bool shown) {
            std::printf("tarnelo: login window %s (%s)\n", shown ? "shown" : "not shown",
                        qPrintable(QGuiApplication::platformName()));
            std::fflush(stdout);
            client.login()->edtName->setText(name);
            client.login()->selectRank(TfrmLogin::Rank::Guest);
            client.login()->btnLogin->click();
        });
    });
    QObject::connect(client.roomEntry(), &RoomEntryWindow::entered, &client, [&client] {
        const room::UserListModel *users = client.room()->lv1()->users();
        QStringList names;
        for (int row = 0; row < users->count(); ++row)
            names << users->text(row, room::UserColumn::Nickname);
        std::printf("tarnelo: in room %s with %s\n", qPrintable(client.login()->EDRoom->text()),
                    qPrintable(names.join(QStringLiteral(", "))));
        std::fflush(stdout);
        whenOnScreen(client.room(), 400, [&client](bool shown) {
            std::printf("tarnelo: room window %s\n", shown ? "shown" : "not shown");
            std::fflush(stdout);
            QTimer::singleShot(0, client.login(), &QWidget::close);
        });
    });
    QObject::connect(client.roomEntry(), &RoomEntryWindow::entryFailed, &client, [](const QString &error) {
        std::printf("tarnelo: room entry failed: %s\n", qPrintable(error));
        std::fflush(stdout);
    });
}

// The web engine describes its set-up (renderer, switches) in a block at every start and
// says that its sandbox is off where the user turned it off: notes for its own developers,
// not for someone opening a room. QT_LOGGING_RULES still shows the block.
QtMessageHandler g_nextHandler = nullptr;

void quietWebEngine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtInfoMsg && text == QLatin1String("Sandboxing disabled by user."))
        return;
    g_nextHandler(type, context, text);
}

void quietenWebEngineStart()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    g_nextHandler = qInstallMessageHandler(quietWebEngine);
}

} // namespace

int runClient(int argc, char **argv)
{
    quietenWebEngineStart();
    chat::enableWebAccessibility();                             // the chat is read to screen readers
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // QtWebEngine needs it before the app
    // The chat views draw through Qt Quick. With its OpenGL renderer the whole room
    // window is composed with OpenGL at every repaint (a caret blink, the status
    // ticker), which on a machine without a GPU is a software rasteriser busy all
    // the time in a quiet room. The software renderer draws the same pages into the
    // window's own backing store. A QT_QUICK_BACKEND the user set stays.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    SafeApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnelo"));
    QApplication::setApplicationVersion(programVersion());

    const DeploymentResult config = loadDeployment(QCoreApplication::applicationDirPath());
    if (!config.deployment) {
        showMessage(config.error);
        return 0;
    }
    ClientApp startup(*config.deployment, QCoreApplication::applicationDirPath());
    // TARNELO_STARTUP_REPORT=1: print when the login window first paints, then end
    // (used by the start-up timing harness).
    StartupReport report;
    if (qEnvironmentVariableIsSet("TARNELO_STARTUP_REPORT"))
        QApplication::instance()->installEventFilter(&report);
    // TARNELO_HARDWARE_ROOT=DIR: the machine is described by DIR/sys and DIR/run instead
    // of the system's own (the demo gives each of its clients a machine of its own).
    const QString hardwareRoot = qEnvironmentVariable("TARNELO_HARDWARE_ROOT");
    const HardwareInfo hardware = hardwareRoot.isEmpty() ? readHardwareInfo()
                                                         : readHardwareInfo(hardwareRoot + QStringLiteral("/sys"),
                                                                            hardwareRoot + QStringLiteral("/run"));
    if (!startup.start(QCoreApplication::arguments(), hardware))
        return 0;
    if (qEnvironmentVariableIsSet("TARNELO_TRY_ROOM"))
        tryRoom(startup, qEnvironmentVariable("TARNELO_TRY_ROOM"));
    // The login window is the main window: closing it ends the program even while an
    // alert or a toast is still open.
    QObject::connect(startup.login(), &TfrmLogin::closing, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    app.exec();
    return 0;
}

} // namespace tarnelo
