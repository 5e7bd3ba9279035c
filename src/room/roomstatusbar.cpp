#include "roomstatusbar.h"

#include "roomrules.h"
#include "roomwidgets.h"
#include "session/languagetables.h"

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
    btnCount = statusButton(this, "btnCount", roomCountText(QStringLiteral("2"), 0));
    btnRoomName = statusButton(this, "btnRoomName", QStringLiteral("Room Name : "));
    btnUserName = statusButton(this, "btnUserName", QStringLiteral("Username : "));
    btnTalking = statusButton(this, "btnTalking", lang::kMicFreeTexts[1]);
    btnVer = statusButton(this, "btnVer", QStringLiteral("Version 1.0"));
    row->addWidget(btnStatus);
    row->addWidget(btnCount);
    row->addWidget(btnRoomName);
    row->addWidget(btnUserName);
    row->addWidget(btnTalking, 1);
    row->addWidget(btnVer);
}

void RoomStatusBar::showRoomName(const QString &language, const QString &arabicName, const QString &englishName)
{
    btnRoomName->setText(roomNameText(language, arabicName, englishName));
}

void RoomStatusBar::showCount(const QString &language, int count)
{
    btnCount->setText(roomCountText(language, count));
}

void RoomStatusBar::showUserName(const QString &language, const QString &ownName)
{
    btnUserName->setText(userNameText(language, ownName));
}

void RoomStatusBar::applyTableRows(const QString &code, const QString &arabicName, const QString &englishName,
                                   const QString &ownName, int count)
{
    btnRoomName->setText(roomNameTableText(code, arabicName, englishName));
    btnUserName->setText(userNameTableText(code, ownName));
    btnCount->setText(roomCountTableText(code, count));
    btnTalking->setText(lang::talkingLineFor(btnTalking->text(), code));
    btnVer->setText(lang::versionTextFor(btnVer->text(), code));
}

} // namespace tarnelo::room
