/*
 * Builds and runs the chat side panel: a tab bar of conversations over a stacked page holding the
 * public chat view, a send bar below, and two floating labels (the anti-flood or pause mark and
 * the paused-message counter) placed over the bottom of the chat. The constructor builds the
 * column and connects the pause button, tab changes and the controller's pause signals. The public
 * web view is made only on the first ensureChatView call and deleted in the destructor. Each tab's
 * data holds its tag; tag 1 marks a tab that blinkMarkedTabs flips between red and the default
 * colour on every call until setTabTag clears it. Marking a tab or showing the anti-flood label
 * emits tickWorkAdded so that the ticker calls back.
 */
#include "chatsidepanel.h"

#include "chatcontroller.h"
#include "chatmenu.h"
#include "chatsafety.h"
#include "chatwebview.h"
#include "roomtexts.h"
#include "roomwidgets.h"
#include "session/assets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo::room {

ChatSidePanel::ChatSidePanel(chat::ChatController &chat, QWidget *parent) : QWidget(parent), m_chat(chat)
{
    setObjectName(QStringLiteral("pnlChat"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PTab = named(new QTabBar(this), "PTab");
    PTab->setDrawBase(false);
    PTab->addTab(QIcon(assetPath(QStringLiteral("icons/avatars/55.png"))), QStringLiteral(" الجميع "));
    // Tab 0 is the public conversation with tag 0; the tab data is the tag that hasMarkedTabs and
    // blinkMarkedTabs read.
    PTab->setTabData(0, 0);
    column->addWidget(PTab);

    UserTab = named(new QStackedWidget(this), "UserTab");
    pnlPublic = named(new QWidget(UserTab), "pnlPublic");
    auto *publicLayout = new QVBoxLayout(pnlPublic);
    publicLayout->setContentsMargins(0, 0, 0, 0);
    UserTab->addWidget(pnlPublic);
    column->addWidget(UserTab, 1);

    // buildSendBar appends to layout(), which is `column`, so it must run after UserTab is added
    // for the bar to sit below the chat.
    buildSendBar();
    buildOverlays();
    chatMenu = new chat::ChatMenu(this);
    tabMenu = named(new QMenu(this), "TabMenu");
    MenuItem13 = tabMenu->addAction(QStringLiteral("Close active conversation"));
    MenuItem13->setObjectName(QStringLiteral("MenuItem13"));
    PTab->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PTab, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Only offered when the current tab is not the public tab 0.
        MenuItem13->setEnabled(PTab->currentIndex() > 0);
        tabMenu->popup(PTab->mapToGlobal(at));
    });

    connect(btnPause, &QToolButton::clicked, this, [this] {
        m_chat.togglePause();
        // The click has already toggled the checkable button; it is set again from the controller
        // so it shows the real state.
        btnPause->setChecked(m_chat.isPaused());
    });
    connect(PTab, &QTabBar::currentChanged, this, [this](int tab) {
        // Selecting a tab clears its unread tag and its red highlight.
        setTabTag(tab, 0);
        focusComposer();
    });
    connect(&m_chat, &chat::ChatController::pauseChanged, this, &ChatSidePanel::showPaused);
    connect(&m_chat, &chat::ChatController::pausedCountChanged, this, [this](int count) {
        pnlTPC->setText(QString::number(count));
        layoutOverlays(); // the counter grows with its digits
    });
}

ChatSidePanel::~ChatSidePanel()
{
    // The view shows a document that the controller owns, and the controller may go
    // first: the view is taken down here, with its panel.
    delete m_wb1;
    m_wb1 = nullptr;
}

void ChatSidePanel::buildSendBar()
{
    auto *sendBar = named(new QFrame(this), "pnlSend");
    auto *row = new QHBoxLayout(sendBar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    btnSml = toolButton(sendBar, "btnSml", 1, QStringLiteral("Emoticons"));
    txtMessage = named(new QLineEdit(sendBar), "txtMessage");
    txtMessage->setMaxLength(300);
    btnCam = toolButton(sendBar, "btnCam", 4, QStringLiteral("Webcam"));
    btnPause = toolButton(sendBar, "btnPause", 3, QStringLiteral("Pause"));
    btnPause->setCheckable(true);
    // Down while the chat is paused: the button must show it.
    btnPause->setStyleSheet(QStringLiteral("QToolButton:checked { background: #FFD27F; border: 1px solid #C08000;"
                                           " border-radius: 3px; }"));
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
    layout()->addWidget(sendBar);
}

void ChatSidePanel::buildOverlays()
{
    // The caption uses m_code as it stands now, the default until setLanguageCode is called.
    pnlNoFlood = named(new QLabel(roomText(RoomText::AntiFlood, m_code), this), "pnlNoFlood");
    pnlNoFlood->setAlignment(Qt::AlignCenter);
    pnlNoFlood->setStyleSheet(QStringLiteral("background: #FFF4C0; border: 1px solid #C0A000; padding: 4px;"));
    pnlNoFlood->hide();
    pnlTPC = named(new QLabel(QStringLiteral("0"), this), "pnlTPC");
    pnlTPC->setAlignment(Qt::AlignCenter);
    pnlTPC->setStyleSheet(QStringLiteral("background: #FFFFFF; border: 1px solid #808080; padding: 2px 6px;"));
    pnlTPC->hide();
}

void ChatSidePanel::showPaused(bool paused)
{
    btnPause->setChecked(paused);
    if (paused) {
        // The counter starts again from 0 on each pause.
        pnlTPC->setText(QStringLiteral("0"));
        pnlTPC->show();
        showAntiFlood(roomText(RoomText::TextPaused, m_code), chat::kPausedHint);
    } else {
        // The caption goes back to the anti-flood text before both labels are hidden, so the next
        // flagAntiFlood shows the right words.
        showAntiFlood(roomText(RoomText::AntiFlood, m_code), QString());
        pnlTPC->hide();
        pnlNoFlood->hide();
    }
}

chat::ChatWebView *ChatSidePanel::ensureChatView()
{
    if (m_wb1)
        return m_wb1;
    // Parented to pnlPublic, yet deleted explicitly by the destructor.
    m_wb1 = new chat::ChatWebView(m_chat.publicDocument(), m_chat.pictureOrigins(), pnlPublic);
    m_wb1->setObjectName(QStringLiteral("wb1"));
    pnlPublic->layout()->addWidget(m_wb1);
    emit chatViewCreated(m_wb1);
    return m_wb1;
}

void ChatSidePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void ChatSidePanel::layoutOverlays()
{
    pnlNoFlood->adjustSize();
    // At least 160 pixels wide, however short the caption.
    pnlNoFlood->resize(qMax(160, pnlNoFlood->width()), pnlNoFlood->height());
    // The middle of UserTab's bottom edge in panel coordinates. Example: UserTab at (0,30) sized
    // 300×400 gives (150,430); a 160×24 label then moves to (70,402).
    const QPoint chatBottom = UserTab->mapTo(this, QPoint(UserTab->width() / 2, UserTab->height()));
    pnlNoFlood->move(chatBottom.x() - pnlNoFlood->width() / 2, chatBottom.y() - pnlNoFlood->height() - 4);
    // Raised so the label stays above the chat view.
    pnlNoFlood->raise();
    pnlTPC->adjustSize();
    // The counter sits 4 pixels right of the anti-flood label's width, whether that label is shown
    // or not; in the example above, at x = 150 + 80 + 4 = 234.
    pnlTPC->move(chatBottom.x() + pnlNoFlood->width() / 2 + 4, chatBottom.y() - pnlTPC->height() - 4);
    pnlTPC->raise();
}

void ChatSidePanel::blinkMarkedTabs()
{
    for (int tab = 0; tab < PTab->count(); ++tab) {
        if (PTab->tabData(tab).toInt() != 1)
            continue;
        // Each call flips every tag-1 tab: highlighted ones go back to normal, the others turn
        // red.
        const bool on = !m_highlighted.contains(tab);
        if (on)
            m_highlighted << tab;
        else
            m_highlighted.removeAll(tab);
        // An invalid QColor gives the tab back its default text colour.
        PTab->setTabTextColor(tab, on ? QColor(0xC0, 0x00, 0x00) : QColor());
    }
}

void ChatSidePanel::setTabTag(int tab, int tag)
{
    // Indexes outside the tab bar are ignored.
    if (tab < 0 || tab >= PTab->count())
        return;
    PTab->setTabData(tab, tag);
    // Tag 1 gives the ticker work; any other tag removes the highlight and resets the colour only
    // if the tab was highlighted.
    if (tag == 1)
        emit tickWorkAdded();
    else if (m_highlighted.removeAll(tab) > 0)
        PTab->setTabTextColor(tab, QColor());
}

bool ChatSidePanel::hasMarkedTabs() const
{
    for (int tab = 0; tab < PTab->count(); ++tab)
        if (PTab->tabData(tab).toInt() == 1)
            return true;
    return false;
}

bool ChatSidePanel::isTabHighlighted(int tab) const
{
    return m_highlighted.contains(tab);
}

void ChatSidePanel::focusComposer()
{
    txtMessage->setFocus(Qt::OtherFocusReason);
}

void ChatSidePanel::captionCloseButtons()
{
    // The tab bar's own buttons carry the toolkit's English hint otherwise.
    const QString hint = roomText(RoomText::CloseConversation, m_code);
    for (int tab = 0; tab < PTab->count(); ++tab)
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *button = PTab->tabButton(tab, side))
                button->setToolTip(hint);
}

void ChatSidePanel::setLanguageCode(const QString &code)
{
    m_code = code;
    captionCloseButtons();
    // The caption follows the pause state, so a paused chat keeps its pause mark text.
    pnlNoFlood->setText(roomText(m_chat.isPaused() ? RoomText::TextPaused : RoomText::AntiFlood, code));
    layoutOverlays();
}

void ChatSidePanel::flagAntiFlood()
{
    // While paused the pause mark stays up instead.
    if (m_chat.isPaused())
        return;
    showAntiFlood(roomText(RoomText::AntiFlood, m_code), QString());
}

void ChatSidePanel::showAntiFlood(const QString &caption, const QString &hint)
{
    pnlNoFlood->setText(caption);
    pnlNoFlood->setToolTip(hint);
    pnlNoFlood->show();
    layoutOverlays();
    // Each showing gives the ticker work, so it can take the mark down again.
    emit tickWorkAdded();
}

bool ChatSidePanel::isAntiFloodVisible() const
{
    // isHidden, not isVisible: the answer follows the label's own hide/show, even while the panel
    // itself is not on screen.
    return !pnlNoFlood->isHidden();
}

QString ChatSidePanel::antiFloodHint() const
{
    return pnlNoFlood->toolTip();
}

void ChatSidePanel::hideAntiFlood()
{
    pnlNoFlood->hide();
}

} // namespace tarnelo::room
