/*
 * Lays out the room's status bar as a row of flat buttons and keeps the room's names fitted to
 * their width. setPlainText stores each name whole in a widget property. showFitted reads it back,
 * cuts it to the button's width, puts the whole text in a tooltip when cut, and escapes
 * ampersands. Each resize repeats this for the three name buttons.
 */
#include "roomstatusbar.h"

#include "roomrules.h"
#include "roomwidgets.h"
#include "session/languagetables.h"
#include "session/plaintooltip.h"
#include "session/version.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tarnelo::room {

RoomStatusBar::RoomStatusBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlTB"));
    setFixedHeight(26);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(6);
    btnStatus = statusButton(this, "btnStatus", QStringLiteral("Me"));
    btnStatus->setIcon(toolbarIcon(28));
    // statusButton gives every button NoFocus, so this one must ask for focus again.
    btnStatus->setFocusPolicy(Qt::StrongFocus); // opens the own profile: reachable by keyboard too
    // Starts with a count of 0 in the "2" language until showCount or applyTableRows gives the
    // real one.
    btnCount = statusButton(this, "btnCount", roomCountText(QStringLiteral("2"), 0));
    btnRoomName = statusButton(this, "btnRoomName", QStringLiteral("Room Name : "));
    btnUserName = statusButton(this, "btnUserName", QStringLiteral("Username : "));
    btnTalking = statusButton(this, "btnTalking", lang::kMicFreeTexts[1]);
    btnVer = statusButton(this, "btnVer", QStringLiteral("Version : ") + programVersion());
    // Names from the room shrink, with an ellipsis, before anything else is cut.
    for (QPushButton *button : {btnRoomName, btnUserName, btnTalking}) {
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        button->setMinimumWidth(60);
    }
    row->addWidget(btnStatus);
    row->addWidget(btnCount);
    // Stretch 3 : 2 : 2 shares the spare width among room name, own name and talker, the room name
    // taking the largest share.
    row->addWidget(btnRoomName, 3);
    row->addWidget(btnUserName, 2);
    row->addWidget(btnTalking, 2);
    row->addWidget(btnVer);
}

void RoomStatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // After the base handler the buttons carry their new widths, which the eliding reads.
    for (QPushButton *button : {btnRoomName, btnUserName, btnTalking})
        showFitted(button);
}

void RoomStatusBar::showFitted(QPushButton *button)
{
    const QString full = plainText(button);
    // 12 pixels are kept back from the width: a button 100 wide fits its text into 88.
    const int room = button->width() - 12;
    // A hidden or too narrow button shows the whole text, so nothing is cut against a width not
    // yet laid out.
    QString shown =
        room > 0 && button->isVisible() ? button->fontMetrics().elidedText(full, Qt::ElideRight, room) : full;
    // The tooltip appears only when something was cut; an empty text clears an earlier one.
    setPlainToolTip(button, shown == full ? QString() : full);
    // Doubling each "&" keeps "A&B" from becoming a shortcut; the stored plain text keeps the
    // single one.
    button->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

namespace {
const char *const kPlainProperty = "plainText";
}

void RoomStatusBar::setPlainText(QPushButton *button, const QString &text)
{
    button->setProperty(kPlainProperty, text);
    showFitted(button);
}

QString RoomStatusBar::plainText(const QPushButton *button)
{
    const QVariant stored = button->property(kPlainProperty);
    // Before any setPlainText this returns the caption the constructor set.
    return stored.isValid() ? stored.toString() : button->text();
}

void RoomStatusBar::showRoomName(const QString &language, const QString &arabicName, const QString &englishName)
{
    setPlainText(btnRoomName, roomNameText(language, arabicName, englishName));
}

void RoomStatusBar::showCount(const QString &language, int count)
{
    btnCount->setText(roomCountText(language, count));
}

void RoomStatusBar::showUserName(const QString &language, const QString &ownName)
{
    setPlainText(btnUserName, userNameText(language, ownName));
}

void RoomStatusBar::applyTableRows(const QString &code, const QString &arabicName, const QString &englishName,
                                   const QString &ownName, int count)
{
    setPlainText(btnRoomName, roomNameTableText(code, arabicName, englishName));
    setPlainText(btnUserName, userNameTableText(code, ownName));
    btnCount->setText(roomCountTableText(code, count));
    // The talker and version lines are rebuilt by the language tables from the texts they show
    // now.
    setPlainText(btnTalking, lang::talkingLineFor(plainText(btnTalking), code));
    btnVer->setText(lang::versionTextFor(btnVer->text(), code));
}

} // namespace tarnelo::room
