/*
 * Builds the reconnect panel as a fixed 300 by 90 framed box: a label, a busy progress bar and an
 * attempt counter row. It starts hidden, and centre() places it over its parent and lifts it above
 * the other controls there.
 */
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
    // A fixed size keeps centre()'s arithmetic stable, whatever the layout would ask for.
    setFixedSize(300, 90);
    auto *rows = new QVBoxLayout(this);
    lblReconnect = named(new QLabel(QStringLiteral("Reconnecting ..."), this), "lblReconnect");
    prgReconnect = named(new QProgressBar(this), "prgReconnect");
    prgReconnect->setRange(0, 0); // marquee
    prgReconnect->setTextVisible(false);
    auto *counter = new QHBoxLayout;
    auto *label3 = named(new QLabel(QStringLiteral("Attempts : "), this), "Label3");
    // "1 / 50" reads left to right in both languages: in an Arabic line the count and
    // the limit would otherwise swap places around the slash.
    auto *count = new QWidget(this);
    count->setLayoutDirection(Qt::LeftToRight);
    auto *countRow = new QHBoxLayout(count);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(4);
    lblAttemps = named(new QLabel(QStringLiteral("0"), count), "lblAttemps");
    // The limit is fixed text, and only lblAttemps holds the count that changes.
    auto *label4 = named(new QLabel(QStringLiteral("/ 50"), count), "Label4");
    countRow->addWidget(lblAttemps);
    countRow->addWidget(label4);
    counter->addWidget(label3);
    counter->addWidget(count);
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
    // Raising puts the panel above sibling widgets that were added after it.
    raise();
}

} // namespace tarnelo::room
