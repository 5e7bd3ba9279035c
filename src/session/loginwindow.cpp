#include "loginwindow.h"

#include "deployment.h"
#include "usersettings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnelo {

namespace {
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &hint, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    return edit;
}
}  // namespace

TfrmLogin::TfrmLogin(const Deployment &deployment, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("Tarnelo - Login"));
    setFixedWidth(358);
    setStyleSheet(QStringLiteral("TfrmLogin { background: #F4F4F4; }"));

    IpAddr = deployment.chatHost;
    nameReg = kSettingsWord;
    URLSite = deployment.site;
    URL = deployment.webBase;

    EDRoom = makeEdit(this, "EDRoom", QString(), 32767);
    EDRoom->setText(QStringLiteral("0"));
    EDRoom->hide();
    EDPort = makeEdit(this, "EDPort", QString(), 32767);
    EDPort->setText(QStringLiteral("0"));
    EDPort->hide();

    edtName = makeEdit(this, "edtName", QStringLiteral("Username"), 30);
    edtRoomPass = makeEdit(this, "edtRoomPass", QStringLiteral("Room Password"), 20);
    edtRoomPass->setEchoMode(QLineEdit::Password);
    edtNamePass = makeEdit(this, "edtNamePass", QStringLiteral("Name password"), 20);
    edtNamePass->setEchoMode(QLineEdit::Password);

    auto *ranks = new QHBoxLayout;
    const char *rankNames[] = {"chkGuest", "chkMember", "chkRegistered"};
    const char *rankLabels[] = {"Guest", "Member", "Registered"};
    for (int i = 0; i < 3; ++i) {
        m_rankBoxes[i] = new QCheckBox(QLatin1String(rankLabels[i]), this);
        m_rankBoxes[i]->setObjectName(QLatin1String(rankNames[i]));
        connect(m_rankBoxes[i], &QCheckBox::clicked, this, [this, i] { selectRank(Rank(i)); });
        ranks->addWidget(m_rankBoxes[i]);
    }

    btnLogin = new QPushButton(QStringLiteral("Login"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    lblStatus = new QLabel(QStringLiteral("Ready."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtName);
    layout->addLayout(ranks);
    layout->addWidget(edtNamePass);
    layout->addWidget(edtRoomPass);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);

    // First-run language choice; only Arabic and English are offered for now.
    PLNG = new QWidget(this);
    PLNG->setObjectName(QStringLiteral("PLNG"));
    PLNG->setAutoFillBackground(true);
    auto *grid = new QGridLayout(PLNG);
    const char *languages[] = {"العربية", "English", "Français", "Deutsch", "Español", "Türk"};
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(languages[i]), PLNG);
        button->setObjectName(QStringLiteral("btnLang%1").arg(i + 1));
        button->setEnabled(i < 2);
        grid->addWidget(button, i / 3, i % 3);
        if (i < 2)
            connect(button, &QPushButton::clicked, this, [this, i] { chooseLanguage(QString::number(i + 1)); });
    }
    PLNG->hide();

    selectRank(Rank::Guest);
}

void TfrmLogin::selectRank(Rank rank)
{
    m_rank = rank;
    for (int i = 0; i < 3; ++i)
        m_rankBoxes[i]->setChecked(int(rank) == i);
    edtRoomPass->setVisible(rank != Rank::Guest);
    edtNamePass->setVisible(rank == Rank::Registered);
    static const int heights[] = {240, 248, 277};
    setFixedHeight(heights[int(rank)]);
}

void TfrmLogin::showLanguagePanel()
{
    PLNG->setGeometry(0, 90, width(), 80);
    PLNG->raise();
    PLNG->show();
}

void TfrmLogin::chooseLanguage(const QString &code)
{
    Lang = code;
    PLNG->hide();
    emit languageChosen(code);
}

void TfrmLogin::closeEvent(QCloseEvent *event)
{
    emit closing();
    event->accept();
}

}  // namespace tarnelo
