/*
 * Builds the alert dialog, the two toasts and the alert surface that makes them. FormClone
 * prepares the shared AlertTemplate, creates a fresh self-deleting TfrmAlert for each call, lays
 * it out with takeFrom and hands it the end action and the colour source. It then shows the alert,
 * or runs it modally between the modal hooks. Open alerts are tracked through QPointer, so colour
 * sources can be swapped or withdrawn after some alerts have deleted themselves. Each toast is one
 * window that is reused while it is up and is recreated once it has closed and deleted itself.
 */
#include "alertwindows.h"

#include "session/accessibility.h"
#include "session/assets.h"
#include "session/processend.h"
#include "session/screenplace.h"
#include "session/textscale.h"
#include "session/windowdrag.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace tarnelo {

namespace {

// The five alert pictures, drawn here so that they scale cleanly.
QPixmap alertIcon(int which)
{
    // A picture file from the assets wins; the drawn picture is used only when the file is missing
    // or fails to load.
    const QString file = assetPath(QStringLiteral("icons/alert/%1.png").arg(which));
    if (QFile::exists(file)) {
        QPixmap picture(file);
        if (!picture.isNull())
            return picture;
    }
    // A 40 by 40 transparent canvas; the 48 by 48 icon labels centre it.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Any number outside 1 … 5 falls to the default and returns the empty transparent canvas.
    switch (which) {
    case 1: { // message bubble
        p.setBrush(QColor(0x37, 0x9B, 0xFF));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(3, 5, 34, 24), 7, 7);
        QPainterPath tail;
        tail.moveTo(10, 28);
        tail.lineTo(8, 37);
        tail.lineTo(18, 28);
        p.drawPath(tail);
        p.setBrush(Qt::white);
        // Three dots at x 12, 20 and 28 across the bubble's middle.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(12 + i * 8, 17), 2.5, 2.5);
        break;
    }
    case 2: // user
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x55, 0x6B, 0x8D));
        p.drawEllipse(QPointF(20, 13), 8, 8);
        p.drawRoundedRect(QRectF(6, 23, 28, 15), 8, 8);
        break;
    case 3: // red cross
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD9, 0x23, 0x23));
        p.drawEllipse(QRectF(2, 2, 36, 36));
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13, 13), QPointF(27, 27));
        p.drawLine(QPointF(27, 13), QPointF(13, 27));
        break;
    case 4: { // warning triangle
        QPainterPath triangle;
        triangle.moveTo(20, 3);
        triangle.lineTo(38, 36);
        triangle.lineTo(2, 36);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0x8A, 0x6D, 0x00), 1.5));
        p.setBrush(QColor(0xFF, 0xC8, 0x1E));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 14), QPointF(20, 25));
        p.drawPoint(QPointF(20, 31));
        break;
    }
    case 5: // green check
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0xA4, 0x4F));
        p.drawEllipse(QRectF(2, 2, 36, 36));
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(11, 21), QPointF(17, 27), QPointF(29, 14)});
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace

// Only passes the window on to centreOnScreen.
void centreOnDesktop(QWidget *window)
{
    centreOnScreen(window);
}

TfrmAlert::TfrmAlert(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAlert"));
    // Readers announce an alert with its title and message when it comes up.
    setAccessibleRole(this, QAccessible::AlertMessage);
    // Without a system frame the alert brings its own title strip, its own close mark (imgClose)
    // and its own dragging.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The design grows with a larger desktop font: the title is one line and must fit.
    const qreal scale = textScale();
    setFixedSize(scaledPixels(377, scale), scaledPixels(182, scale));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TfrmAlert { background: white; }"));

    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFixedHeight(scaledPixels(26, scale));
    pnlTitle->setAutoFillBackground(true);
    lblCaption = new QLabel(pnlTitle);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setTextFormat(Qt::PlainText); // texts with names from the network
    imgClose = new QPushButton(QStringLiteral("✕"), pnlTitle);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setFlat(true);
    imgClose->setFixedSize(scaledPixels(22, scale), scaledPixels(20, scale));
    imgClose->setCursor(Qt::PointingHandCursor);
    // The close mark goes through reject, so it only works when the alert is dismissable.
    connect(imgClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *titleLayout = new QHBoxLayout(pnlTitle);
    titleLayout->setContentsMargins(8, 0, 4, 0);
    titleLayout->addWidget(lblCaption, 1);
    titleLayout->addWidget(imgClose);

    auto *iconBox = new QWidget(this);
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    // All five icon labels are built with their pictures and then hidden; takeFrom shows only the
    // one whose number matches visibleIcon, so an icon of 0 shows none.
    for (int i = 0; i < 5; ++i) {
        icons[i] = new QLabel(iconBox);
        icons[i]->setObjectName(QStringLiteral("img%1").arg(i + 1));
        icons[i]->setPixmap(alertIcon(i + 1));
        icons[i]->setFixedSize(48, 48);
        icons[i]->setAlignment(Qt::AlignCenter);
        icons[i]->hide();
        iconLayout->addWidget(icons[i]);
    }
    iconLayout->addStretch();

    btnTitle = new QPushButton(this);
    btnTitle->setObjectName(QStringLiteral("btnTitle"));
    // The title line is a push button only for its look; disabling it means it takes no clicks.
    btnTitle->setEnabled(false);
    // Styles the title for English until takeFrom sets the real direction.
    setTitleSide(Qt::LeftToRight);
    mmoMessage = new QPlainTextEdit(this);
    mmoMessage->setObjectName(QStringLiteral("mmoMessage"));
    mmoMessage->setReadOnly(true);
    mmoMessage->setFrameShape(QFrame::NoFrame);
    mmoMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblAdmins = new QLabel(QStringLiteral("Only for Admins"), this);
    lblAdmins->setObjectName(QStringLiteral("lblAdmins"));
    lblAdmins->setStyleSheet(QStringLiteral("color: #B00000; font-size: 8pt;"));
    lblAdmins->hide();

    auto *textColumn = new QVBoxLayout;
    textColumn->addWidget(btnTitle);
    textColumn->addWidget(mmoMessage, 1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 8, 10, 4);
    body->addWidget(iconBox);
    body->addLayout(textColumn, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setAutoFillBackground(true);
    btnClose = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // The ending button stays hidden until takeFrom shows it for a modal alert.
    btnEnd = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnEnd->setObjectName(QStringLiteral("btnEnd"));
    btnEnd->hide();
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // With no end action set, pressing this button ends the process directly.
    connect(btnEnd, &QPushButton::clicked, this, [this] {
        if (m_end)
            m_end();
        else
            endProcessNow();
        // An end action that returns (a test's) takes the alert with it.
        accept();
    });
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->addWidget(lblAdmins);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addWidget(btnEnd);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(pnlTitle);
    layout->addLayout(body, 1);
    layout->addWidget(pnlButtons);

    // The timer only runs once setColourSource has been given a non-empty source.
    m_paintTimer.setInterval(50);
    connect(&m_paintTimer, &QTimer::timeout, this, &TfrmAlert::repaintColours);

    // Pressed anywhere but on a control (the title strip, the text, the free space),
    // the alert moves with the mouse, through the platform's own move.
    (new WindowDrag(this))->attach(this);
}

void TfrmAlert::setTitleSide(Qt::LayoutDirection direction)
{
    // The title line starts where the reader starts: at the left in English, at the
    // right in Arabic (a push button would centre it).
    const QString side = direction == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left");
    btnTitle->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #C9D6E8; border-radius: 3px; padding: 3px 8px; color: #1B2A41;"
                       " font-weight: bold; text-align: %1;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #DCE7F5); }")
            .arg(side));
}

void TfrmAlert::takeFrom(const AlertTemplate &t)
{
    const AlertRequest &r = t.request();
    // Mirrors every layout, so in Arabic the icon column moves to the right of the text.
    setLayoutDirection(t.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    lblCaption->setText(r.caption);
    setWindowTitle(r.caption);
    for (int i = 0; i < 5; ++i)
        icons[i]->setVisible(t.visibleIcon() == i + 1);
    btnTitle->setText(r.title);
    mmoMessage->setPlainText(r.message);
    // Copies the document's default option, changes it and sets it back, so that only direction,
    // alignment and wrapping change.
    QTextOption option = mmoMessage->document()->defaultTextOption();
    option.setTextDirection(t.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(t.rightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    // Long words with no spaces still wrap, because the horizontal scroll bar is always off.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mmoMessage->document()->setDefaultTextOption(option);
    // AlignAbsolute keeps "right" meaning right; otherwise a right-to-left layout would mirror
    // AlignLeft into right.
    const Qt::Alignment side = (t.rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    lblCaption->setAlignment(side | Qt::AlignVCenter);
    setTitleSide(t.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    btnEnd->setVisible(t.endButtonVisible());
    btnClose->setVisible(t.closeButtonVisible());
    // reject reads this flag. When it is false, neither Escape nor the close mark can end the
    // alert.
    m_dismissable = t.dismissable();
    imgClose->setVisible(m_dismissable);
    lblAdmins->setVisible(r.adminsOnly);
    // The window's own words follow the interface, like the texts it is given.
    const bool arabic = t.rightToLeft();
    lblAdmins->setText(arabic ? QStringLiteral("للمشرفين فقط") : QStringLiteral("Only for Admins"));
    btnClose->setText(arabic ? QStringLiteral("موافق") : QStringLiteral("OK"));
    // Both answer buttons carry the same word; only one of them is visible at a time.
    btnEnd->setText(btnClose->text());
    imgClose->setAccessibleName(arabic ? QStringLiteral("إغلاق") : QStringLiteral("Close"));
    btnTitle->setAccessibleName(r.title);
    mmoMessage->setAccessibleName(arabic ? QStringLiteral("نص التنبيه") : QStringLiteral("Alert text"));
    // An alert with an empty title is announced by its caption instead.
    setAccessibleName(r.title.isEmpty() ? r.caption : r.title);
    setAccessibleDescription(r.message);
    // Exactly one button is the default: the ending button on a modal alert and the OK button
    // otherwise. Enter therefore presses whichever is shown.
    btnEnd->setDefault(t.endButtonVisible() && !t.closeButtonVisible());
    btnClose->setDefault(t.closeButtonVisible());
}

void TfrmAlert::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The keyboard starts on the answer, not on the title strip's close mark.
    QPushButton *answer = btnClose->isVisibleTo(this) ? btnClose : btnEnd;
    if (answer->isVisibleTo(this))
        answer->setFocus(Qt::ActiveWindowFocusReason);
    // Announced only after the base class has shown the window.
    announceAlert(this);
}

void TfrmAlert::reject()
{
    // A non-dismissable alert ignores the request; only btnEnd closes it, through accept.
    if (m_dismissable)
        QDialog::reject();
}

// An empty source stops the polling and keeps whatever colours were painted last. A real source
// paints at once instead of waiting up to 50 ms, then starts the timer.
void TfrmAlert::setColourSource(std::function<std::optional<AlertColours>()> source)
{
    m_colours = std::move(source);
    if (!m_colours) {
        m_paintTimer.stop();
        return;
    }
    repaintColours();
    m_paintTimer.start();
}

void TfrmAlert::repaintColours()
{
    if (!m_colours)
        return;
    // Comparing with m_shownColours through the defaulted operator== means the style sheets are
    // rebuilt only when a colour or the flat flag changes, not on every 50 ms tick.
    const std::optional<AlertColours> colours = m_colours();
    if (!colours || colours == m_shownColours)
        return; // before the room's settings are known the template's colours stay
    m_shownColours = colours;
    pnlTitle->setStyleSheet(QStringLiteral("#pnlTitle { background: %1; border-bottom: 1px solid %2; }")
                                .arg(colours->back, colours->border));
    // Flat bars take the frame colour as it is. Otherwise the bar fades from white at its top to
    // the frame colour: a frame of "#336699" gives a white-to-#336699 gradient.
    const QString bar =
        colours->flat
            ? colours->frame
            : QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 %1)").arg(colours->frame);
    pnlButtons->setStyleSheet(
        QStringLiteral("#pnlButtons { background: %1; border-top: 1px solid %2; }").arg(bar, colours->border));
    // This replaces the constructor's whole style sheet, so the white background has to be stated
    // again.
    setStyleSheet(QStringLiteral("#TfrmAlert { background: white; border: 1px solid %1; }").arg(colours->back));
}

// A top-level window with no parent, so it is not tied to the room window's lifetime.
TfrmNotification::TfrmNotification(int lifetimeMs) : QWidget(nullptr), m_lifetime(lifetimeMs)
{
    setObjectName(QStringLiteral("TfrmNotification"));
    setAccessibleRole(this, QAccessible::AlertMessage);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Coming up does not take the keyboard from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(scaledPixels(331, textScale()), scaledPixels(60, textScale()));
    // About 75 % opaque (190 of 255).
    setWindowOpacity(190.0 / 255.0);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TfrmNotification { background: black; } QLabel { color: white; }"));
    lblN = new QLabel(this);
    lblN->setObjectName(QStringLiteral("lblN"));
    lblN->setTextFormat(Qt::PlainText); // texts with names from the network
    lblN->setAlignment(Qt::AlignCenter);
    lblN->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblN);
}

void TfrmNotification::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_timerStarted) {
        m_timerStarted = true; // counted from the first showing only
        // With this as context, the timer does nothing if the toast is gone first. Because it is
        // started only once, a reused toast closes at its first deadline even after a new text.
        // Close deletes it (WA_DeleteOnClose), which nulls AlertWindows' QPointer.
        QTimer::singleShot(m_lifetime, this, &QWidget::close);
    }
}

// Built like TfrmNotification, only larger, with its own label and a longer default lifetime.
TFrmAlertClock::TFrmAlertClock(int lifetimeMs) : QWidget(nullptr), m_lifetime(lifetimeMs)
{
    setObjectName(QStringLiteral("TFrmAlertClock"));
    setAccessibleRole(this, QAccessible::AlertMessage);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(scaledPixels(309, textScale()), scaledPixels(77, textScale()));
    setWindowOpacity(190.0 / 255.0);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TFrmAlertClock { background: black; } QLabel { color: white; }"));
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextFormat(Qt::PlainText); // texts with names from the network
    lblText->setAlignment(Qt::AlignCenter);
    lblText->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
}

void TFrmAlertClock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_timerStarted) {
        m_timerStarted = true;
        QTimer::singleShot(m_lifetime, this, &QWidget::close);
    }
}

AlertWindows::AlertWindows(QObject *parent) : QObject(parent) {}

AlertWindows::~AlertWindows()
{
    // Alerts stay open after the program's windows are gone (an ending alert waits for
    // its button): they must not ask the room for colours any more.
    for (const QPointer<TfrmAlert> &alert : std::as_const(m_open))
        if (alert)
            alert->setColourSource({});
    // data() is null when the toast has already closed and deleted itself; deleting null does
    // nothing.
    delete m_notification.data();
    delete m_mention.data();
}

void AlertWindows::setColourSource(std::function<std::optional<AlertColours>()> colours)
{
    m_colours = std::move(colours);
    // Alerts that deleted themselves are dropped first, so every pointer in the loop is live.
    m_open.removeAll(nullptr);
    for (const QPointer<TfrmAlert> &alert : std::as_const(m_open))
        alert->setColourSource(m_colours);
}

void AlertWindows::setModalHooks(std::function<void()> opened, std::function<void()> closed)
{
    m_modalOpened = std::move(opened);
    m_modalClosed = std::move(closed);
}

void AlertWindows::setLifetimes(int notificationMs, int mentionMs)
{
    m_notificationMs = notificationMs;
    m_mentionMs = mentionMs;
}

void AlertWindows::FormClone(const QString &title, const QString &message, const QString &caption, int icon, bool modal,
                             bool adminsOnly)
{
    // With no language source, or any code but "1", the alert is English.
    const bool arabic = m_language && m_language() == QLatin1String("1");
    // The one template is overwritten on each call, so alertTitle gives the newest alert's title
    // even while older alerts stay open.
    m_template.prepare({title, message, caption, icon, modal, adminsOnly}, arabic);

    auto *alert = new TfrmAlert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->takeFrom(m_template);
    // An empty m_end leaves the alert's ending button to fall back to ending the process.
    alert->setEndAction(m_end);
    if (m_colours)
        alert->setColourSource(m_colours);
    // Removing the nulls keeps the list from growing with alerts that have already closed.
    m_open.removeAll(nullptr);
    m_open.append(alert);
    centreOnDesktop(alert);
    // Emitted before show or exec, so receivers get the alert before a modal exec blocks.
    emit alertShown(alert);
    // A non-modal alert returns at once and later deletes itself on close.
    if (!modal) {
        alert->show();
        return;
    }
    // The hooks bracket exec, which runs a nested event loop until the alert is accepted or
    // rejected. A closed hook therefore runs only after the alert has ended.
    if (m_modalOpened)
        m_modalOpened();
    alert->exec();
    if (m_modalClosed)
        m_modalClosed();
}

void AlertWindows::showToast(QWidget *toast)
{
    // A toast that is up already shows its next text in place. Readers speak an alert
    // when it comes up, not when its text changes (and the accessibility bus passes no
    // "alert again" on): it comes up anew.
    if (toast->isVisible())
        toast->hide();
    toast->show();
}

void AlertWindows::showNotification(const QString &text)
{
    // Null the first time and again after the toast has closed and deleted itself. A new toast
    // takes the current m_notificationMs, so setLifetimes affects only toasts created afterwards.
    if (!m_notification) {
        m_notification = new TfrmNotification(m_notificationMs);
        // Centred only when it is created; a reused toast keeps its place.
        centreOnDesktop(m_notification);
    }
    m_notification->lblN->setText(text);
    m_notification->setAccessibleName(text);
    showToast(m_notification);
}

void AlertWindows::showMentionToast(const QString &text)
{
    if (!m_mention)
        m_mention = new TFrmAlertClock(m_mentionMs);
    m_mention->lblText->setText(text);
    m_mention->setAccessibleName(text);
    // Low at the left of the screen; on screens less than 768 high, at its bottom.
    const QRect area = screenAreaFor(m_mention->frameGeometry(), m_mention);
    // The target is worked out from the screen's current area at each call. On an area whose
    // top-left is (0, 0), the toast aims at (0, 705).
    placeOnScreen(m_mention, area.topLeft() + QPoint(0, 705));
    showToast(m_mention);
}

} // namespace tarnelo
