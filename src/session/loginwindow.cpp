/*
 * The login window, built in code: the constructor creates every control, wires its signals, sets
 * the Tab order, then picks icon 0 and the Guest rank, which gives the window its first height and
 * layout. Positions come from relayout(), which places each control by design coordinates scaled
 * by m_scale and mirrored by hand for right-to-left; selectRank and toggleIconGrid set the fixed
 * height first, because relayout derives the bottom row from height(). The login button checks the
 * name, enters the waiting state and emits loginRequested. Refusals go through errorDisplay, whose
 * shake timer leaves the waiting state when it finishes.
 */
#include "loginwindow.h"

#include <algorithm>

#include "assets.h"
#include "deployment.h"
#include "processend.h"
#include "screenplace.h"
#include "textscale.h"
#include "usersettings.h"
#include "windowdrag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <QtMath>

namespace tarnelo {

namespace {

// The object name lets the window's style sheet (#lblTitle, #lblError and so on) and findChild
// lookups reach the box; the parent owns it.
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &hint, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// markFocus paints the strip beside a box in kFocused while that box has the focus, kUnfocused
// otherwise.
const QColor kFocused(0x37, 0x9B, 0xFF);
const QColor kUnfocused(0xE2, 0xE2, 0xE2);

} // namespace

// An installed picture wins, scaled into 28 × 28 keeping its aspect; a missing or unreadable file
// falls through to the drawn face.
QPixmap userIcon(int index)
{
    const QString file = assetPath(QStringLiteral("icons/login/%1.png").arg(index));
    if (QFile::exists(file)) {
        QPixmap picture(file);
        if (!picture.isNull())
            return picture.scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A face in one of 45 colours, so that each index looks different.
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: index 5 gives hue 235, saturation 150 + 2·40 = 230 and value 230 − 1·25 = 205, and
    // mood 5 % 3 = 2 draws a round mouth.
    const QColor colour = QColor::fromHsv((index * 47) % 360, 150 + (index % 3) * 40, 230 - (index % 4) * 25);
    p.setPen(QPen(colour.darker(140), 1.2));
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 24, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 11), 2.6, 2.6);
    p.drawEllipse(QPointF(18, 11), 2.6, 2.6);
    p.setBrush(colour.darker(200));
    p.drawEllipse(QPointF(10, 11), 1.2, 1.2);
    p.drawEllipse(QPointF(18, 11), 1.2, 1.2);
    p.setPen(QPen(colour.darker(220), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const int mood = index % 3;
    // drawArc takes sixteenths of a degree: a 140° smile starting at 200°.
    if (mood == 0)
        p.drawArc(QRectF(8, 12, 12, 9), 200 * 16, 140 * 16);
    else if (mood == 1)
        p.drawLine(QPointF(10, 19), QPointF(18, 19));
    else
        p.drawEllipse(QPointF(14, 19), 2.2, 2.2);
    return pixmap;
}

TfrmLogin::TfrmLogin(const Deployment &deployment, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("Tarnelo - Login"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // m_scale has to be set before the first px() call just below.
    m_scale = textScale();
    setFixedWidth(px(login::kWindowWidth));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TfrmLogin { background: #F4F4F4; }"
                                 "#lblTitle { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4E8FD8,"
                                 " stop:1 #2F6DB5); color: white; font-weight: bold; padding: 0 8px; }"
                                 "#imgClose { color: white; border: none; background: transparent; font-weight: bold; }"
                                 "#PnlError { background: white; border: 1px solid #C8C8C8; }"
                                 "#lblError { color: #C00000; font-weight: bold; }"));

    IpAddr = deployment.chatHost;
    nameReg = kSettingsWord;
    URLSite = deployment.site;
    URL = deployment.webBase;
    m_accountsPath = accountsFilePath();

    // The hidden room and port boxes start at "0"; currentRoom(), port() and loginFields() read
    // them as text.
    EDRoom = makeEdit(this, "EDRoom", QString(), 32767);
    EDRoom->setText(QStringLiteral("0"));
    EDRoom->hide();
    EDPort = makeEdit(this, "EDPort", QString(), 32767);
    EDPort->setText(QStringLiteral("0"));
    EDPort->hide();

    // Title strip: drags the window; the close picture closes it.
    lblTitle = makeLabel(this, "lblTitle", QStringLiteral("Tarnelo - Login"));
    // The title strip moves the window, through the platform's own move.
    (new WindowDrag(this))->attach(lblTitle);
    auto *imgClose = makeButton(this, "imgClose", QStringLiteral("✕"));
    imgClose->setCursor(Qt::PointingHandCursor);
    // Reachable with Tab (the window has no frame of its own, so no other close box);
    // a click leaves the focus where it was.
    imgClose->setFocusPolicy(Qt::TabFocus);
    connect(imgClose, &QPushButton::clicked, this, &QWidget::close);

    lblname = makeLabel(this, "lblname", QStringLiteral("Username :"));
    lblpass = makeLabel(this, "lblpass", QStringLiteral("Room password :"));
    lblpass2 = makeLabel(this, "lblpass2", QStringLiteral("Name password :"));

    edtName = makeEdit(this, "edtName", QStringLiteral("Username"), 30);
    // edtPass and edtRoomPass are one widget under two names, as are edtPass2 and edtNamePass.
    edtPass = edtRoomPass = makeEdit(this, "edtPass", QStringLiteral("Room Password"), 20);
    edtRoomPass->setEchoMode(QLineEdit::Password);
    edtPass2 = edtNamePass = makeEdit(this, "edtPass2", QStringLiteral("Name password"), 20);
    edtNamePass->setEchoMode(QLineEdit::Password);
    // The event filter feeds markFocus. Return logs in only while the login button is enabled, so
    // a second Return during a running login does nothing.
    for (QLineEdit *box : {edtName, edtPass, edtPass2}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (btnLogin->isEnabled())
                btnLoginClick();
        });
    }
    // Each label names its box for readers.
    lblname->setBuddy(edtName);
    lblpass->setBuddy(edtPass);
    lblpass2->setBuddy(edtPass2);
    shpName = new QWidget(this);
    shpName->setObjectName(QStringLiteral("shpName"));
    shpPass = new QWidget(this);
    shpPass->setObjectName(QStringLiteral("shpPass"));
    shpPass2 = new QWidget(this);
    shpPass2->setObjectName(QStringLiteral("shpPass2"));
    for (QWidget *strip : {shpName, shpPass, shpPass2})
        strip->setAutoFillBackground(true);

    const char *rankNames[] = {"chkGuest", "chkMember", "chkRegistered"};
    QLabel **rankLabels[] = {&Label1, &Label2, &Label8};
    const char *rankLabelNames[] = {"Label1", "Label2", "Label8"};
    const char *rankTexts[] = {"Guest", "Member", "Registered"};
    for (int i = 0; i < 3; ++i) {
        // One choice of three: radio buttons take the focus, move with the arrow keys and
        // answer a reader's "press" as well as the mouse. Each is named by its label.
        rankPictures[i] = new QRadioButton(this);
        rankPictures[i]->setObjectName(QLatin1String(rankNames[i]));
        // toggled fires for both the button turned on and the one turned off; only "on" with a
        // different rank calls selectRank, which itself checks the button, so the call does not
        // repeat.
        connect(rankPictures[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && m_rank != Rank(i))
                selectRank(Rank(i));
        });
        *rankLabels[i] = makeLabel(this, rankLabelNames[i], QLatin1String(rankTexts[i]));
        (*rankLabels[i])->setBuddy(rankPictures[i]);
        (*rankLabels[i])->installEventFilter(this);
        (*rankLabels[i])->setCursor(Qt::PointingHandCursor);
    }

    imgIcon = makeLabel(this, "imgIcon", QString());
    imgIcon->setFixedSize(28, 28);
    imgIcon->setCursor(Qt::PointingHandCursor);
    imgIcon->installEventFilter(this);
    btnPrevIcon = makeButton(this, "btnPrevIcon", QStringLiteral("‹"));
    btnNextIcon = makeButton(this, "btnNextIcon", QStringLiteral("›"));
    // Stepping starts from m_icon; selectIcon turns any out-of-range result into 0.
    connect(btnPrevIcon, &QPushButton::clicked, this, [this] { selectIcon(login::previousIcon(m_icon)); });
    connect(btnNextIcon, &QPushButton::clicked, this, [this] { selectIcon(login::nextIcon(m_icon)); });

    shpGrid = new QFrame(this);
    shpGrid->setObjectName(QStringLiteral("shpGrid"));
    shpGrid->setFrameShape(QFrame::HLine);
    shpGrid->setStyleSheet(QStringLiteral("color: #C8C8C8;"));
    shpGrid->hide();
    pnlIcons = new QScrollArea(this);
    pnlIcons->setObjectName(QStringLiteral("pnlIcons"));
    pnlIcons->setFrameShape(QFrame::NoFrame);
    pnlIcons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setSpacing(0);
    cells->setContentsMargins(0, 0, 0, 0);
    // Cells run in rows of 11: index i goes to row i / 11, column i % 11, so 23 lands at row 2,
    // column 1 and 44 alone opens row 4.
    for (int i = 0; i < login::kIconCount; ++i) {
        auto *cell = new QPushButton(grid);
        cell->setObjectName(QStringLiteral("icon%1").arg(i));
        cell->setIcon(userIcon(i));
        cell->setIconSize(QSize(28, 28));
        cell->setFixedSize(30, 30);
        cell->setFlat(true);
        connect(cell, &QPushButton::clicked, this, [this, i] {
            selectIcon(i);
            m_gridShown = false;
            // Besides hiding the grid, this puts back the chosen rank's window height and layout.
            selectRank(m_rank); // hides the grid and restores the rank's height
        });
        cells->addWidget(cell, i / 11, i % 11);
        iconCells.append(cell);
    }
    pnlIcons->setWidget(grid);
    pnlIcons->hide();

    btnAccounts = makeButton(this, "btnAccounts", QStringLiteral("☰"));
    btnAccounts->setToolTip(QStringLiteral("Accounts"));
    btnSaveAccount = makeButton(this, "btnSaveAccount", QStringLiteral("+"));
    btnSaveAccount->setToolTip(QStringLiteral("Save account"));
    btnDeleteAccount = makeButton(this, "btnDeleteAccount", QStringLiteral("−"));
    btnDeleteAccount->setToolTip(QStringLiteral("Delete account"));
    connect(btnAccounts, &QPushButton::clicked, this, &TfrmLogin::toggleAccountList);
    connect(btnSaveAccount, &QPushButton::clicked, this, &TfrmLogin::saveAccount);
    connect(btnDeleteAccount, &QPushButton::clicked, this, &TfrmLogin::deleteAccount);
    UA = new QTreeWidget(this);
    UA->setObjectName(QStringLiteral("UA"));
    UA->setHeaderLabels({QStringLiteral("UserName"), QStringLiteral("Password"), QStringLiteral("Nickpass"),
                         QStringLiteral("type"), QStringLiteral("ico")});
    // Only column 0, the name, shows; the other columns carry the account's data for the list.
    for (int column = 1; column < 5; ++column)
        UA->setColumnHidden(column, true); // passwords never show
    UA->setRootIsDecorated(false);
    UA->header()->hide();
    UA->hide();
    // The clicked item's row is the account's position handed to chooseAccount.
    connect(UA, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { chooseAccount(UA->indexOfTopLevelItem(item)); });

    btnLogin = makeButton(this, "btnLogin", QStringLiteral("Login"));
    btnLogin->setDefault(true);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    // btnExit and btnCancel are the same button.
    btnExit = btnCancel = makeButton(this, "btnExit", QStringLiteral("Cancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    btnBuyNick = makeButton(this, "btnBuyNick", QStringLiteral("Buy Nickname"));
    // A site value without a trailing slash gets one before the page name is added. The test hook,
    // when set, replaces the system browser.
    connect(btnBuyNick, &QPushButton::clicked, this, [this] {
        QString site = URLSite;
        if (!site.endsWith(QLatin1Char('/')))
            site += QLatin1Char('/');
        if (m_openUrl)
            m_openUrl(site + QStringLiteral("nicknames.html"));
        else
            QDesktopServices::openUrl(QUrl(site + QStringLiteral("nicknames.html")));
    });
    lblStat = lblStatus = makeLabel(this, "lblStat", QStringLiteral("Ready."));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // Range 0–1 at 0 shows an idle, empty bar; setWaiting switches it to 0–0 for the busy marquee.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    // Error panel over the lower part of the window.
    PnlError = new QWidget(this);
    PnlError->setObjectName(QStringLiteral("PnlError"));
    PnlError->setAttribute(Qt::WA_StyledBackground);
    lblError = makeLabel(PnlError, "lblError", QString());
    lblError2 = makeLabel(PnlError, "lblError2", QString());
    // Lock reasons come from the service: shown as they are, never as markup.
    lblError->setTextFormat(Qt::PlainText);
    lblError2->setTextFormat(Qt::PlainText);
    lblError2->setWordWrap(true);
    // btnOk, btnEnd and btnExit2 share the panel's bottom-right spot; which of them shows depends
    // on the path that raised the panel (TmrTrue keeps btnOk, ErrorLogin shows btnEnd, NewVirs
    // shows btnVir beside btnExit2).
    btnOk = makeButton(PnlError, "btnOk", QStringLiteral("Ok"));
    btnVir = makeButton(PnlError, "btnVir", QStringLiteral("Ok"));
    btnEnd = makeButton(PnlError, "btnEnd", QStringLiteral("Ok"));
    btnExit2 = makeButton(PnlError, "btnExit2", QStringLiteral("Cancel"));
    btnVir->hide();
    btnEnd->hide();
    btnExit2->hide();
    // Ok only hides the panel; the waiting state ends with the shake.
    connect(btnOk, &QPushButton::clicked, PnlError, &QWidget::hide);
    connect(btnEnd, &QPushButton::clicked, this, &TfrmLogin::endNow);
    // fromUserInput also accepts an address without a scheme. The process ends right after the
    // address is handed on.
    connect(btnVir, &QPushButton::clicked, this, [this] {
        if (m_openUrl)
            m_openUrl(NewVirson);
        else
            QDesktopServices::openUrl(QUrl::fromUserInput(NewVirson));
        endNow();
    });
    connect(btnExit2, &QPushButton::clicked, this, &QWidget::close);
    PnlError->hide();

    tmrShake.setObjectName(QStringLiteral("tmrShake"));
    // 50 ms per step; shakeTick takes 20 steps, about one second.
    tmrShake.setInterval(50);
    connect(&tmrShake, &QTimer::timeout, this, &TfrmLogin::shakeTick);

    // First-run language choice; only Arabic and English are offered for now.
    PLNG = new QWidget(this);
    PLNG->setObjectName(QStringLiteral("PLNG"));
    PLNG->setAutoFillBackground(true);
    auto *languages = new QGridLayout(PLNG);
    const char *names[] = {"العربية", "English", "Français", "Deutsch", "Español", "Türk"};
    // Of the six buttons only the first two are enabled and connected; i + 1 gives the codes "1"
    // (Arabic) and "2" (English).
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(names[i]), PLNG);
        button->setObjectName(QStringLiteral("btnLang%1").arg(i + 1));
        button->setEnabled(i < 2);
        languages->addWidget(button, i / 3, i % 3);
        if (i < 2)
            connect(button, &QPushButton::clicked, this, [this, i] { chooseLanguage(QString::number(i + 1)); });
    }
    PLNG->hide();

    // The program's own pictures where they are installed; plain widgets otherwise.
    const QString checkOff = assetPath(QStringLiteral("icons/rankcheck/0.png"));
    const QString checkOn = assetPath(QStringLiteral("icons/rankcheck/1.png"));
    // Both pictures must exist, else the style's own indicator stays, so checked and unchecked
    // never mix styles.
    if (QFile::exists(checkOff) && QFile::exists(checkOn)) {
        for (QRadioButton *box : rankPictures)
            box->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 18px; height: 18px; image: url(%1); }"
                                              "QRadioButton::indicator:checked { image: url(%2); }")
                                   .arg(checkOff, checkOn));
    }
    const std::pair<QPushButton *, const char *> pictures[] = {
        {imgClose, "login/close.png"}, {btnPrevIcon, "login/prev.png"}, {btnNextIcon, "login/next.png"}};
    // With a picture found, the text glyph is cleared so that only the icon shows.
    for (const auto &[button, file] : pictures) {
        const QString path = assetPath(QLatin1String(file));
        if (QFile::exists(path)) {
            button->setIcon(QIcon(path));
            button->setText(QString());
        }
    }

    // The order the window reads in: name, rank, icon and accounts, the passwords, then
    // the buttons. Qt walks the chain the same way in either direction of the layout,
    // and the layout mirrors itself in Arabic, so the order still follows the screen.
    QWidget *order[] = {edtName,     rankPictures[0], rankPictures[1], rankPictures[2],  btnPrevIcon,
                        btnNextIcon, btnAccounts,     btnSaveAccount,  btnDeleteAccount, UA,
                        edtPass2,    edtPass,         btnBuyNick,      btnLogin,         btnCancel};
    // Each pair links one control to the next, giving a single chain from edtName to btnCancel.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The icon first, so imgIcon has a picture; selectRank then sets the height and runs the first
    // layout; centring comes last, once the size is known.
    selectIcon(0);
    selectRank(Rank::Guest);
    markFocus();
    centreOnScreen(this);
}

TfrmLogin::~TfrmLogin() = default;

// Design pixels to screen pixels at the current font scale.
int TfrmLogin::px(int designPixels) const
{
    return scaledPixels(designPixels, m_scale);
}

void TfrmLogin::place(QWidget *widget, int x, int y, int w, int h)
{
    const QRect r = scaledRect(x, y, w, h, m_scale);
    // Mirroring uses the rect's inclusive right edge: at scale 1 a label at x 8, width 98 (right
    // 105) lands at 358 − 105 − 1 = 252, spanning 252–349, so 8 pixels stay on the right as on the
    // left.
    widget->setGeometry(m_rtl ? width() - r.right() - 1 : r.left(), r.top(), r.width(), r.height());
}

void TfrmLogin::fitToFont()
{
    const qreal scale = textScale();
    if (qFuzzyCompare(scale, m_scale))
        return;
    // The design height is recovered with the old scale before it changes: 368 at scale 1.0 stays
    // 368 design pixels and becomes 460 at scale 1.25.
    const int designHeight = qRound(height() / m_scale);
    m_scale = scale;
    setFixedWidth(px(login::kWindowWidth));
    setFixedHeight(px(designHeight));
    relayout();
}

bool TfrmLogin::event(QEvent *event)
{
    // Sent to every widget when the desktop's font changes; it reaches no change handler.
    if (event->type() == QEvent::ApplicationFontChange)
        fitToFont();
    return QWidget::event(event);
}

void TfrmLogin::relayout()
{
    const login::RankLayout &l = login::layoutFor(m_rank);
    // Coordinates below are the design's; place() grows them with the font.
    const int h = qRound(height() / m_scale);
    const int designWidth = login::kWindowWidth;
    place(lblTitle, 0, 0, designWidth, 28);
    // The close button is a local of the constructor, so it is found again by its object name.
    place(findChild<QPushButton *>(QStringLiteral("imgClose")), designWidth - 28, 3, 24, 22);

    place(lblname, 8, 40, 98, 24);
    place(shpName, 106, 40, 3, 24);
    place(edtName, 110, 40, 240, 24);

    for (int i = 0; i < 3; ++i) {
        static const int xs[] = {110, 190, 270};
        place(rankPictures[i], xs[i], 74, 18, 20);
        QLabel *label = i == 0 ? Label1 : i == 1 ? Label2 : Label8;
        place(label, xs[i] + 18, 72, 62, 24);
    }

    place(imgIcon, 110, 104, 28, 28);
    place(btnPrevIcon, 142, 106, 24, 24);
    place(btnNextIcon, 168, 106, 24, 24);
    place(btnAccounts, 274, 106, 24, 24);
    place(btnSaveAccount, 300, 106, 24, 24);
    place(btnDeleteAccount, 326, 106, 24, 24);
    place(UA, 110, 132, 240, 110);

    // Hidden boxes are still placed, so showing them later needs no extra layout step.
    lblpass->setVisible(l.roomPassword);
    edtPass->setVisible(l.roomPassword);
    shpPass->setVisible(l.roomPassword);
    lblpass2->setVisible(l.namePassword);
    edtPass2->setVisible(l.namePassword);
    shpPass2->setVisible(l.namePassword);
    place(lblpass, 8, l.roomPasswordTop, 98, 24);
    place(shpPass, 106, l.roomPasswordTop, 3, 24);
    place(edtPass, 110, l.roomPasswordTop, 240, 24);
    place(lblpass2, 8, l.namePasswordTop, 98, 24);
    place(shpPass2, 106, l.namePasswordTop, 3, 24);
    place(edtPass2, 110, l.namePasswordTop, 240, 24);

    // The icon grid sits where the buttons were; the buttons follow the bottom edge.
    place(shpGrid, 7, l.gridTop - 3, designWidth - 14, 1);
    place(pnlIcons, 7, l.gridTop, designWidth - 14, l.gridHeight);
    place(btnBuyNick, 8, h - 45, 96, 26);
    btnBuyNick->setVisible(l.buyNickname);
    place(btnLogin, 160, h - 45, 92, 26);
    place(btnCancel, 258, h - 45, 92, 26);
    place(lblStat, 8, h - 18, 180, 16);
    place(ProgressBar1, 200, h - 15, 150, 10);

    // The panel's height counts 70 design pixels for the title and buttons, the rest for the
    // reason.
    const int panelWidth = designWidth - 14;
    // A long reason (a page that failed names its address) takes more of the window:
    // the panel grows upwards until every line can be read.
    int panelHeight = l.errorPanelHeight;
    // Example: a rank panel of 120 leaves 50 for the reason; if the text needs 80, the panel
    // becomes 150, capped at h − 14 so its top never rises above 7.
    const int needed = qCeil(lblError2->heightForWidth(px(panelWidth - 20)) / m_scale);
    if (needed > panelHeight - 70)
        panelHeight = std::min(h - 14, needed + 70);
    const int panelTop = h - panelHeight - 7;
    place(PnlError, 7, panelTop, panelWidth, panelHeight);
    // Each corner is scaled on its own, so neighbouring controls keep shared edges after rounding.
    // Mirroring here is within the panel's width, using the exclusive right edge.
    auto inPanel = [&](QWidget *w, int x, int y, int width, int height) {
        const int left = px(x), top = px(y), right = px(x + width), bottom = px(y + height);
        w->setGeometry(m_rtl ? PnlError->width() - right : left, top, right - left, bottom - top);
    };
    inPanel(lblError, 10, 8, panelWidth - 20, 20);
    inPanel(lblError2, 10, 32, panelWidth - 20, panelHeight - 70);
    const int buttonsTop = panelHeight - 34;
    inPanel(btnOk, panelWidth - 96, buttonsTop, 86, 26);
    inPanel(btnVir, panelWidth - 188, buttonsTop, 86, 26);
    inPanel(btnEnd, panelWidth - 96, buttonsTop, 86, 26);
    inPanel(btnExit2, panelWidth - 96, buttonsTop, 86, 26);
    if (btnVir->isVisibleTo(PnlError) && btnExit2->isVisibleTo(PnlError))
        inPanel(btnVir, panelWidth - 188, buttonsTop, 86, 26);
    // The language panel is re-placed only while shown, following a scale or direction change;
    // showLanguagePanel places it before its first showing.
    if (PLNG->isVisibleTo(this))
        place(PLNG, 0, 90, designWidth, 80);

    // Absolute alignment: the positions above are already mirrored by hand.
    const Qt::Alignment side = (m_rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    for (QLabel *label : {lblTitle, lblname, lblpass, lblpass2, Label1, Label2, Label8, lblStat, lblError})
        label->setAlignment(side | Qt::AlignVCenter);
    lblError2->setAlignment(side | Qt::AlignTop);
}

// Every call also closes the icon grid, so grid cells, toggleIconGrid and errorDisplay use it to
// restore the rank's layout.
void TfrmLogin::selectRank(Rank rank)
{
    m_rank = rank;
    rankPictures[int(rank)]->setChecked(true); // the group unchecks the others
    // Tab enters the choice at the chosen rank, as in any group of radio buttons; the
    // arrows move within it.
    for (int i = 0; i < 3; ++i)
        rankPictures[i]->setFocusPolicy(int(rank) == i ? Qt::StrongFocus : Qt::ClickFocus);
    m_gridShown = false;
    shpGrid->hide();
    pnlIcons->hide();
    // The height is set before relayout, which reads height() for the bottom row.
    setFixedHeight(px(login::layoutFor(rank).windowHeight));
    relayout();
}

void TfrmLogin::selectIcon(int index)
{
    // Anything outside 0–44, such as −1 or 45, falls back to icon 0.
    m_icon = (index >= 0 && index < login::kIconCount) ? index : 0;
    imgIcon->setPixmap(userIcon(m_icon));
}

bool TfrmLogin::isIconGridShown() const
{
    return m_gridShown;
}

// A second toggle goes back through selectRank; opening sets the grid height, lays out, then
// raises the grid over the controls it covers.
void TfrmLogin::toggleIconGrid()
{
    if (m_gridShown) {
        selectRank(m_rank);
        return;
    }
    m_gridShown = true;
    setFixedHeight(px(login::kGridWindowHeight));
    relayout();
    shpGrid->show();
    pnlIcons->show();
    pnlIcons->raise();
}

void TfrmLogin::showLanguagePanel()
{
    // Placed here directly: relayout places the panel only while it is already visible.
    place(PLNG, 0, 90, login::kWindowWidth, 80);
    PLNG->raise();
    PLNG->show();
}

void TfrmLogin::chooseLanguage(const QString &code)
{
    // Only Lang changes; the layout direction is left to setLanguageCode.
    Lang = code;
    PLNG->hide();
    emit languageChosen(code);
}

void TfrmLogin::setLanguageCode(const QString &code)
{
    Lang = code;
    // Only code "1" lays out right to left; relayout runs only when the direction actually
    // changes.
    const bool rtl = code == QLatin1String("1");
    if (rtl != m_rtl) {
        m_rtl = rtl;
        setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        relayout();
    }
}

bool TfrmLogin::isWaiting() const
{
    // No separate flag: waiting means the login button is disabled.
    return !btnLogin->isEnabled();
}

void TfrmLogin::setWaiting(bool waiting)
{
    ProgressBar1->setRange(0, waiting ? 0 : 1); // an empty range runs the marquee
    // Read-only rather than disabled, so the boxes keep their look and text while a login runs.
    for (QLineEdit *box : {edtName, edtPass, edtPass2})
        box->setReadOnly(waiting);
    btnLogin->setEnabled(!waiting);
}

void TfrmLogin::btnLoginClick()
{
    // The check runs on the unfiltered text; a refusal shows its texts and shakes the window, and
    // the shake's end leaves the waiting state.
    if (const auto refusal = login::checkName(edtName->text(), Lang)) {
        setErrorTexts(refusal->title, refusal->detail);
        TmrTrue();
        return;
    }
    setWaiting(true);
    // The filtered name replaces the box text before the signal, so ownName() and loginFields()
    // give the filtered form to whoever answers loginRequested.
    edtName->setText(login::filterName(edtName->text()));
    emit loginRequested();
}

QString TfrmLogin::currentRoom() const
{
    return EDRoom->text();
}
QString TfrmLogin::ownName() const
{
    return edtName->text();
}
void TfrmLogin::setOwnName(const QString &name)
{
    edtName->setText(name);
}
QString TfrmLogin::port() const
{
    return EDPort->text();
}

LoginFields TfrmLogin::loginFields() const
{
    LoginFields fields;
    fields.name = edtName->text();
    // Guest sends neither password, Member only the room password, Registered both.
    fields.roomPassword = m_rank == Rank::Guest ? QString() : edtPass->text();
    fields.namePassword = m_rank == Rank::Registered ? edtPass2->text() : QString();
    fields.room = EDRoom->text();
    fields.icon = m_icon;
    return fields;
}

void TfrmLogin::setErrorTexts(const QString &title, const QString &detail)
{
    lblError->setText(title);
    lblError2->setText(detail);
}

void TfrmLogin::errorDisplay()
{
    // The shake restarts from step 0 and returns to FL, the left position at this moment; start()
    // also restarts a running timer.
    IntTmr = 0;
    FL = x();
    PnlError->show();
    PnlError->raise();
    selectRank(m_rank); // resets the layout, hides the grid, places the panel
    // The sound plays only through the hook; without one there is no sound.
    if (m_play)
        m_play(QStringLiteral("error.wav"));
    tmrShake.start();
}

void TfrmLogin::TmrTrue()
{
    errorDisplay();
}

void TfrmLogin::ErrorLogin()
{
    // Only the end button is left, so the panel can end the program; the texts are whatever was
    // last set.
    btnOk->hide();
    btnVir->hide();
    btnExit2->hide();
    btnEnd->show();
    errorDisplay();
}

void TfrmLogin::NewVirs(const QString &address)
{
    // The address is kept for btnVir; the texts come from login::newVersion in the current
    // language.
    NewVirson = address;
    const login::Message text = login::newVersion(Lang);
    setErrorTexts(text.title, text.detail);
    btnOk->hide();
    btnVir->show();
    btnExit2->show();
    errorDisplay();
}

void TfrmLogin::showLogin()
{
    show();
    raise();
    activateWindow();
}

void TfrmLogin::shakeTick()
{
    // While hidden, a tick neither moves nor counts, so the shake carries on once the window shows
    // again.
    if (!isVisible())
        return;
    if (IntTmr < 20) {
        ++IntTmr;
        const int left = x();
        // The first step goes from FL to FL + 4, then the window swings between +4 and −4; if
        // something else moved the window to another x, that tick moves nothing but still counts.
        if (left == FL)
            move(FL + 4, y());
        else if (left == FL + 4)
            move(FL - 4, y());
        else if (left == FL - 4)
            move(FL + 4, y());
        return;
    }
    // After 20 steps the window goes back to FL and the login button is enabled again.
    tmrShake.stop();
    move(FL, y());
    setWaiting(false);
}

void TfrmLogin::markFocus()
{
    const std::pair<QLineEdit *, QWidget *> pairs[] = {{edtName, shpName}, {edtPass, shpPass}, {edtPass2, shpPass2}};
    for (const auto &[box, strip] : pairs) {
        // Each strip's Window colour shows through its auto-filled background.
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, box->hasFocus() ? kFocused : kUnfocused);
        strip->setPalette(palette);
    }
}

void TfrmLogin::message(const QString &text)
{
    // The hook replaces the modal box; otherwise the box's OK button is worded in Arabic for code
    // "1" and the box follows the window's direction.
    if (m_message) {
        m_message(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarnelo"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.button(QMessageBox::Ok)->setText(Lang == QLatin1String("1") ? QStringLiteral("موافق") : QStringLiteral("OK"));
    box.setLayoutDirection(layoutDirection());
    box.exec();
}

void TfrmLogin::endNow()
{
    // The end hook replaces the real process end.
    if (m_end)
        m_end();
    else
        endProcessNow();
}

void TfrmLogin::closeEvent(QCloseEvent *event)
{
    // closing goes out before the close is accepted, so listeners act while the window still
    // exists.
    emit closing();
    event->accept();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Accounts are read again at every showing, so the list follows the file each time the window
    // appears.
    reloadAccounts();
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Deferred to the next pass of the event loop, so markFocus reads hasFocus() after the
        // focus change has finished.
        if (watched == edtName || watched == edtPass || watched == edtPass2)
            QTimer::singleShot(0, this, &TfrmLogin::markFocus);
    } else if (event->type() == QEvent::MouseButtonPress) {
        if (watched == imgIcon) {
            // Returning true consumes the press, so the label does nothing more with it.
            toggleIconGrid();
            return true;
        }
        if (watched == Label1 || watched == Label2 || watched == Label8) {
            selectRank(watched == Label1 ? Rank::Guest : watched == Label2 ? Rank::Member : Rank::Registered);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnelo
