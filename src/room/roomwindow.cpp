/*
 * Builds and runs the room window. It puts the title strip, the menus, a splitter with the user
 * and chat sides, and the status bar in one column, with a reconnect panel on top. It owns the
 * look, chat controller, ticker, voice engine and sound player, and wires menu, panel and look
 * signals to its own slots. The host, surface and tick methods mostly pass straight through to
 * those panels or to the login and alert surfaces. Lines go out through the m_send callback, and
 * every switch of the voice stream passes through setVoiceOn.
 */
#include "roomwindow.h"

#include "audiodevicepanel.h"
#include "chatmenu.h"
#include "chatsafety.h"
#include "chatsidepanel.h"
#include "chatwebview.h"
#include "picturequeue.h"
#include "reconnectpanel.h"
#include "roomkeys.h"
#include "roommenus.h"
#include "roomstatusbar.h"
#include "roomwidgets.h"
#include "session/assets.h"
#include "session/languagetables.h"
#include "session/screenplace.h"
#include "session/windowdrag.h"
#include "session/settingsstore.h"
#include "session/textscale.h"
#include "soundplayer.h"
#include "userlistview.h"
#include "usersidepanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tarnelo {

using room::named;

namespace {
const QString kFacebookPage = QStringLiteral("https://www.facebook.com/tarnelo");
} // namespace

TfrmMain::TfrmMain(const Deployment &deployment, SettingsStore &settings, LoginSurface &login, AlertSurface &alerts,
                   QWidget *parent)
    : QWidget(parent), m_deployment(deployment), m_settings(settings), m_login(login), m_alerts(alerts)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Tarnelo"));
    setWindowIcon(QIcon(assetPath(QStringLiteral("app/tarnelo.png"))));
    // Minimum and first sizes are scaled by the text scale, so larger text gets a larger window.
    setMinimumSize(scaledPixels(kMinimumWidth, textScale()), scaledPixels(kMinimumHeight, textScale()));
    resize(scaledPixels(kInitialWidth, textScale()), scaledPixels(kInitialHeight, textScale()));
    centreOnScreen(this);

    m_look = std::make_unique<room::RoomLook>(settings);
    // The controller must exist before the chat side, which is built on it below.
    m_chat = std::make_unique<chat::ChatController>(*this, chat::ChatPaths::fromAssetRoot(),
                                                    chat::servicePictureOrigins(deployment));
    m_chat->setHistoryLimit(chat::historyLimitFrom(deployment));
    // The ticker drives the window through its TickTarget methods at the end of this file.
    m_ticker = std::make_unique<room::UiTicker>(static_cast<room::TickTarget &>(*this));
    m_voice = std::make_unique<media::VoiceEngine>();
    m_sounds = new room::SoundPlayer(this);
    m_voice->setSpeakerMutedSource([this] { return isSpeakerMuted(); });

    tmrMic.setObjectName(QStringLiteral("tmrMic"));
    // Fires once a second for the microphone countdowns.
    tmrMic.setInterval(1000);
    // Seconds a user reads off the turn and mute countdowns: not the coarse timer's
    // up to 5 % late ticks.
    tmrMic.setTimerType(Qt::PreciseTimer);
    tmrTyping.setObjectName(QStringLiteral("tmrTyping"));
    // Typing timer, three seconds; showEvent starts it.
    tmrTyping.setInterval(3000);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTitleStrip();
    outer->addWidget(pnlTT);
    menus = new room::RoomMenus(this);
    // The title strip goes above the menus, the main area next, and the status bar last at the
    // bottom.
    outer->addWidget(menus);

    pnlMain = named(new QWidget(this), "pnlMain");
    auto *mainRow = new QHBoxLayout(pnlMain);
    mainRow->setContentsMargins(0, 0, 0, 0);
    spl1 = named(new QSplitter(Qt::Horizontal, pnlMain), "spl1");
    // Neither side can be dragged shut; the chat side takes all extra width.
    spl1->setChildrenCollapsible(false);
    userSide = new room::UserSidePanel(spl1);
    chatSide = new room::ChatSidePanel(*m_chat, spl1);
    spl1->addWidget(userSide);
    spl1->addWidget(chatSide);
    spl1->setStretchFactor(1, 1);
    // The user side starts at its minimum width and the chat side gets the rest of the first
    // width, both scaled.
    spl1->setSizes({scaledPixels(room::UserSidePanel::kMinimumWidth, textScale()),
                    scaledPixels(kInitialWidth - room::UserSidePanel::kMinimumWidth, textScale())});
    mainRow->addWidget(spl1);
    outer->addWidget(pnlMain, 1);

    statusBar = new room::RoomStatusBar(this);
    outer->addWidget(statusBar);
    // The reconnect panel is not in the layout: it floats over the window and is centred on show
    // and resize.
    reconnectPanel = new room::ReconnectPanel(this);

    // Runs after every panel, the voice engine and the look exist, because it connects to all of
    // them.
    connectPanels();
    new room::RoomKeys(*this); // menus, the talk key and Escape from the keyboard
    // Pictures come only from this installation's own servers.
    lv1()->pictureQueue()->setAllowedHosts(room::PictureQueue::hostsOf(deployment));
    // New picture work or tick work wakes the ticker rather than waiting for it.
    connect(lv1()->pictureQueue(), &room::PictureQueue::queued, m_ticker.get(), &room::UiTicker::wake);
    connect(chatSide, &room::ChatSidePanel::tickWorkAdded, m_ticker.get(), &room::UiTicker::wake);

    // The look and title are applied once here; after that, lookChanged and titleChanged apply
    // them again.
    applyLook();
    applyTitle(m_look->roomTitle());
    GetAudioDevice();
}

TfrmMain::~TfrmMain()
{
    // The keys' application-wide filter goes first: it must not see the events of panels
    // being taken down.
    delete findChild<room::RoomKeys *>();
    // The chat side shows a document the controller owns: it goes before the controller.
    m_ticker->stop();
    m_voice.reset();
    delete chatSide;
    // Members such as m_chat are destroyed before the QWidget base deletes its children, so
    // without this delete the chat side would outlive the controller. The null pointer makes wb1()
    // return null from here on.
    chatSide = nullptr;
}

void TfrmMain::buildTitleStrip()
{
    // The window keeps the platform's frame; the strip carries the room's title in the
    // room's colours.
    pnlTT = named(new QFrame(this), "pnlTT");
    pnlTT->setFixedHeight(30);
    auto *titleRow = new QHBoxLayout(pnlTT);
    titleRow->setContentsMargins(6, 0, 6, 0);
    imgTitle = named(new QLabel(pnlTT), "imgTitle");
    imgTitle->setPixmap(QPixmap(assetPath(QStringLiteral("login/title.png"))));
    lblTitle = named(new QLabel(pnlTT), "lblTitle");
    lblTitle->setTextFormat(Qt::PlainText); // the room's title comes from the network
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    titleRow->addWidget(imgTitle);
    titleRow->addWidget(lblTitle, 1);
    // Pressing the strip, its picture or the title moves the window, as a title bar does,
    // through the platform's own move; a maximised window stays where it is.
    auto *drag = new WindowDrag(this);
    // The allowed check runs at each press, so maximising or restoring later takes effect at once.
    drag->setAllowed([this] { return !isMaximized(); });
    for (QWidget *handle :
         {static_cast<QWidget *>(pnlTT), static_cast<QWidget *>(imgTitle), static_cast<QWidget *>(lblTitle)})
        drag->attach(handle);
}

void TfrmMain::connectPanels()
{
    using room::RoomMenus;
    connect(menus, &RoomMenus::languageChosen, this, &TfrmMain::languageMenuChosen);
    connect(menus, &RoomMenus::statusChosen, this, &TfrmMain::sendStatus);
    // The mark shows the status the service last echoed, not the entry last clicked.
    connect(menus->Status1, &QMenu::aboutToShow, this, [this] { menus->markStatus(ownStatus()); });
    connect(menus, &RoomMenus::aboutRequested, this, &TfrmMain::aboutRequested);
    connect(menus->MenuItem1, &QAction::triggered, this, [this] {
        // Clearing acts only on the first tab, the public chat; on other tabs the entry does
        // nothing.
        if (chatSide->PTab->currentIndex() == 0)
            m_chat->clearOwnView();
    });
    connect(menus->MenuItem2, &QAction::triggered, this, &TfrmMain::saveTextChat);
    connect(menus->MenuItem4, &QAction::triggered, userSide, &room::UserSidePanel::toggleAudioPanel);
    connect(menus->MenuItem14, &QAction::triggered, this, &TfrmMain::exitRequested);
    connect(menus->MenuItem17, &QAction::triggered, this, &TfrmMain::toggleRejectPrivate);
    connect(menus->mnuChangePW, &QAction::triggered, this, &TfrmMain::passwordChangeRequested);
    connect(menus->F1, &QAction::triggered, this, [this] { emit openAddressRequested(m_deployment.site); });
    connect(menus->MenuItem33, &QAction::triggered, this, [this] { emit openAddressRequested(kFacebookPage); });

    connect(userSide, &room::UserSidePanel::audioPanelToggled, this, &TfrmMain::audioPanelToggled);
    // The volume button triggers the same action as the menu entry, so both open and close the
    // same panel.
    connect(userSide->btnVOL, &QToolButton::clicked, menus->MenuItem4, &QAction::trigger);
    connect(audioPanel(), &room::AudioDevicePanel::entryPicked, this, &TfrmMain::chooseDevice);
    connect(audioPanel(), &room::AudioDevicePanel::volumeChosen, m_voice.get(), &media::VoiceEngine::setVolume);
    connect(audioPanel(), &room::AudioDevicePanel::microphoneLevelChosen, m_voice.get(),
            &media::VoiceEngine::setMicrophoneLevel);
    connect(audioPanel(), &room::AudioDevicePanel::boostChosen, m_voice.get(), &media::VoiceEngine::setPlaybackBoost);
    connect(audioPanel(), &room::AudioDevicePanel::speechProcessingChosen, m_voice.get(),
            &media::VoiceEngine::setSpeechProcessing);
    // The device number from chooseDevice goes to the voice engine's input or output, by
    // direction.
    connect(this, &TfrmMain::deviceChosen, this, [this](room::DeviceDirection direction, int number) {
        if (direction == room::DeviceDirection::Recording)
            m_voice->setInputDevice(number);
        else
            m_voice->setOutputDevice(number);
    });
    // A device that comes or goes shows in the lists at once.
    connect(m_voice.get(), &media::VoiceEngine::devicesChanged, this, &TfrmMain::GetAudioDevice);
    // The head count follows the user list's own count signal.
    connect(lv1()->users(), &room::UserListModel::countChanged, this, &TfrmMain::updateCount);

    connect(chatSide->btnClear, &QToolButton::clicked, menus->MenuItem1, &QAction::trigger);
    // The toggled state of the button reaches toggleRejectPrivate as its argument, as the menu
    // entry's does.
    connect(chatSide->btnNPvt, &QToolButton::clicked, this, &TfrmMain::toggleRejectPrivate);
    // Each chat view the side creates is wired by wireChatView when it appears.
    connect(chatSide, &room::ChatSidePanel::chatViewCreated, this, &TfrmMain::wireChatView);
    connect(chatSide->chatMenu->pauseText, &QAction::triggered, this, [this] { m_chat->togglePause(); });
    // "Clear text" clears the document of the tab it was opened on, as File → Clear does.
    connect(chatSide->chatMenu->clearText, &QAction::triggered, menus->MenuItem1, &QAction::trigger);

    connect(statusBar->btnStatus, &QPushButton::clicked, this, &TfrmMain::profileRequested);

    connect(m_look.get(), &room::RoomLook::lookChanged, this, &TfrmMain::applyLook);
    connect(m_look.get(), &room::RoomLook::titleChanged, this, &TfrmMain::applyTitle);
    // The room's name in the settings block names the program, as the task bar shows it.
    connect(m_look.get(), &room::RoomLook::applicationTitleChanged, this, [this](const QString &title) {
        // The display name takes the title without its markup, as plainTitle gives it.
        QGuiApplication::setApplicationDisplayName(room::plainTitle(title));
        // The frame's title carries the program's title too: give it the new one.
        if (QWindow *frame = windowHandle())
            frame->setTitle(windowTitle());
    });
    connect(m_look.get(), &room::RoomLook::roomNamesChanged, this, &TfrmMain::updateRoomName);
}

room::UserListView *TfrmMain::lv1() const
{
    return userSide->lv1;
}

room::AudioDevicePanel *TfrmMain::audioPanel() const
{
    return userSide->pnlAudio;
}

chat::ChatWebView *TfrmMain::wb1() const
{
    // Null once the destructor has deleted the chat side.
    return chatSide ? chatSide->wb1() : nullptr;
}

// ---- Look ------------------------------------------------------------------------

void TfrmMain::applyLook()
{
    // The menu separator and check mark pictures are passed as paths for the style sheet to use.
    setStyleSheet(m_look->windowSheet(assetPath(QStringLiteral("icons/menu/separator.png")),
                                      assetPath(QStringLiteral("icons/menu/check.png"))));
    // Without a frame colour the list keeps its earlier selection colour.
    if (const auto frame = m_look->frameColour())
        lv1()->setSelectionColor(QColor(room::htmlColour(*frame)));
}

void TfrmMain::applyTitle(const QString &title)
{
    // The program's name until the room has a name.
    const QString plain = room::plainTitle(title);
    const QString shown = plain.isEmpty() ? QStringLiteral("Tarnelo") : plain;
    setWindowTitle(shown);
    lblTitle->setText(shown);
}

void TfrmMain::updateRoomName()
{
    // The room's names come from the Arabic and English name slots of the settings.
    statusBar->showRoomName(menuLanguage(), m_settings.slot(room::kArabicName), m_settings.slot(room::kEnglishName));
}

void TfrmMain::updateCount()
{
    statusBar->showCount(menuLanguage(), lv1()->users()->count());
}

// ---- Send ------------------------------------------------------------------------

bool TfrmMain::SendString(const QString &line)
{
    // With no sender set every line is dropped and false is returned.
    if (m_send)
        return m_send(line);
    return false;
}

void TfrmMain::sendStatus(int state)
{
    // Only states 0 to 5 are sent; any other value is ignored.
    if (state < 0 || state > 5)
        return;
    SendString(room::statusLine(state, ownName(), currentRoom()));
}

int TfrmMain::ownStatus() const
{
    const room::UserListModel *users = lv1()->users();
    const int row = users->findRow(ownName());
    // -1 means no known status: the own name is not in the list, or its status column is not a
    // number.
    if (row < 0)
        return -1;
    bool ok = false;
    const int state = users->text(row, room::UserColumn::IcState).toInt(&ok);
    return ok ? state : -1;
}

QString TfrmMain::currentRoom() const
{
    // The room name comes from the login side, not from the room's settings.
    return m_login.currentRoom();
}

// ---- ChangeSetting ---------------------------------------------------------------

void TfrmMain::ChangeSetting(int group)
{
    // Group -1 reapplies all three rules: 1 is voice, 2 webcam, 3 emoticons.
    const bool all = group == -1;
    if (all || group == 1) {
        const room::VoiceRule rule = room::voiceRule(m_settings, RTBA, userSide->talkHint(), MU3 == QLatin1String("1"));
        // Each optional field of a rule is applied only when set; an unset field leaves the
        // control as it is.
        if (rule.talkEnabled)
            userSide->btnTalk->setEnabled(*rule.talkEnabled);
        if (rule.releaseMic)
            SendString(room::releaseMicLine(ownName(), currentRoom()));
        if (rule.talkSeconds)
            userSide->se6->setValue(*rule.talkSeconds);
    }
    if (all || group == 2) {
        const room::WebcamRule rule = room::webcamRule(m_settings, RTBA, MU4 == QLatin1String("1"));
        // When the camera is not allowed, the own webcam is closed before the button is disabled.
        if (!rule.camEnabled)
            emit closeOwnWebcam();
        chatSide->btnCam->setEnabled(rule.camEnabled);
    }
    if (all || group == 3) {
        const room::EmoticonRule rule = room::emoticonRule(m_settings);
        // The picture number is also kept as a property on the button.
        if (rule.picture) {
            chatSide->btnSml->setIcon(room::toolbarIcon(*rule.picture));
            chatSide->btnSml->setProperty("picture", *rule.picture);
        }
        if (rule.enabled)
            chatSide->btnSml->setEnabled(*rule.enabled);
    }
}

// ---- Sounds and attention --------------------------------------------------------

void TfrmMain::PlaySnd(const QString &file)
{
    m_sounds->play(file);
}

QString TfrmMain::playingSound() const
{
    return m_sounds->playing();
}

QMediaPlayer *TfrmMain::mp1() const
{
    return m_sounds->mediaPlayer();
}

void TfrmMain::Flash(bool on)
{
    // Only a switch-on while the window is inactive asks the platform to flag it, for 1500 ms.
    if (!on || isActiveWindow())
        return;
    ++m_flashes;
    QApplication::alert(this, 1500);
}

// ---- Audio devices ---------------------------------------------------------------

void TfrmMain::GetAudioDevice()
{
    // The voice streams' own source of devices, so that the lists show what they record from.
    fillDeviceLists(m_voice->inputNames(), m_voice->outputNames());
}

QString TfrmMain::deviceTextLanguage() const
{
    const QString language = menuLanguage();
    // With no language checked in the menu, the login window's language words the device texts.
    return language.isEmpty() ? m_login.lang() : language;
}

void TfrmMain::fillDeviceLists(const QStringList &recording, const QStringList &playback)
{
    audioPanel()->fill(deviceTextLanguage(), recording, playback);
}

void TfrmMain::setRememberedDevices(const QString &in, const QString &out)
{
    room::AudioDevicePanel *panel = audioPanel();
    panel->DevWaveIn = in;
    panel->DevWaveOu = out;
    // The remembered names are set before refilling, so the new lists can show them.
    refillDeviceLists();
}

void TfrmMain::refillDeviceLists()
{
    // The same devices again, with the texts of the language now chosen.
    const room::AudioDevicePanel *panel = audioPanel();
    // The lists are filled again with the same device names as before.
    fillDeviceLists(panel->inputs().devices, panel->outputs().devices);
}

void TfrmMain::chooseInputDevice(int index)
{
    chooseDevice(room::DeviceDirection::Recording, index);
}

void TfrmMain::chooseOutputDevice(int index)
{
    chooseDevice(room::DeviceDirection::Playback, index);
}

void TfrmMain::chooseDevice(room::DeviceDirection direction, int index)
{
    // Both states are read before anything stops, so each can be brought back as it was.
    const bool timerWasOn = tmrMic.isActive();
    const bool voiceWasOn = isVoiceOn();
    tmrMic.stop();
    setVoiceOn(false);
    // The device is announced only when the panel accepts the selection; the device number comes
    // from the list index.
    if (audioPanel()->select(direction, index))
        emit deviceChosen(direction, room::DeviceList::deviceNumberFor(index));
    // The stream comes back as it was: a device change must not open the room's
    // sound for someone who had it off.
    if (voiceWasOn)
        setVoiceOn(true);
    // The microphone countdown resumes only if it was running.
    if (timerWasOn)
        tmrMic.start();
}

void TfrmMain::setVoiceOn(bool on)
{
    // Nothing happens when the stream is already in the asked state, so voiceChanged only reports
    // real changes.
    if (isVoiceOn() == on)
        return;
    // The endpoint is set from the chat host and current room at each switch, so a room change is
    // picked up the next time.
    m_voice->setEndpoint(m_deployment.chatHost, currentRoom());
    m_voice->setSwitch(on);
    emit voiceChanged(isVoiceOn());
}

void TfrmMain::audioSend()
{
    // The turn goes on as the room expects (the service has given it); the user only
    // learns that the room will hear nothing from this machine.
    if (!m_voice->devices().hasInput())
        m_alerts.showNotification(room::noMicrophoneText(deviceTextLanguage()));
    // The stream is switched off before its direction changes and switched back on after it.
    setVoiceOn(false);
    m_voice->setDirection(media::VoiceEngine::Direction::Send);
    setVoiceOn(false);
    setVoiceOn(true);
}

void TfrmMain::audioReceive()
{
    setVoiceOn(false);
    m_voice->setDirection(media::VoiceEngine::Direction::Receive);
    setVoiceOn(true);
}

void TfrmMain::audioReceiveIfIdle()
{
    m_voice->setDirection(media::VoiceEngine::Direction::Receive);
    // If the stream is already on, setVoiceOn(true) does nothing, so a running stream keeps going
    // and only the direction is set.
    setVoiceOn(true);
}

void TfrmMain::audioOff()
{
    m_voice->setDirection(media::VoiceEngine::Direction::None);
    setVoiceOn(false);
}

// ---- Frame -------------------------------------------------------------------------

void TfrmMain::TBMaxClick()
{
    if (isMaximized()) {
        showNormal();
        // The bounds saved before maximising come back after showNormal; without saved bounds the
        // platform's restore is kept.
        if (m_restoreBounds.isValid())
            setGeometry(m_restoreBounds);
        return;
    }
    // The bounds are saved before maximising, while geometry() still gives the normal size.
    m_restoreBounds = geometry();
    showMaximized();
}

void TfrmMain::TBMinClick()
{
    showMinimized();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing the login window writes the settings and ends the program; a hidden room
    // window would stay connected behind any other window still open.
    event->accept();
    // The window is accepted as closed, and the whole program is asked to exit.
    emit exitRequested();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    silenceNavigationSound();
    // The chat view is created before the welcome text below is added to the public document.
    chatSide->ensureChatView();
    m_ticker->start();
    if (!tmrTyping.isActive())
        tmrTyping.start();
    // A "1" in MU3 or MU4 disables talking or the camera from the first showing.
    if (MU3 == QLatin1String("1"))
        userSide->btnTalk->setEnabled(false);
    if (MU4 == QLatin1String("1"))
        chatSide->btnCam->setEnabled(false);
    if (!WELCOM.isEmpty()) {
        m_chat->addWeb(WELCOM, m_chat->publicDocument());
        // The welcome is shown once: it is cleared so a later showing does not add it again.
        WELCOM.clear();
    }
    // Typing goes to the composer as soon as the room shows.
    chatSide->focusComposer();
    if (SHON) {
        // First showing: the window fills the work area; restoring brings back the
        // bounds it was created with.
        SHON = false;
        m_restoreBounds = geometry();
        // The zero-delay timer maximises after this show has finished, and focuses the composer
        // again after the resize.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !isMaximized())
                showMaximized();
            chatSide->focusComposer();
        });
    }
    reconnectPanel->centre();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reconnectPanel->centre();
}

void TfrmMain::wireChatView(chat::ChatWebView *view)
{
    connect(view, &chat::ChatWebView::nameClicked, this, [this, view](const QString &name) {
        // A name chosen from the keyboard (Enter on a message) gets its menu over the
        // chat, not wherever the mouse pointer happens to be.
        const QPoint pointer = QCursor::pos();
        // The mouse counts as over the chat only when the pointer lies inside the view; otherwise
        // the menu opens at the view's centre.
        const bool overChat = view->rect().contains(view->mapFromGlobal(pointer));
        // The user menu opens only when the name is found and selected in the list.
        if (lv1()->selectUser(name))
            lv1()->popupMenu(overChat ? pointer : view->mapToGlobal(view->rect().center()));
    });
    connect(view, &chat::ChatWebView::chatMenuRequested, this, [this, view](const QPoint &at) {
        QTabBar *tabs = chatSide->PTab;
        chat::ChatMenu *menu = chatSide->chatMenu;
        menu->pauseText->setChecked(m_chat->isPaused());
        menu->popupFor(
            view, chat::chatMenuItems(tabs->currentIndex() == 0, tabs->count(), SLAH.mid(4, 1) == QLatin1String("1")),
            at);
    });
}

void TfrmMain::silenceNavigationSound()
{
#ifdef Q_OS_WIN
    // Explorer's navigation click would sound at every chat document load.
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Explorer\\Navigating"),
                  QSettings::NativeFormat);
    // With no ".Current" entry there is nothing to move, so the method returns at once.
    if (!key.childGroups().contains(QStringLiteral(".Current")))
        return;
    key.beginGroup(QStringLiteral(".Current"));
    const QStringList names = key.allKeys();
    QList<QVariant> values;
    for (const QString &name : names)
        values << key.value(name);
    key.endGroup();
    key.beginGroup(QStringLiteral("Old_Current"));
    for (int i = 0; i < names.size(); ++i)
        key.setValue(names[i], values[i]);
    key.endGroup();
    key.remove(QStringLiteral(".Current"));
#endif
}

void TfrmMain::saveTextChat()
{
    const QString path = QFileDialog::getSaveFileName(this, menus->MenuItem2->text(), QStringLiteral("chat.html"),
                                                      QStringLiteral("HTML (*.html *.htm)"));
    // A cancelled dialog gives an empty path, and a file that cannot be opened is skipped with no
    // message.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body>%2</body></html>")
                             .arg(windowTitle().toHtmlEscaped(), m_chat->publicDocument().html());
    file.write(page.toUtf8());
}

// ---- Language ----------------------------------------------------------------------

void TfrmMain::setLanguageCode(const QString &code)
{
    // A code the menu does not check leaves the window as it is.
    if (!menus->checkLanguage(code))
        return;
    const bool arabic = code == QLatin1String("1");
    // Code "1" turns the window and the chat right to left; any other code turns them left to
    // right.
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    m_chat->setRightToLeft(arabic);
    chatSide->setLanguageCode(code);
    m_look->setLanguage(code); // the title names the room in the interface's language
    refillDeviceLists();       // the default entries are worded in the interface's language
    updateRoomName();
    updateCount();
    statusBar->showUserName(code, ownName());
    // The own mute state is shown again, in the new language.
    emit ownMuteShown();
}

QString TfrmMain::menuLanguage() const
{
    return menus->checkedLanguage();
}

void TfrmMain::applyDynamicRows(const QString &code)
{
    statusBar->applyTableRows(code, m_settings.slot(room::kArabicName), m_settings.slot(room::kEnglishName), ownName(),
                              lv1()->users()->count());
    QPushButton *talk = userSide->btnTalk;
    // The talk button's text is rebuilt from the talk hint, the menu language and its current
    // text.
    talk->setText(lang::talkButtonFor(userSide->talkHint(), menuLanguage(), talk->text()));
}

// ---- Local options -----------------------------------------------------------------

bool TfrmMain::noSoundAlerts() const
{
    return menus->noSoundAlerts();
}
bool TfrmMain::noSoundWhileTalking() const
{
    return menus->noSoundWhileTalking();
}
bool TfrmMain::noRoomNotices() const
{
    return menus->noRoomNotices();
}
bool TfrmMain::imagesDisabled() const
{
    return menus->imagesDisabled();
}
bool TfrmMain::rejectsPrivateMessages() const
{
    return chatSide->btnNPvt->isChecked();
}

void TfrmMain::setRejectPrivateMessages(bool on)
{
    chatSide->btnNPvt->setChecked(on);
    // The button and the menu entry are set together, so the two always agree.
    menus->MenuItem17->setChecked(on);
}

void TfrmMain::toggleRejectPrivate(bool on)
{
    setRejectPrivateMessages(on);
    // The notice is optional: when there is none, no notification appears.
    if (const auto notice = room::refuseNotice(menuLanguage(), on))
        m_alerts.showNotification(*notice);
}

// ---- RoomWindowSurface -------------------------------------------------------------

bool TfrmMain::isRoomVisible() const
{
    return isVisible();
}
bool TfrmMain::isReconnectPanelVisible() const
{
    // Reads the panel's own hidden flag, not whether the room window is visible.
    return !reconnectPanel->isHidden();
}

void TfrmMain::showReconnectPanel()
{
    reconnectPanel->show();
    reconnectPanel->centre();
}

void TfrmMain::hideReconnectPanel()
{
    reconnectPanel->hide();
}

QString TfrmMain::attemptLabel() const
{
    return reconnectPanel->lblAttemps->text();
}
void TfrmMain::setAttemptLabel(const QString &text)
{
    reconnectPanel->lblAttemps->setText(text);
}
void TfrmMain::clearUserList()
{
    lv1()->users()->clear();
}
void TfrmMain::setRoomAreaEnabled(bool enabled)
{
    pnlMain->setEnabled(enabled);
}
void TfrmMain::stopVoice()
{
    setVoiceOn(false);
}
void TfrmMain::resetTalkControls()
{
    // The button's text is worded in the menu language, with the Arabic word as the text to
    // replace.
    userSide->resetTalkControls(lang::talkButtonFor(QStringLiteral("0"), menuLanguage(), QStringLiteral("تحدث")));
}
bool TfrmMain::isSpeakerMuted() const
{
    return userSide->btnMute->isChecked();
}

// ---- chat::ChatHost ----------------------------------------------------------------

bool TfrmMain::isRoomActive() const
{
    return isActiveWindow();
}
QString TfrmMain::ownName() const
{
    return m_login.ownName();
}
bool TfrmMain::isIgnored(const QString &nickname) const
{
    return lv1()->users()->isIgnored(nickname);
}
QString TfrmMain::roomSetting(int line) const
{
    return m_settings.slot(line);
}

void TfrmMain::mentionAlert(const QString &text)
{
    m_alerts.showMentionToast(text);
    // A mention shows a toast, plays its sound and flags the window, which Flash does only while
    // the window is inactive.
    PlaySnd(QStringLiteral("mention.mp3"));
    Flash(true);
}

// ---- room::TickTarget --------------------------------------------------------------

bool TfrmMain::isMainAreaEnabled() const
{
    return pnlMain->isEnabled();
}
void TfrmMain::blinkMarkedTabs()
{
    chatSide->blinkMarkedTabs();
}
bool TfrmMain::isAntiFloodVisible() const
{
    return chatSide->isAntiFloodVisible();
}
QString TfrmMain::antiFloodHint() const
{
    return chatSide->antiFloodHint();
}
void TfrmMain::hideAntiFlood()
{
    chatSide->hideAntiFlood();
}
bool TfrmMain::hasPictureWork() const
{
    return lv1()->pictureQueue()->hasWork();
}
bool TfrmMain::hasTickWork() const
{
    // Work remains while tabs are marked, while the anti-flood mark shows with no hint, or while
    // pictures wait.
    return chatSide->hasMarkedTabs() || (isAntiFloodVisible() && antiFloodHint().isEmpty()) || hasPictureWork();
}
void TfrmMain::beginListUpdates()
{
    // Opens a batch of list changes that endListUpdates closes.
    lv1()->beginBatch();
}
void TfrmMain::processPictureQueue()
{
    lv1()->tick();
}
void TfrmMain::endListUpdates()
{
    lv1()->endBatch();
}

} // namespace tarnelo
