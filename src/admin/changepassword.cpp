#include "changepassword.h"

#include "profile.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnelo::admin {

TfrmChangePW::TfrmChangePW(AdminContext context, std::function<void(const QString &)> notice, QWidget *parent)
    : QWidget(parent), m_ctx(std::move(context)), m_notice(std::move(notice))
{
    setObjectName(QStringLiteral("TfrmChangePW"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *form = new QFormLayout(this);
    QLineEdit **fields[3] = {&txtcPass, &txtnPass, &txtnPass2};
    for (int i = 0; i < 3; ++i) {
        *fields[i] = new QLineEdit(this);
        m_captions[i] = new QLabel(this);
        form->addRow(m_captions[i], *fields[i]);
    }
    txtRcode = new QLineEdit(this);
    lblRcode = new QLabel(this);
    form->addRow(lblRcode, txtRcode);
    for (QLineEdit *e : {txtcPass, txtnPass, txtnPass2, txtRcode})
        e->setMaxLength(20);
    CheckBox1 = new QCheckBox(this);
    form->addRow(CheckBox1);
    auto *buttons = new QHBoxLayout;
    btnChange = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool shown) {
        for (QLineEdit *e : {txtcPass, txtnPass, txtnPass2, txtRcode})
            e->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(btnChange, &QPushButton::clicked, this, &TfrmChangePW::change);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    applyLanguage();
}

void TfrmChangePW::applyLanguage()
{
    setWindowTitle(text(m_ctx, "تغيير كلمة المرور", "Change my password"));
    m_captions[0]->setText(text(m_ctx, "كلمة المرور الحالية :", "Current password :"));
    m_captions[1]->setText(text(m_ctx, "كلمة المرور الجديدة :", "New password : "));
    m_captions[2]->setText(text(m_ctx, "تأكيد كلمة المرور :", "Confirm password :"));
    lblRcode->setText(text(m_ctx, "كود الغرفة :", "Room Code :"));
    CheckBox1->setText(text(m_ctx, "عرض كلمات المرور", "Show passwords"));
    btnChange->setText(text(m_ctx, "تغيير", "Change"));
    btnCancel->setText(text(m_ctx, "الغاء", "Cancel"));
    setLayoutDirection(m_ctx.language && m_ctx.language() == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}

void TfrmChangePW::open()
{
    applyLanguage();
    CheckBox1->setChecked(false);
    for (QLineEdit *e : {txtcPass, txtnPass, txtnPass2, txtRcode}) {
        e->clear();
        e->setEchoMode(QLineEdit::Password);
    }
    m_roomCode = showsRoomCode(m_ctx.ownName());
    lblRcode->setVisible(m_roomCode);
    txtRcode->setVisible(m_roomCode);
    show();
    raise();
}

void TfrmChangePW::change()
{
    const PasswordCheck check =
        checkPasswordDialog(txtcPass->text(), txtnPass->text(), txtnPass2->text(), m_roomCode, txtRcode->text());
    if (check != PasswordCheck::Ok) {
        const QString message = passwordCheckMessage(check, m_ctx.language());
        if (!message.isEmpty() && m_notice)
            m_notice(message);
        return;
    }
    m_ctx.send(changePasswordLine(passwordKind(m_roomCode, m_ctx.ownRank()), txtcPass->text(), txtnPass->text(),
                                  txtRcode->text(), m_ctx.room(), m_ctx.ownName(), m_ctx.machineId()));
    close();
}

} // namespace tarnelo::admin
