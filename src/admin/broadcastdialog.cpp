#include "broadcastdialog.h"

#include "votes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnelo::admin {

TfrmBroadCast::TfrmBroadCast(AdminContext context, QWidget *parent) : QWidget(parent), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("TfrmBroadCast"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    mmoMsg = new QPlainTextEdit(this);
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    chkPopup = new QCheckBox(this);
    chkAdmins = new QCheckBox(this);
    layout->addWidget(mmoMsg, 1);
    layout->addWidget(chkPopup);
    layout->addWidget(chkAdmins);
    auto *buttons = new QHBoxLayout;
    btnSend = new QPushButton(this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(mmoMsg, &QPlainTextEdit::textChanged, this,
            [this] { btnSend->setEnabled(!mmoMsg->toPlainText().isEmpty()); });
    connect(btnSend, &QPushButton::clicked, this, &TfrmBroadCast::send);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 198);
}

void TfrmBroadCast::applyLanguage()
{
    const bool warning = m_kind == QLatin1String("PRI");
    setWindowTitle(warning ? text(m_ctx, "رسالة تحذير", "Warning message")
                           : text(m_ctx, "رسالة عامة", "Broadcast message"));
    chkPopup->setText(text(m_ctx, "عرض الرسالة في نافذة منبثقة", "Show message in a popup window"));
    chkAdmins->setText(text(m_ctx, "ارسال للمشرفين فقط", "Send only to Administrators"));
    btnSend->setText(text(m_ctx, "ارسال", "Send"));
    btnCancel->setText(text(m_ctx, "الغاء", "Cancel"));
    setLayoutDirection(m_ctx.language && m_ctx.language() == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}

void TfrmBroadCast::prepare()
{
    resize(width(), 198);
    mmoMsg->clear();
    chkPopup->setChecked(false);
    chkAdmins->setChecked(false);
    btnSend->setEnabled(false);
    applyLanguage();
}

void TfrmBroadCast::openBroadcast()
{
    m_kind = QStringLiteral("PUB");
    m_addressee.clear();
    prepare();
    chkPopup->setVisible(true);
    chkAdmins->setVisible(true);
    show();
    raise();
    activateWindow();
}

void TfrmBroadCast::openWarning(const QString &addressee)
{
    m_kind = QStringLiteral("PRI");
    m_addressee = addressee;
    prepare();
    chkPopup->setVisible(false);
    chkAdmins->setVisible(false);
    show();
    raise();
    activateWindow();
}

void TfrmBroadCast::send()
{
    const BroadcastText t = broadcastText(mmoMsg->toPlainText());
    mmoMsg->setPlainText(t.escaped);
    if (t.escaped.isEmpty())
        return;
    if (m_ctx.send) {
        if (m_kind == QLatin1String("PRI"))
            m_ctx.send(warningLine(t.escaped, m_addressee, m_ctx.ownName(), m_ctx.room()));
        else
            m_ctx.send(
                broadcastLine(t.escaped, chkPopup->isChecked(), chkAdmins->isChecked(), m_ctx.ownName(), m_ctx.room()));
    }
    close();
}

} // namespace tarnelo::admin
