#include "roomwindow.h"

#include "chatmenu.h"
#include "chatsafety.h"
#include "chatwebview.h"
#include "picturequeue.h"
#include "session/assets.h"
#include "session/languagetables.h"
#include "session/settingsstore.h"
#include "userlistview.h"

#include <QActionGroup>
#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tarnelo {

namespace {

const QString kFacebookPage = QStringLiteral("https://www.facebook.com/tarnelo");
const char *const kHintProperty = "hint";

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QAction *action(QMenu *menu, const char *name, const QString &text, bool checkable = false)
{
    auto *item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(checkable);
    return item;
}

QIcon toolbarIcon(int index)
{
    return QIcon(assetPath(QStringLiteral("icons/toolbar/%1.png").arg(index)));
}
QIcon menuIcon(int index)
{
    return QIcon(assetPath(QStringLiteral("icons/menu/%1.png").arg(index)));
}

QToolButton *toolButton(QWidget *parent, const char *name, int picture, const QString &tip)
{
    auto *button = named(new QToolButton(parent), name);
    button->setIcon(toolbarIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    return button;
}

QPushButton *statusButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = named(new QPushButton(text, parent), name);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TfrmMain::TfrmMain(const Deployment &deployment, SettingsStore &settings, LoginSurface &login, AlertSurface &alerts,
                   QWidget *parent)
    : QWidget(parent), m_deployment(deployment), m_settings(settings), m_login(login), m_alerts(alerts)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Tarnelo"));
    setWindowIcon(QIcon(assetPath(QStringLiteral("app/tarnelo.png"))));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kInitialWidth, kInitialHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kInitialWidth / 2, kInitialHeight / 2));
    }

    m_look = std::make_unique<room::RoomLook>(settings);
    m_chat = std::make_unique<chat::ChatController>(*this, chat::ChatPaths::fromAssetRoot(),
                                                    chat::servicePictureHosts(deployment));
    m_chat->setHistoryLimit(chat::historyLimitFrom(deployment));
    m_ticker = std::make_unique<room::UiTicker>(static_cast<room::TickTarget &>(*this));

    tmrMic.setObjectName(QStringLiteral("tmrMic"));
    tmrMic.setInterval(1000);
    tmrTyping.setObjectName(QStringLiteral("tmrTyping"));
    tmrTyping.setInterval(3000);

    buildFrame();
    buildReconnectPanel();

    connect(m_look.get(), &room::RoomLook::lookChanged, this, &TfrmMain::applyLook);
    connect(m_look.get(), &room::RoomLook::titleChanged, this, &TfrmMain::applyTitle);
    connect(m_look.get(), &room::RoomLook::roomNamesChanged, this, &TfrmMain::updateRoomName);
    connect(lv1->users(), &room::UserListModel::countChanged, this, &TfrmMain::updateCount);
    // Pictures come only from this installation's own servers.
    lv1->pictureQueue()->setAllowedHosts(room::PictureQueue::hostsOf(deployment));

    connect(m_chat.get(), &chat::ChatController::pauseChanged, this, [this](bool paused) {
        btnPause->setChecked(paused);
        if (paused) {
            pnlTPC->setText(QStringLiteral("0"));
            pnlTPC->show();
            showAntiFlood(chat::kPausedCaption, chat::kPausedHint);
        } else {
            showAntiFlood(chat::kAntiFloodCaption, QString());
            pnlTPC->hide();
            pnlNoFlood->hide();
        }
    });
    connect(m_chat.get(), &chat::ChatController::pausedCountChanged, this,
            [this](int count) { pnlTPC->setText(QString::number(count)); });

    applyLook();
    applyTitle(m_look->roomTitle().isEmpty() ? QStringLiteral("Tarnelo") : m_look->roomTitle());
    GetAudioDevice();
}

TfrmMain::~TfrmMain()
{
    // The chat view shows a document the controller owns: it goes before the controller.
    m_ticker->stop();
    delete m_wb1;
    m_wb1 = nullptr;
}

// ---- Building ------------------------------------------------------------------

void TfrmMain::buildFrame()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title strip: the window keeps the platform's frame; the strip carries the room's
    // title in the room's colours.
    pnlTT = named(new QFrame(this), "pnlTT");
    pnlTT->setFixedHeight(30);
    auto *titleRow = new QHBoxLayout(pnlTT);
    titleRow->setContentsMargins(6, 0, 6, 0);
    imgTitle = named(new QLabel(pnlTT), "imgTitle");
    imgTitle->setPixmap(QPixmap(assetPath(QStringLiteral("login/title.png"))));
    lblTitle = named(new QLabel(pnlTT), "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    titleRow->addWidget(imgTitle);
    titleRow->addWidget(lblTitle, 1);
    // Pressing the strip, its picture or the title moves the window, as a title bar does.
    for (QWidget *handle :
         {static_cast<QWidget *>(pnlTT), static_cast<QWidget *>(imgTitle), static_cast<QWidget *>(lblTitle)})
        handle->installEventFilter(this);
    outer->addWidget(pnlTT);

    barMMenu = named(new QFrame(this), "barMMenu");
    barMMenu->setFixedHeight(26);
    auto *menuRow = new QHBoxLayout(barMMenu);
    menuRow->setContentsMargins(2, 0, 2, 0);
    menuRow->setSpacing(2);
    mnuFile = named(new QToolButton(barMMenu), "mnuFile");
    mnuOptions = named(new QToolButton(barMMenu), "mnuOptions");
    menuHelp = named(new QToolButton(barMMenu), "menuHelp");
    for (QToolButton *button : {mnuFile, mnuOptions, menuHelp}) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        menuRow->addWidget(button);
    }
    menuRow->addStretch(1);
    outer->addWidget(barMMenu);
    buildMenus();

    pnlMain = named(new QWidget(this), "pnlMain");
    auto *mainRow = new QHBoxLayout(pnlMain);
    mainRow->setContentsMargins(0, 0, 0, 0);
    spl1 = named(new QSplitter(Qt::Horizontal, pnlMain), "spl1");
    spl1->setChildrenCollapsible(false);
    auto *userSide = named(new QWidget(spl1), "pnlUsers");
    auto *chatSide = named(new QWidget(spl1), "pnlChat");
    buildUserSide(userSide);
    buildChatSide(chatSide);
    spl1->addWidget(userSide);
    spl1->addWidget(chatSide);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({240, 620});
    mainRow->addWidget(spl1);
    outer->addWidget(pnlMain, 1);

    buildStatusBar();
    outer->addWidget(pnlTB);
}

void TfrmMain::buildMenus()
{
    FileMenu = named(new QMenu(this), "FileMenu");
    MenuItem1 = action(FileMenu, "MenuItem1", QStringLiteral("Clear Text Chat"));
    MenuItem1->setIcon(menuIcon(11));
    MenuItem2 = action(FileMenu, "MenuItem2", QStringLiteral("Save Text Chat"));
    MenuItem2->setIcon(menuIcon(17));
    MenuItem3 = named(FileMenu->addMenu(menuIcon(13), QStringLiteral("Language")), "MenuItem3");
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    LG1 = action(MenuItem3, "LG1", QStringLiteral("العربية"), true);
    LG2 = action(MenuItem3, "LG2", QStringLiteral("English"), true);
    LG3 = action(MenuItem3, "LG3", QStringLiteral("France"), true);
    LG4 = action(MenuItem3, "LG4", QStringLiteral("Turk"), true);
    LG3->setVisible(false);
    LG4->setVisible(false);
    const QString codes[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    int i = 0;
    for (QAction *entry : {LG1, LG2, LG3, LG4}) {
        m_languageGroup->addAction(entry);
        const QString code = codes[i++];
        connect(entry, &QAction::triggered, this, [this, code] { emit languageMenuChosen(code); });
    }
    MenuItem4 = action(FileMenu, "MenuItem4", QStringLiteral("Audio Settings"));
    MenuItem4->setIcon(menuIcon(21));
    FileMenu->addSeparator();
    MenuItem14 = action(FileMenu, "MenuItem14", QStringLiteral("Exit"));
    MenuItem14->setIcon(menuIcon(14));
    mnuFile->setMenu(FileMenu);
    mnuFile->setText(QStringLiteral("File"));

    OptionsMenu = named(new QMenu(this), "OptionsMenu");
    MenuItem17 = action(OptionsMenu, "MenuItem17", QStringLiteral("Reject Private Messages"), true);
    Status1 = named(OptionsMenu->addMenu(menuIcon(0), QStringLiteral("Status")), "Status1");
    const char *statusNames[] = {"Available1", "Away1", "Busy1", "Phone2", "Eating1", "Sleeping2"};
    const QString statusTexts[] = {QStringLiteral("Available"), QStringLiteral("Away"),   QStringLiteral("Busy"),
                                   QStringLiteral("Phone"),     QStringLiteral("Eating"), QStringLiteral("Sleeping")};
    for (int state = 0; state < 6; ++state) {
        statusItems[state] = action(Status1, statusNames[state], statusTexts[state]);
        statusItems[state]->setIcon(menuIcon(state));
        connect(statusItems[state], &QAction::triggered, this, [this, state] { sendStatus(state); });
    }
    OptionsMenu->addSeparator();
    mnuNoSoundAlerts = action(OptionsMenu, "mnuNoSoundAlerts", QStringLiteral("Disable Sound Alerts"), true);
    MnuNoSoundWTalk =
        action(OptionsMenu, "MnuNoSoundWTalk", QStringLiteral("Disable Sound Alerts while talking"), true);
    MnuNoSoundWTalk->setChecked(true);
    ShowRoomNotices1 = action(OptionsMenu, "ShowRoomNotices1", QStringLiteral("Disable Room Notices"), true);
    DisableImg = action(OptionsMenu, "DisableImg", QStringLiteral("Disable Img"), true);
    OptionsMenu->addSeparator();
    mnuChangePW = action(OptionsMenu, "mnuChangePW", QStringLiteral("Change My Password"));
    mnuChangePW->setIcon(menuIcon(18));
    mnuOptions->setMenu(OptionsMenu);
    mnuOptions->setText(QStringLiteral("Options"));

    HelpMenu = named(new QMenu(this), "HelpMenu");
    MenuItem20 = action(HelpMenu, "MenuItem20", QStringLiteral("About The Room"));
    MenuItem31 = action(HelpMenu, "MenuItem31", QStringLiteral("About"));
    MenuItem31->setIcon(menuIcon(19));
    F1 = action(HelpMenu, "F1", QStringLiteral("Online Help"));
    F1->setIcon(menuIcon(20));
    MenuItem33 = action(HelpMenu, "MenuItem33", QStringLiteral("Facebook"));
    menuHelp->setMenu(HelpMenu);
    menuHelp->setText(QStringLiteral("Help"));

    connect(MenuItem1, &QAction::triggered, this, [this] {
        if (PTab->currentIndex() == 0)
            m_chat->clearOwnView();
    });
    connect(MenuItem2, &QAction::triggered, this, &TfrmMain::saveTextChat);
    connect(MenuItem4, &QAction::triggered, this, [this] {
        pnlAudio->setVisible(pnlAudio->isHidden());
        emit audioPanelToggled(!pnlAudio->isHidden());
    });
    connect(MenuItem14, &QAction::triggered, this, &TfrmMain::exitRequested);
    connect(MenuItem17, &QAction::triggered, this, &TfrmMain::toggleRejectPrivate);
    connect(mnuChangePW, &QAction::triggered, this, &TfrmMain::passwordChangeRequested);
    connect(MenuItem20, &QAction::triggered, this, [this] { emit aboutRequested(true, MenuItem20->text()); });
    connect(MenuItem31, &QAction::triggered, this, [this] { emit aboutRequested(false, MenuItem31->text()); });
    connect(F1, &QAction::triggered, this, [this] { emit openAddressRequested(m_deployment.site); });
    connect(MenuItem33, &QAction::triggered, this, [this] { emit openAddressRequested(kFacebookPage); });
}

void TfrmMain::buildUserSide(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lv1 = named(new room::UserListView(parent), "lv1");
    column->addWidget(lv1, 1);

    // The audio bar: talk, speaker mute, turn time, audio settings.
    auto *audioBar = named(new QFrame(parent), "pnlAudioBar");
    auto *row = new QHBoxLayout(audioBar);
    row->setContentsMargins(2, 2, 2, 2);
    btnTalk = named(new QPushButton(QStringLiteral("تحدث"), audioBar), "btnTalk");
    btnTalk->setIcon(toolbarIcon(22));
    btnTalk->setProperty(kHintProperty, QStringLiteral("0"));
    btnMute = named(new QPushButton(QStringLiteral("Mute"), audioBar), "btnMute");
    btnMute->setCheckable(true);
    btnMute->setIcon(toolbarIcon(24));
    lblTTime = named(new QLabel(audioBar), "lblTTime");
    lblTTime->hide();
    se6 = named(new QSpinBox(audioBar), "se6");
    se6->setRange(0, 99999);
    se6->hide();
    btnVOL = toolButton(audioBar, "btnVOL", 25, QStringLiteral("Audio Settings"));
    vstprbrVoice = named(new QProgressBar(audioBar), "vstprbrVoice");
    vstprbrVoice->setTextVisible(false);
    vstprbrVoice->setFixedWidth(60);
    vstprbrVoice->hide();
    row->addWidget(btnTalk, 1);
    row->addWidget(btnMute);
    row->addWidget(lblTTime);
    row->addWidget(vstprbrVoice);
    row->addWidget(btnVOL);
    column->addWidget(audioBar);

    // The own bans, shown from the room entry and the moderation notices.
    pnlMute = named(new QFrame(parent), "pnlMute");
    auto *marks = new QHBoxLayout(pnlMute);
    marks->setContentsMargins(2, 0, 2, 0);
    const auto mark = [this](const char *name, const QString &text, const QString &tip) {
        auto *label = named(new QLabel(text, pnlMute), name);
        label->setToolTip(tip);
        label->hide();
        return label;
    };
    ImgxTxt = mark("ImgxTxt", QStringLiteral("T"), QStringLiteral("Public text muted"));
    ImgxPVT = mark("ImgxPVT", QStringLiteral("P"), QStringLiteral("Private messages muted"));
    imgxMic = mark("imgxMic", QStringLiteral("M"), QStringLiteral("Microphone muted"));
    imgxCam = mark("imgxCam", QStringLiteral("C"), QStringLiteral("Webcam muted"));
    lblMuteSecs = named(new QLabel(pnlMute), "lblMuteSecs");
    for (QLabel *label : {ImgxTxt, ImgxPVT, imgxMic, imgxCam, lblMuteSecs})
        marks->addWidget(label);
    marks->addStretch(1);
    pnlMute->hide();
    column->addWidget(pnlMute);

    pnlAudio = named(new QFrame(parent), "pnlAudio");
    auto *audioRows = new QVBoxLayout(pnlAudio);
    audioRows->setContentsMargins(4, 4, 4, 4);
    auto *inLabel = named(new QLabel(QStringLiteral("Recording device"), pnlAudio), "Label5");
    btnInDev = named(new QToolButton(pnlAudio), "btnInDev");
    auto *outLabel = named(new QLabel(QStringLiteral("Playback device"), pnlAudio), "Label6");
    btnOutDev = named(new QToolButton(pnlAudio), "btnOutDev");
    for (QToolButton *button : {btnInDev, btnOutDev}) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMenu(new QMenu(button));
    }
    btnInDev->setIcon(toolbarIcon(26));
    btnOutDev->setIcon(toolbarIcon(27));
    audioRows->addWidget(inLabel);
    audioRows->addWidget(btnInDev);
    audioRows->addWidget(outLabel);
    audioRows->addWidget(btnOutDev);
    cbb1 = named(new QComboBox(pnlAudio), "cbb1");
    cbb2 = named(new QComboBox(pnlAudio), "cbb2");
    cbb1->hide();
    cbb2->hide();
    pnlAudio->hide();
    column->addWidget(pnlAudio);

    connect(btnVOL, &QToolButton::clicked, MenuItem4, &QAction::trigger);
    connect(cbb1, &QComboBox::activated, this, &TfrmMain::chooseInputDevice);
    connect(cbb2, &QComboBox::activated, this, &TfrmMain::chooseOutputDevice);
}

void TfrmMain::buildChatSide(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PTab = named(new QTabBar(parent), "PTab");
    PTab->setDrawBase(false);
    PTab->addTab(QIcon(assetPath(QStringLiteral("icons/avatars/55.png"))), QStringLiteral(" الجميع "));
    PTab->setTabData(0, 0);
    column->addWidget(PTab);

    UserTab = named(new QStackedWidget(parent), "UserTab");
    pnlPublic = named(new QWidget(UserTab), "pnlPublic");
    auto *publicLayout = new QVBoxLayout(pnlPublic);
    publicLayout->setContentsMargins(0, 0, 0, 0);
    UserTab->addWidget(pnlPublic);
    column->addWidget(UserTab, 1);

    auto *sendBar = named(new QFrame(parent), "pnlSend");
    auto *row = new QHBoxLayout(sendBar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    btnSml = toolButton(sendBar, "btnSml", 1, QStringLiteral("Emoticons"));
    txtMessage = named(new QLineEdit(sendBar), "txtMessage");
    txtMessage->setMaxLength(300);
    btnCam = toolButton(sendBar, "btnCam", 4, QStringLiteral("Webcam"));
    btnPause = toolButton(sendBar, "btnPause", 3, QStringLiteral("Pause"));
    btnPause->setCheckable(true);
    btnClear = toolButton(sendBar, "btnClear", 7, QStringLiteral("Clear"));
    btnNPvt = toolButton(sendBar, "btnNPvt", 5, QStringLiteral("رفض الرسائل الخاصة"));
    btnNPvt->setCheckable(true);
    btnSend = named(new QPushButton(QStringLiteral("Send"), sendBar), "btnSend");
    btnSend->setIcon(toolbarIcon(0));
    row->addWidget(btnSml);
    row->addWidget(txtMessage, 1);
    row->addWidget(btnCam);
    row->addWidget(btnPause);
    row->addWidget(btnClear);
    row->addWidget(btnNPvt);
    row->addWidget(btnSend);
    column->addWidget(sendBar);

    pnlNoFlood = named(new QLabel(chat::kAntiFloodCaption, this), "pnlNoFlood");
    pnlNoFlood->setAlignment(Qt::AlignCenter);
    pnlNoFlood->setStyleSheet(QStringLiteral("background: #FFF4C0; border: 1px solid #C0A000; padding: 4px;"));
    pnlNoFlood->hide();
    pnlTPC = named(new QLabel(QStringLiteral("0"), this), "pnlTPC");
    pnlTPC->setAlignment(Qt::AlignCenter);
    pnlTPC->setStyleSheet(QStringLiteral("background: #FFFFFF; border: 1px solid #808080; padding: 2px 6px;"));
    pnlTPC->hide();

    connect(btnPause, &QToolButton::clicked, this, [this] {
        m_chat->togglePause();
        btnPause->setChecked(m_chat->isPaused());
    });
    connect(btnClear, &QToolButton::clicked, MenuItem1, &QAction::trigger);
    connect(btnNPvt, &QToolButton::clicked, this, &TfrmMain::toggleRejectPrivate);
    connect(PTab, &QTabBar::currentChanged, this, [this](int tab) { setTabTag(tab, 0); });
}

void TfrmMain::buildStatusBar()
{
    pnlTB = named(new QFrame(this), "pnlTB");
    pnlTB->setFixedHeight(26);
    auto *row = new QHBoxLayout(pnlTB);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(6);
    btnStatus = statusButton(pnlTB, "btnStatus", QStringLiteral("Me"));
    btnStatus->setIcon(toolbarIcon(28));
    btnCount = statusButton(pnlTB, "btnCount", room::roomCountText(QStringLiteral("2"), 0));
    btnRoomName = statusButton(pnlTB, "btnRoomName", QStringLiteral("Room Name : "));
    btnUserName = statusButton(pnlTB, "btnUserName", QStringLiteral("Username : "));
    btnTalking = statusButton(pnlTB, "btnTalking", lang::kMicFreeTexts[1]);
    btnVer = statusButton(pnlTB, "btnVer", QStringLiteral("Version 1.0"));
    row->addWidget(btnStatus);
    row->addWidget(btnCount);
    row->addWidget(btnRoomName);
    row->addWidget(btnUserName);
    row->addWidget(btnTalking, 1);
    row->addWidget(btnVer);
    connect(btnStatus, &QPushButton::clicked, this, &TfrmMain::profileRequested);
}

void TfrmMain::buildReconnectPanel()
{
    PnlReconnect = named(new QFrame(this), "PnlReconnect");
    PnlReconnect->setFrameShape(QFrame::Box);
    PnlReconnect->setAutoFillBackground(true);
    PnlReconnect->setFixedSize(300, 90);
    auto *rows = new QVBoxLayout(PnlReconnect);
    lblReconnect = named(new QLabel(QStringLiteral("Reconnecting ..."), PnlReconnect), "lblReconnect");
    prgReconnect = named(new QProgressBar(PnlReconnect), "prgReconnect");
    prgReconnect->setRange(0, 0); // marquee
    prgReconnect->setTextVisible(false);
    auto *counter = new QHBoxLayout;
    auto *label3 = named(new QLabel(QStringLiteral("Attempts : "), PnlReconnect), "Label3");
    lblAttemps = named(new QLabel(QStringLiteral("0"), PnlReconnect), "lblAttemps");
    auto *label4 = named(new QLabel(QStringLiteral("/ 50"), PnlReconnect), "Label4");
    counter->addWidget(label3);
    counter->addWidget(lblAttemps);
    counter->addWidget(label4);
    counter->addStretch(1);
    rows->addWidget(lblReconnect);
    rows->addWidget(prgReconnect);
    rows->addLayout(counter);
    PnlReconnect->hide();
}

// ---- Look ------------------------------------------------------------------------

void TfrmMain::applyLook()
{
    const room::RoomLook &look = *m_look;
    auto css = [](const std::optional<room::ColourValue> &colour) {
        return colour ? room::htmlColour(*colour) : QString();
    };
    const QString back = css(look.backColour());
    const QString title = css(look.titleColour());
    const QString border = css(look.borderColour());
    const QString font = css(look.fontColour());
    const QString frame = css(look.frameColour());
    const QString bar = look.barBackground();

    QString sheet;
    if (!back.isEmpty())
        sheet += QStringLiteral("TfrmMain, #pnlTT, #lblTTime { background: %1; }"
                                " QSplitter::handle { background: %1; }")
                     .arg(back);
    if (!title.isEmpty())
        sheet += QStringLiteral(" #lblTitle { color: %1; }").arg(title);
    if (!bar.isEmpty())
        sheet += QStringLiteral(" #barMMenu, #pnlTB, #pnlSend, #pnlAudioBar { background: %1; }"
                                " QTabBar::tab { background: %1; padding: 4px 10px; }")
                     .arg(bar);
    if (!border.isEmpty())
        sheet += QStringLiteral(" #barMMenu, #pnlTB, #pnlSend, #pnlAudioBar { border: 1px solid %1; }"
                                " #lv1 { border: 1px solid %1; }")
                     .arg(border);
    if (!font.isEmpty())
        sheet += QStringLiteral(" #mnuFile, #mnuOptions, #menuHelp, #pnlTT QLabel, #pnlTB QPushButton, #btnSend,"
                                " #btnMute, #btnTalk, QTabBar::tab { color: %1; }")
                     .arg(font);
    // Menus: 25-pixel items, the room's frame colour under the highlighted one.
    sheet += QStringLiteral(" QMenu { background: #F0F0F0; border: 1px solid #A0A0A0; }"
                            " QMenu::item { height: 25px; padding: 0 16px 0 35px; color: black; }"
                            " QMenu::item:disabled { color: #C0C0C0; }"
                            " QMenu::item:selected { background: %1; }"
                            " QMenu::separator { height: 3px; margin: 0 0 0 29px; image: url(\"%2\"); }"
                            " QMenu::indicator:checked { image: url(\"%3\"); }")
                 .arg(frame.isEmpty() ? QStringLiteral("#CDE8FF") : frame,
                      assetPath(QStringLiteral("icons/menu/separator.png")),
                      assetPath(QStringLiteral("icons/menu/check.png")));
    setStyleSheet(sheet);
    if (look.frameColour())
        lv1->setSelectionColor(QColor(frame));
}

void TfrmMain::applyTitle(const QString &title)
{
    setWindowTitle(title);
    lblTitle->setText(title);
}

void TfrmMain::updateRoomName()
{
    btnRoomName->setText(
        room::roomNameText(menuLanguage(), m_settings.slot(room::kArabicName), m_settings.slot(room::kEnglishName)));
}

void TfrmMain::updateCount()
{
    btnCount->setText(room::roomCountText(menuLanguage(), lv1->users()->count()));
}

// ---- Send ------------------------------------------------------------------------

bool TfrmMain::SendString(const QString &line)
{
    if (m_send)
        return m_send(line);
    QCoreApplication::processEvents();
    return false;
}

void TfrmMain::sendStatus(int state)
{
    if (state < 0 || state > 5)
        return;
    SendString(room::statusLine(state, ownName(), currentRoom()));
}

QString TfrmMain::currentRoom() const
{
    return m_login.currentRoom();
}

// ---- ChangeSetting ---------------------------------------------------------------

void TfrmMain::ChangeSetting(int group)
{
    const bool all = group == -1;
    if (all || group == 1) {
        const room::VoiceRule rule = room::voiceRule(m_settings, RTBA, talkHint(), MU3 == QLatin1String("1"));
        if (rule.talkEnabled)
            btnTalk->setEnabled(*rule.talkEnabled);
        if (rule.releaseMic)
            SendString(room::releaseMicLine(ownName(), currentRoom()));
        if (rule.talkSeconds)
            se6->setValue(*rule.talkSeconds);
    }
    if (all || group == 2) {
        const room::WebcamRule rule = room::webcamRule(m_settings, RTBA, MU4 == QLatin1String("1"));
        if (!rule.camEnabled)
            emit closeOwnWebcam();
        btnCam->setEnabled(rule.camEnabled);
    }
    if (all || group == 3) {
        const room::EmoticonRule rule = room::emoticonRule(m_settings);
        if (rule.picture) {
            btnSml->setIcon(toolbarIcon(*rule.picture));
            btnSml->setProperty("picture", *rule.picture);
        }
        if (rule.enabled)
            btnSml->setEnabled(*rule.enabled);
    }
}

// ---- Sounds and attention --------------------------------------------------------

void TfrmMain::PlaySnd(const QString &file)
{
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setObjectName(QStringLiteral("mp1"));
        m_audioOut = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_audioOut);
    }
    // One sound at a time: whatever plays stops first.
    m_player->stop();
    m_soundFile.clear();
    const QString path = assetPath(QStringLiteral("sounds/") + file);
    if (file.isEmpty() || file.contains(QLatin1String("..")) || !QFileInfo(path).isFile()) {
        m_player->setSource(QUrl());
        return;
    }
    m_soundFile = file;
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

void TfrmMain::Flash(bool on)
{
    if (!on || isActiveWindow())
        return;
    ++m_flashes;
    QApplication::alert(this, 1500);
}

// ---- Audio devices ---------------------------------------------------------------

void TfrmMain::GetAudioDevice()
{
    QStringList recording, playback;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        recording << device.description();
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        playback << device.description();
    fillDeviceLists(recording, playback);
}

void TfrmMain::fillDeviceLists(const QStringList &recording, const QStringList &playback)
{
    QString language = menuLanguage();
    if (language.isEmpty())
        language = m_login.lang();
    m_inputs = room::deviceList(room::DeviceDirection::Recording, language, recording, DevWaveIn);
    m_outputs = room::deviceList(room::DeviceDirection::Playback, language, playback, DevWaveOu);
    cbb1->clear();
    cbb1->addItems(m_inputs.entries);
    cbb1->setCurrentIndex(m_inputs.selected);
    cbb2->clear();
    cbb2->addItems(m_outputs.entries);
    cbb2->setCurrentIndex(m_outputs.selected);
    fillDeviceMenu(btnInDev, m_inputs, true);
    fillDeviceMenu(btnOutDev, m_outputs, false);
}

void TfrmMain::setRememberedDevices(const QString &in, const QString &out)
{
    DevWaveIn = in;
    DevWaveOu = out;
    fillDeviceLists(m_inputs.entries.mid(1), m_outputs.entries.mid(1));
}

void TfrmMain::fillDeviceMenu(QToolButton *button, const room::DeviceList &list, bool input)
{
    QMenu *menu = button->menu();
    menu->clear();
    const QStringList entries = list.menuEntries();
    for (int index = 0; index < entries.size(); ++index) {
        QAction *item = menu->addAction(entries[index]);
        item->setObjectName(
            QStringLiteral("%1%2").arg(input ? QStringLiteral("InDev") : QStringLiteral("OutDev")).arg(index));
        item->setToolTip(QString::number(index)); // the hint: the list index
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, index, input] {
            if (input)
                chooseInputDevice(index);
            else
                chooseOutputDevice(index);
        });
    }
    button->setText(list.buttonText());
}

void TfrmMain::chooseInputDevice(int index)
{
    if (index < 0 || index >= m_inputs.entries.size())
        return;
    const bool timerWasOn = tmrMic.isActive();
    const bool voiceWasOn = m_voiceOn;
    tmrMic.stop();
    setVoiceOn(false);
    m_inputs.selected = index;
    DevWaveIn = QString::number(index);
    cbb1->setCurrentIndex(index);
    emit deviceChosen(room::DeviceDirection::Recording, room::DeviceList::deviceNumberFor(index));
    // The stream comes back as it was: a device change must not open the room's
    // sound for someone who had it off.
    if (voiceWasOn)
        setVoiceOn(true);
    btnInDev->setText(m_inputs.buttonText());
    if (timerWasOn)
        tmrMic.start();
}

void TfrmMain::chooseOutputDevice(int index)
{
    if (index < 0 || index >= m_outputs.entries.size())
        return;
    const bool timerWasOn = tmrMic.isActive();
    const bool voiceWasOn = m_voiceOn;
    tmrMic.stop();
    setVoiceOn(false);
    m_outputs.selected = index;
    DevWaveOu = QString::number(index);
    cbb2->setCurrentIndex(index);
    emit deviceChosen(room::DeviceDirection::Playback, room::DeviceList::deviceNumberFor(index));
    if (voiceWasOn)
        setVoiceOn(true);
    btnOutDev->setText(m_outputs.buttonText());
    if (timerWasOn)
        tmrMic.start();
}

void TfrmMain::setVoiceOn(bool on)
{
    if (m_voiceOn == on)
        return;
    m_voiceOn = on;
    emit voiceChanged(on);
}

// ---- Frame -------------------------------------------------------------------------

void TfrmMain::TBMaxClick()
{
    if (isMaximized()) {
        showNormal();
        if (m_restoreBounds.isValid())
            setGeometry(m_restoreBounds);
        return;
    }
    m_restoreBounds = geometry();
    showMaximized();
}

void TfrmMain::TBMinClick()
{
    showMinimized();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    silenceNavigationSound();
    ensureChatView();
    m_ticker->start();
    if (!tmrTyping.isActive())
        tmrTyping.start();
    if (MU3 == QLatin1String("1"))
        btnTalk->setEnabled(false);
    if (MU4 == QLatin1String("1"))
        btnCam->setEnabled(false);
    if (!WELCOM.isEmpty()) {
        m_chat->addWeb(WELCOM, m_chat->publicDocument());
        WELCOM.clear();
    }
    if (SHON) {
        // First showing: the window fills the work area; restoring brings back the
        // bounds it was created with.
        SHON = false;
        m_restoreBounds = geometry();
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !isMaximized())
                showMaximized();
        });
    }
    layoutOverlays();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == pnlTT || watched == imgTitle || watched == lblTitle)) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && windowHandle() && !isMaximized()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void TfrmMain::layoutOverlays()
{
    PnlReconnect->move((width() - PnlReconnect->width()) / 2, (height() - PnlReconnect->height()) / 2);
    PnlReconnect->raise();
    pnlNoFlood->adjustSize();
    pnlNoFlood->resize(qMax(160, pnlNoFlood->width()), pnlNoFlood->height());
    const QPoint chatBottom = UserTab->mapTo(this, QPoint(UserTab->width() / 2, UserTab->height()));
    pnlNoFlood->move(chatBottom.x() - pnlNoFlood->width() / 2, chatBottom.y() - pnlNoFlood->height() - 4);
    pnlNoFlood->raise();
    pnlTPC->adjustSize();
    pnlTPC->move(chatBottom.x() + pnlNoFlood->width() / 2 + 4, chatBottom.y() - pnlTPC->height() - 4);
    pnlTPC->raise();
}

void TfrmMain::ensureChatView()
{
    if (m_wb1)
        return;
    // Made at the first showing: the login window comes up without waiting for the
    // web engine.
    m_wb1 = new chat::ChatWebView(m_chat->publicDocument(), m_chat->pictureHosts(), pnlPublic);
    m_wb1->setObjectName(QStringLiteral("wb1"));
    pnlPublic->layout()->addWidget(m_wb1);
    auto *menu = new chat::ChatMenu(this);
    connect(m_wb1, &chat::ChatWebView::nameClicked, this, [this](const QString &name) {
        if (lv1->selectUser(name))
            lv1->popupMenu(QCursor::pos());
    });
    connect(m_wb1, &chat::ChatWebView::chatMenuRequested, this, [this, menu](const QPoint &at) {
        const bool publicTab = PTab->currentIndex() == 0;
        menu->prepare(chat::chatMenuItems(publicTab, PTab->count(), SLAH.mid(4, 1) == QLatin1String("1")));
        menu->pauseText->setChecked(m_chat->isPaused());
        menu->popup(at);
    });
    connect(menu->pauseText, &QAction::triggered, this, [this] { m_chat->togglePause(); });
    connect(menu->copy, &QAction::triggered, m_wb1, &chat::ChatWebView::copySelection);
    connect(menu->clearText, &QAction::triggered, MenuItem1, &QAction::trigger);
}

void TfrmMain::silenceNavigationSound()
{
#ifdef Q_OS_WIN
    // Explorer's navigation click would sound at every chat document load.
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Explorer\\Navigating"),
                  QSettings::NativeFormat);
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
    const QString path = QFileDialog::getSaveFileName(this, MenuItem2->text(), QStringLiteral("chat.html"),
                                                      QStringLiteral("HTML (*.html *.htm)"));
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
    QAction *entries[] = {LG1, LG2, LG3, LG4};
    const int index = code.toInt() - 1;
    if (index < 0 || index > 3)
        return;
    entries[index]->setChecked(true);
    const bool arabic = index == 0;
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    m_chat->setRightToLeft(arabic);
    updateRoomName();
    updateCount();
    btnUserName->setText(room::userNameText(code, ownName()));
}

QString TfrmMain::menuLanguage() const
{
    if (LG1->isChecked())
        return QStringLiteral("1");
    if (LG2->isChecked())
        return QStringLiteral("2");
    if (LG3->isChecked())
        return QStringLiteral("3");
    if (LG4->isChecked())
        return QStringLiteral("4");
    return {};
}

void TfrmMain::applyDynamicRows(const QString &code)
{
    btnRoomName->setText(
        room::roomNameTableText(code, m_settings.slot(room::kArabicName), m_settings.slot(room::kEnglishName)));
    btnUserName->setText(room::userNameTableText(code, ownName()));
    btnCount->setText(room::roomCountTableText(code, lv1->users()->count()));
    btnTalking->setText(lang::talkingLineFor(btnTalking->text(), code));
    btnTalk->setText(lang::talkButtonFor(talkHint(), menuLanguage(), btnTalk->text()));
    btnVer->setText(lang::versionTextFor(btnVer->text(), code));
}

// ---- Local options -----------------------------------------------------------------

bool TfrmMain::noSoundAlerts() const
{
    return mnuNoSoundAlerts->isChecked();
}
bool TfrmMain::noSoundWhileTalking() const
{
    return MnuNoSoundWTalk->isChecked();
}
bool TfrmMain::noRoomNotices() const
{
    return ShowRoomNotices1->isChecked();
}
bool TfrmMain::imagesDisabled() const
{
    return DisableImg->isChecked();
}
bool TfrmMain::rejectsPrivateMessages() const
{
    return btnNPvt->isChecked();
}

void TfrmMain::setRejectPrivateMessages(bool on)
{
    btnNPvt->setChecked(on);
    MenuItem17->setChecked(on);
}

void TfrmMain::toggleRejectPrivate(bool on)
{
    setRejectPrivateMessages(on);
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
    return !PnlReconnect->isHidden();
}

void TfrmMain::showReconnectPanel()
{
    PnlReconnect->show();
    layoutOverlays();
}

void TfrmMain::hideReconnectPanel()
{
    PnlReconnect->hide();
}

QString TfrmMain::attemptLabel() const
{
    return lblAttemps->text();
}
void TfrmMain::setAttemptLabel(const QString &text)
{
    lblAttemps->setText(text);
}
void TfrmMain::clearUserList()
{
    lv1->users()->clear();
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
    btnMute->setEnabled(true);
    btnMute->setChecked(false);
    btnTalk->setEnabled(true);
    setTalkHint(QStringLiteral("0"));
    btnTalk->setText(QStringLiteral("تحدث"));
}

QString TfrmMain::talkHint() const
{
    return btnTalk->property(kHintProperty).toString();
}
void TfrmMain::setTalkHint(const QString &hint)
{
    btnTalk->setProperty(kHintProperty, hint);
}

bool TfrmMain::isSpeakerMuted() const
{
    return btnMute->isChecked();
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
    return lv1->users()->isIgnored(nickname);
}
QString TfrmMain::roomSetting(int line) const
{
    return m_settings.slot(line);
}

void TfrmMain::mentionAlert(const QString &text)
{
    m_alerts.showMentionToast(text);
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
    for (int tab = 0; tab < PTab->count(); ++tab) {
        if (PTab->tabData(tab).toInt() != 1)
            continue;
        const bool on = !m_highlighted.contains(tab);
        if (on)
            m_highlighted << tab;
        else
            m_highlighted.removeAll(tab);
        PTab->setTabTextColor(tab, on ? QColor(0xC0, 0x00, 0x00) : QColor());
    }
}

void TfrmMain::setTabTag(int tab, int tag)
{
    if (tab < 0 || tab >= PTab->count())
        return;
    PTab->setTabData(tab, tag);
    if (tag != 1 && m_highlighted.removeAll(tab) > 0)
        PTab->setTabTextColor(tab, QColor());
}

bool TfrmMain::isTabHighlighted(int tab) const
{
    return m_highlighted.contains(tab);
}

bool TfrmMain::isAntiFloodVisible() const
{
    return !pnlNoFlood->isHidden();
}
QString TfrmMain::antiFloodHint() const
{
    return pnlNoFlood->toolTip();
}
void TfrmMain::hideAntiFlood()
{
    pnlNoFlood->hide();
}

void TfrmMain::showAntiFlood(const QString &caption, const QString &hint)
{
    pnlNoFlood->setText(caption);
    pnlNoFlood->setToolTip(hint);
    pnlNoFlood->show();
    layoutOverlays();
}

void TfrmMain::beginListUpdates()
{
    lv1->setUpdatesEnabled(false);
}
void TfrmMain::processPictureQueue()
{
    lv1->tick();
}
void TfrmMain::endListUpdates()
{
    lv1->setUpdatesEnabled(true);
}

} // namespace tarnelo
