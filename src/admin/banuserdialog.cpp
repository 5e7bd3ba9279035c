#include "banuserdialog.h"

#include "session/assets.h"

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

namespace tarnelo::admin {

namespace {

bool arabic(const QString &code)
{
    return code == QLatin1String("1");
}

QString tr2(const QString &code, const char *ar, const char *en)
{
    return QString::fromUtf8(arabic(code) ? ar : en);
}

} // namespace

void fillDurations(QComboBox *box, const QString &language)
{
    box->clear();
    for (const Duration &d : durations())
        box->addItem(arabic(language) ? d.arabic : d.english);
    box->setCurrentIndex(0);
}

void showTarget(QLabel *name, QLabel *avatar, const ModerationTarget &target)
{
    const NameStyle style = nameStyle(target.rank);
    name->setTextFormat(Qt::PlainText); // a name from the network
    name->setText(target.name);
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, QColor(QRgb(style.rgb)));
    name->setPalette(pal);
    QFont font = name->font();
    font.setBold(style.bold);
    name->setFont(font);
    bool ok = false;
    const int icon = target.icon.toInt(&ok);
    const QPixmap picture(assetPath(QStringLiteral("icons/avatars/%1.png").arg(ok && icon >= 0 ? icon : 0)));
    if (picture.isNull())
        avatar->clear();
    else
        avatar->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TfrmBanUser::TfrmBanUser(LineSender send, QWidget *parent) : QDialog(parent), m_send(std::move(send))
{
    setObjectName(QStringLiteral("TfrmBanUser"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    imgAvatar = new QLabel(this);
    imgAvatar->setObjectName(QStringLiteral("imgAvatar"));
    imgAvatar->setFixedSize(48, 48);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    head->addWidget(imgAvatar);
    head->addWidget(lblName, 1);
    column->addLayout(head);

    m_typeLabel = new QLabel(this);
    column->addWidget(m_typeLabel);
    auto *types = new QHBoxLayout;
    btnMachine = new QToolButton(this);
    btnMachine->setObjectName(QStringLiteral("btnMachine"));
    btnAddress = new QToolButton(this);
    btnAddress->setObjectName(QStringLiteral("btnAddress"));
    auto *group = new QButtonGroup(this);
    group->setExclusive(true); // choosing one type clears the other
    for (QToolButton *b : {btnMachine, btnAddress}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 32));
        group->addButton(b);
        types->addWidget(b);
    }
    // Image toggles: the picture shows which type is chosen.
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
    column->addLayout(types);

    m_durationLabel = new QLabel(this);
    column->addWidget(m_durationLabel);
    cbDuration = new QComboBox(this);
    cbDuration->setObjectName(QStringLiteral("cbDuration"));
    column->addWidget(cbDuration);

    auto *buttons = new QHBoxLayout;
    btnBan = new QPushButton(this);
    btnBan->setObjectName(QStringLiteral("btnBan"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnBan);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    connect(btnBan, &QPushButton::clicked, this, &TfrmBanUser::banClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setLanguage(QStringLiteral("2"));
    btnMachine->setChecked(true);
}

void TfrmBanUser::setLanguage(const QString &code)
{
    const int position = cbDuration->currentIndex();
    setWindowTitle(tr2(code, "حظر المستخدم", "Ban User"));
    m_typeLabel->setText(tr2(code, "نوع الحظر", "Ban type"));
    btnMachine->setText(tr2(code, "رقم الجهاز", "Machine ID"));
    btnAddress->setText(tr2(code, "عنوان البروتوكول", "IP Address"));
    m_durationLabel->setText(tr2(code, "المدة", "Duration"));
    btnBan->setText(tr2(code, "حظر", "Ban"));
    btnCancel->setText(tr2(code, "الغاء", "Cancel"));
    fillDurations(cbDuration, code);
    cbDuration->setCurrentIndex(qMax(0, position));
    setLayoutDirection(arabic(code) ? Qt::RightToLeft : Qt::LeftToRight);
}

void TfrmBanUser::setTarget(const ModerationTarget &target, const Sender &sender)
{
    m_target = target;
    m_sender = sender;
    btnMachine->setChecked(true);
    cbDuration->setCurrentIndex(0);
    showTarget(lblName, imgAvatar, target);
}

bool TfrmBanUser::machineChosen() const
{
    return btnMachine->isChecked();
}

void TfrmBanUser::banClick()
{
    const BanKind kind = machineChosen() ? BanKind::Machine : BanKind::Address;
    m_send(banLine(kind, true, m_target, m_sender, durationSeconds(cbDuration->currentIndex())));
    accept();
}

TfrmMuteUser::TfrmMuteUser(LineSender send, QWidget *parent) : QDialog(parent), m_send(std::move(send))
{
    setObjectName(QStringLiteral("TfrmMuteUser"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    imgAvatar = new QLabel(this);
    imgAvatar->setObjectName(QStringLiteral("imgAvatar"));
    imgAvatar->setFixedSize(48, 48);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    head->addWidget(imgAvatar);
    head->addWidget(lblName, 1);
    column->addLayout(head);

    // On screen: text, voice, private messages, webcam (the line orders them otherwise).
    auto *boxes = new QGridLayout;
    chkText = new QCheckBox(this);
    chkText->setObjectName(QStringLiteral("chkText"));
    chkVoice = new QCheckBox(this);
    chkVoice->setObjectName(QStringLiteral("chkVoice"));
    chkPrivate = new QCheckBox(this);
    chkPrivate->setObjectName(QStringLiteral("chkPrivate"));
    chkWebcam = new QCheckBox(this);
    chkWebcam->setObjectName(QStringLiteral("chkWebcam"));
    boxes->addWidget(chkText, 0, 0);
    boxes->addWidget(chkVoice, 0, 1);
    boxes->addWidget(chkPrivate, 1, 0);
    boxes->addWidget(chkWebcam, 1, 1);
    for (QCheckBox *box : {chkText, chkVoice, chkPrivate, chkWebcam})
        box->setChecked(true);
    column->addLayout(boxes);

    m_durationLabel = new QLabel(this);
    column->addWidget(m_durationLabel);
    cbDuration = new QComboBox(this);
    cbDuration->setObjectName(QStringLiteral("cbDuration"));
    column->addWidget(cbDuration);
    auto *buttons = new QHBoxLayout;
    btnMute = new QPushButton(this);
    btnMute->setObjectName(QStringLiteral("btnMute"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnMute);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    connect(btnMute, &QPushButton::clicked, this, &TfrmMuteUser::muteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setLanguage(QStringLiteral("2"));
}

void TfrmMuteUser::setLanguage(const QString &code)
{
    const int position = cbDuration->currentIndex();
    setWindowTitle(tr2(code, "ايقاف المستخدم", "Mute User"));
    chkText->setText(tr2(code, "الكتابة", "Text"));
    chkVoice->setText(tr2(code, "الصوت", "Voice"));
    chkPrivate->setText(tr2(code, "الرسائل الخاصة", "Private messages"));
    chkWebcam->setText(tr2(code, "الكاميرا", "Webcam"));
    m_durationLabel->setText(tr2(code, "المدة", "Duration"));
    btnMute->setText(tr2(code, "ايقاف", "Mute"));
    btnCancel->setText(tr2(code, "الغاء", "Cancel"));
    fillDurations(cbDuration, code);
    cbDuration->setCurrentIndex(qMax(0, position));
    setLayoutDirection(arabic(code) ? Qt::RightToLeft : Qt::LeftToRight);
}

void TfrmMuteUser::setTarget(const ModerationTarget &target, const Sender &sender)
{
    m_target = target;
    m_sender = sender;
    cbDuration->setCurrentIndex(0);
    showTarget(lblName, imgAvatar, target);
}

void TfrmMuteUser::muteClick()
{
    MuteParts parts;
    parts.text = chkText->isChecked();
    parts.priv = chkPrivate->isChecked();
    parts.voice = chkVoice->isChecked();
    parts.webcam = chkWebcam->isChecked();
    m_send(muteLine(m_target, m_sender, durationSeconds(cbDuration->currentIndex()), parts));
    accept();
}

} // namespace tarnelo::admin
