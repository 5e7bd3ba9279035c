/*
 * Shows a top-level, always-on-top window for changing a password. open clears the fields and
 * decides whether the room-code row shows. change checks the fields, reports a failed check
 * through the notice callback, and otherwise sends one change line. Whether the room code shows is
 * kept in m_roomCode, which change reuses both for the check and for the kind of password sent.
 */
#include "changepassword.h"

#include "profile.h"
#include "session/escapeclose.h"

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
    closeOnEscape(this);
    // The texts come from the language rows of the password dialog, by these names.
    setObjectName(QStringLiteral("TfrmChangePW"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Gives a new widget the object name the language rows look up, and hands it back with its own
    // type.
    const auto named = [this](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto *form = new QFormLayout(this);
    txtcPass = named(new QLineEdit(this), "txtcPass");
    txtnPass = named(new QLineEdit(this), "txtnPass");
    txtnPass2 = named(new QLineEdit(this), "txtnPass2");
    txtRcode = named(new QLineEdit(this), "txtRcode");
    Label1 = named(new QLabel(this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    lblRCode = named(new QLabel(this), "lblRCode");
    form->addRow(Label1, txtcPass);
    form->addRow(Label2, txtnPass);
    form->addRow(Label3, txtnPass2);
    form->addRow(lblRCode, txtRcode);
    for (QLineEdit *e : {txtcPass, txtnPass, txtnPass2, txtRcode})
        e->setMaxLength(20);
    CheckBox1 = named(new QCheckBox(this), "CheckBox1");
    form->addRow(CheckBox1);
    auto *buttons = new QHBoxLayout;
    btnOK = named(new QPushButton(this), "btnOK");
    btnCancel = named(new QPushButton(this), "btnCancel");
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    // The one box shows or masks all four fields together, the room code included.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool shown) {
        for (QLineEdit *e : {txtcPass, txtnPass, txtnPass2, txtRcode})
            e->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmChangePW::change);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmChangePW::open()
{
    // Unticking does not fire toggled when the box is already unticked, so the masking is also
    // reset explicitly below.
    CheckBox1->setChecked(false);
    for (QLineEdit *e : {txtcPass, txtnPass, txtnPass2, txtRcode}) {
        e->clear();
        e->setEchoMode(QLineEdit::Password);
    }
    m_roomCode = showsRoomCode(m_ctx.ownName());
    lblRCode->setVisible(m_roomCode);
    txtRcode->setVisible(m_roomCode);
    show();
    raise();
}

void TfrmChangePW::change()
{
    const PasswordCheck check =
        checkPasswordDialog(txtcPass->text(), txtnPass->text(), txtnPass2->text(), m_roomCode, txtRcode->text());
    // A failed check keeps the dialog open with the entries as typed; an empty message or a
    // missing notice callback shows nothing.
    if (check != PasswordCheck::Ok) {
        const QString message = passwordCheckMessage(check, m_ctx.language());
        if (!message.isEmpty() && m_notice)
            m_notice(message);
        return;
    }
    // passwordChangeSent gets the current and new passwords only when the sender reports success
    // and the callback is set; the dialog closes after any passing check, whether the line went
    // out or not.
    if (m_ctx.send(changePasswordLine(passwordKind(m_roomCode, m_ctx.ownRank()), txtcPass->text(), txtnPass->text(),
                                      txtRcode->text(), m_ctx.room(), m_ctx.ownName(), m_ctx.machineId())) &&
        m_ctx.passwordChangeSent)
        m_ctx.passwordChangeSent(txtcPass->text(), txtnPass->text());
    close();
}

} // namespace tarnelo::admin
