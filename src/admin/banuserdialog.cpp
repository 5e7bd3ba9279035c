/*
 * Builds two modal dialogs, one to ban and one to mute a room member, that turn the chosen options
 * into a moderation line and pass it to the LineSender given at construction. The host calls
 * setTarget with the member and the sender details before showing a dialog. The Ban or Mute button
 * then builds the line with banLine or muteLine, taking the duration from durationSeconds of the
 * chosen list index, and closes with accept. Both dialogs share showTarget, which draws the name
 * in its rank's colour and weight beside the avatar picture.
 */
#include "banuserdialog.h"

#include "session/assets.h"
#include "session/windowrows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace tarnelo::admin {

namespace {

// Sets the object name and returns the same widget, so creating and naming fit in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The target's picture and name in a row under the dialog's title.
QHBoxLayout *targetRow(QWidget *dialog, QLabel *&label, QLabel *&name, QLabel *&avatar)
{
    auto *row = new QHBoxLayout;
    avatar = named(new QLabel(dialog), "imgAvatar");
    // Fixed at 48 by 48, the size showTarget scales pictures to.
    avatar->setFixedSize(48, 48);
    label = named(new QLabel(QStringLiteral("User :"), dialog), "Label1");
    name = named(new QLabel(dialog), "lblUN");
    row->addWidget(avatar);
    row->addWidget(label);
    row->addWidget(name, 1);
    return row;
}

QComboBox *durationList(QWidget *dialog)
{
    auto *box = named(new QComboBox(dialog), "cmbTime");
    box->addItems(lang::durationItems(false)); // the language rows replace them
    box->setCurrentIndex(0);
    return box;
}

QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

void showTarget(QLabel *name, QLabel *avatar, const ModerationTarget &target)
{
    const TargetStyle style = targetStyle(target.rank);
    name->setTextFormat(Qt::PlainText); // a name from the network
    name->setText(target.name);
    QPalette pal = name->palette();
    // Colour and boldness come from targetStyle for the target's rank, with rgb read as a QRgb.
    pal.setColor(QPalette::WindowText, QColor(QRgb(style.rgb)));
    name->setPalette(pal);
    QFont font = name->font();
    font.setBold(style.bold);
    name->setFont(font);
    bool ok = false;
    const int icon = target.icon.toInt(&ok);
    // An icon that is not a number or is negative falls back to picture 0: "12" loads 12.png,
    // while "abc" or "-3" load 0.png. A picture that cannot be loaded clears the avatar rather
    // than leaving the previous target's.
    const QPixmap picture(assetPath(QStringLiteral("icons/avatars/%1.png").arg(ok && icon >= 0 ? icon : 0)));
    if (picture.isNull())
        avatar->clear();
    else
        avatar->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TfrmBanUser::TfrmBanUser(LineSender send, QWidget *parent) : QDialog(parent), m_send(std::move(send))
{
    setObjectName(QStringLiteral("TfrmBanUser"));
    setWindowTitle(QStringLiteral("Ban User"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    lblTitle = named(new QLabel(QStringLiteral("Ban User"), this), "lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    column->addWidget(lblTitle);
    column->addLayout(targetRow(this, Label1, lblUN, imgAvatar));

    // Image toggles: the picture shows which type is chosen; choosing one clears the other.
    Label5 = named(new QLabel(QStringLiteral("Ban by :"), this), "Label5");
    column->addWidget(Label5);
    auto *types = new QGridLayout;
    btnMachine = named(new QToolButton(this), "btnMachine");
    btnAddress = named(new QToolButton(this), "btnAddress");
    Label3 = named(new QLabel(QStringLiteral("Machine ID"), this), "Label3");
    Label4 = named(new QLabel(QStringLiteral("IP Address"), this), "Label4");
    // Each icon has an off picture (-0) and an on picture (-1), so a checked button shows its
    // chosen state.
    auto picture = [](const char *kind) {
        QIcon icon;
        icon.addFile(assetPath(QStringLiteral("icons/bantype/%1-0.png").arg(QLatin1String(kind))), {}, QIcon::Normal,
                     QIcon::Off);
        icon.addFile(assetPath(QStringLiteral("icons/bantype/%1-1.png").arg(QLatin1String(kind))), {}, QIcon::Normal,
                     QIcon::On);
        return icon;
    };
    btnMachine->setIcon(picture("machine"));
    btnAddress->setIcon(picture("ip"));
    // An exclusive group allows one checked button at a time, so machineChosen alone decides the
    // kind.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    int col = 0;
    // Each button goes in row 0 and its caption in row 1 of the same column, machine in column 0.
    for (auto [button, label] : {std::pair{btnMachine, Label3}, std::pair{btnAddress, Label4}}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(QSize(40, 40));
        group->addButton(button);
        label->setAlignment(Qt::AlignHCenter);
        types->addWidget(button, 0, col, Qt::AlignHCenter);
        types->addWidget(label, 1, col++);
    }
    column->addLayout(types);

    Label2 = named(new QLabel(QStringLiteral("Duration :"), this), "Label2");
    column->addWidget(Label2);
    cmbTime = durationList(this);
    column->addWidget(cmbTime);
    chkSvrBan = named(new QCheckBox(QStringLiteral("Server ban"), this), "chkSvrBan");
    // Hidden until setServerBanOffered(true); banClick ignores it while hidden.
    chkSvrBan->hide();
    column->addWidget(chkSvrBan);
    btnBan = named(new QPushButton(QStringLiteral("Ban"), this), "btnBan");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    column->addLayout(buttonRow(btnBan, btnCancel));
    connect(btnBan, &QPushButton::clicked, this, &TfrmBanUser::banClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnMachine->setChecked(true);
}

void TfrmBanUser::setTarget(const ModerationTarget &target, const Sender &sender)
{
    m_target = target;
    m_sender = sender;
    // Each new target starts from machine, the first duration and no server ban, so choices made
    // for an earlier target are not carried over. The checkbox's visibility stays as
    // setServerBanOffered left it.
    btnMachine->setChecked(true);
    cmbTime->setCurrentIndex(0);
    chkSvrBan->setChecked(false);
    showTarget(lblUN, imgAvatar, target);
}

void TfrmBanUser::setServerBanOffered(bool offered)
{
    chkSvrBan->setChecked(false);
    // Unchecking first means an offer withdrawn and given again never starts checked.
    chkSvrBan->setVisible(offered);
}

bool TfrmBanUser::machineChosen() const
{
    return btnMachine->isChecked();
}

void TfrmBanUser::banClick()
{
    const BanKind kind = machineChosen() ? BanKind::Machine : BanKind::Address;
    // Sends the ban line first and ignores what the send returns. The server ban hook, if set,
    // follows only for a visible, checked box.
    m_send(banLine(kind, true, m_target, m_sender, durationSeconds(cmbTime->currentIndex())));
    if (!chkSvrBan->isHidden() && chkSvrBan->isChecked() && serverBan)
        serverBan(m_target);
    accept();
}

TfrmMuteUser::TfrmMuteUser(LineSender send, QWidget *parent) : QDialog(parent), m_send(std::move(send))
{
    setObjectName(QStringLiteral("TfrmMuteUser"));
    setWindowTitle(QStringLiteral("Mute User"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    lblTitle = named(new QLabel(QStringLiteral("Mute User"), this), "lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    column->addWidget(lblTitle);
    column->addLayout(targetRow(this, Label1, lblUN, imgAvatar));

    // On screen: text, voice, private messages, webcam (the line orders them otherwise).
    auto *boxes = new QGridLayout;
    chkText = named(new QCheckBox(QStringLiteral("Text"), this), "chkText");
    chkVoice = named(new QCheckBox(QStringLiteral("Voice"), this), "chkVoice");
    chkPrivate = named(new QCheckBox(QStringLiteral("Private messages"), this), "chkPrivate");
    chkWebcam = named(new QCheckBox(QStringLiteral("Webcam"), this), "chkWebcam");
    boxes->addWidget(chkText, 0, 0);
    boxes->addWidget(chkVoice, 0, 1);
    boxes->addWidget(chkPrivate, 1, 0);
    boxes->addWidget(chkWebcam, 1, 1);
    // All four parts start checked. setTarget leaves them as they are, so a reused dialog keeps
    // the last choices.
    for (QCheckBox *box : {chkText, chkVoice, chkPrivate, chkWebcam})
        box->setChecked(true);
    column->addLayout(boxes);

    Label5 = named(new QLabel(QStringLiteral("Duration :"), this), "Label5");
    column->addWidget(Label5);
    cmbTime = durationList(this);
    column->addWidget(cmbTime);
    btnBan = named(new QPushButton(QStringLiteral("Mute"), this), "btnBan");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    column->addLayout(buttonRow(btnBan, btnCancel));
    connect(btnBan, &QPushButton::clicked, this, &TfrmMuteUser::muteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMuteUser::setTarget(const ModerationTarget &target, const Sender &sender)
{
    m_target = target;
    m_sender = sender;
    // Only the duration is reset for a new target.
    cmbTime->setCurrentIndex(0);
    showTarget(lblUN, imgAvatar, target);
}

void TfrmMuteUser::muteClick()
{
    MuteParts parts;
    parts.text = chkText->isChecked();
    parts.priv = chkPrivate->isChecked();
    parts.voice = chkVoice->isChecked();
    parts.webcam = chkWebcam->isChecked();
    // durationSeconds turns the list index into the line's duration value, and the dialog closes
    // without waiting for any reply.
    m_send(muteLine(m_target, m_sender, durationSeconds(cmbTime->currentIndex()), parts));
    accept();
}

} // namespace tarnelo::admin
