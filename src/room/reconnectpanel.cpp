#include "reconnectpanel.h"

#include "roomwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tarnelo::room {

ReconnectPanel::ReconnectPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PnlReconnect"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFixedSize(300, 90);
    auto *rows = new QVBoxLayout(this);
    lblReconnect = named(new QLabel(QStringLiteral("Reconnecting ..."), this), "lblReconnect");
    prgReconnect = named(new QProgressBar(this), "prgReconnect");
    prgReconnect->setRange(0, 0); // marquee
    prgReconnect->setTextVisible(false);
    auto *counter = new QHBoxLayout;
    auto *label3 = named(new QLabel(QStringLiteral("Attempts : "), this), "Label3");
    lblAttemps = named(new QLabel(QStringLiteral("0"), this), "lblAttemps");
    auto *label4 = named(new QLabel(QStringLiteral("/ 50"), this), "Label4");
    counter->addWidget(label3);
    counter->addWidget(lblAttemps);
    counter->addWidget(label4);
    counter->addStretch(1);
    rows->addWidget(lblReconnect);
    rows->addWidget(prgReconnect);
    rows->addLayout(counter);
    hide();
}

void ReconnectPanel::centre()
{
    if (QWidget *over = parentWidget())
        move((over->width() - width()) / 2, (over->height() - height()) / 2);
    raise();
}

} // namespace tarnelo::room
