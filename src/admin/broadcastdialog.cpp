/*
 * Shows a top-level, always-on-top window that writes one popup message, either to the whole room
 * ("PUB") through openBroadcast or as a warning to one addressee ("PRI") through openWarning. Both
 * openings set the kind and addressee first, then reset the controls in prepare, which also picks
 * the title strip through applyLanguage. send cleans the text, builds the line for the current
 * kind and hands it to the context's sender.
 */
#include "broadcastdialog.h"

#include "votes.h"
#include "titlestrip.h"
#include "session/escapeclose.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnelo::admin {

TfrmBroadCast::TfrmBroadCast(AdminContext context, QWidget *parent) : QWidget(parent), m_ctx(std::move(context))
{
    closeOnEscape(this);
    // The texts come from the language rows of the broadcast dialog, by these names.
    setObjectName(QStringLiteral("TfrmBroadCast"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    lblTitle = titleStrip(this, QStringLiteral("lblTitle"));
    lblWarnTitle = titleStrip(this, QStringLiteral("lblWarnTitle"));
    // Hidden until applyLanguage shows exactly one of the two strips, chosen by the kind.
    lblWarnTitle->hide();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    mmoMsg = new QPlainTextEdit(this);
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    layout->addWidget(lblTitle);
    layout->addWidget(lblWarnTitle);
    layout->addWidget(Label1);
    layout->addWidget(mmoMsg, 1);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK follows the text and is enabled only while the box holds something; prepare also disables
    // it explicitly after clearing the box.
    connect(mmoMsg, &QPlainTextEdit::textChanged, this,
            [this] { btnOK->setEnabled(!mmoMsg->toPlainText().isEmpty()); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmBroadCast::send);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 198);
}

void TfrmBroadCast::applyLanguage()
{
    const bool warning = m_kind == QLatin1String("PRI");
    lblWarnTitle->setText(text(m_ctx, "رسالة تحذير", "Warning message"));
    lblTitle->setVisible(!warning);
    lblWarnTitle->setVisible(warning);
    setWindowTitle(warning ? lblWarnTitle->text() : lblTitle->text());
}

void TfrmBroadCast::prepare()
{
    // Each opening restores the height of 198 and keeps any width the user chose.
    resize(width(), 198);
    mmoMsg->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    btnOK->setEnabled(false);
    applyLanguage();
}

void TfrmBroadCast::openBroadcast()
{
    m_kind = QStringLiteral("PUB");
    m_addressee.clear();
    prepare();
    CheckBox1->setVisible(true);
    CheckBox2->setVisible(true);
    show();
    raise();
    activateWindow();
}

void TfrmBroadCast::openWarning(const QString &addressee)
{
    m_kind = QStringLiteral("PRI");
    m_addressee = addressee;
    prepare();
    // The popup and administrators-only choices belong to the room-wide form only; the warning
    // line never reads them.
    CheckBox1->setVisible(false);
    CheckBox2->setVisible(false);
    show();
    raise();
    activateWindow();
}

void TfrmBroadCast::send()
{
    // The cleaned text is written back before the empty check, so a message that cleans down to
    // nothing leaves the dialog open with an empty box and, through textChanged, a disabled OK.
    const BroadcastText t = broadcastText(mmoMsg->toPlainText());
    mmoMsg->setPlainText(t.escaped);
    if (t.escaped.isEmpty())
        return;
    // Without a sender nothing goes out, yet the dialog still closes below.
    if (m_ctx.send) {
        if (m_kind == QLatin1String("PRI"))
            m_ctx.send(warningLine(t.escaped, m_addressee, m_ctx.ownName(), m_ctx.room()));
        else
            m_ctx.send(broadcastLine(t.escaped, CheckBox1->isChecked(), CheckBox2->isChecked(), m_ctx.ownName(),
                                     m_ctx.room()));
    }
    close();
}

} // namespace tarnelo::admin
