#include "profilewindow.h"

#include "session/loginwindow.h"
#include "session/pagetext.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {
const char *const kPrivilegeCaptions[15][2] = {
    {"حظر الجهاز", "Block Machine"},
    {"ايقاف المستخدمين", "Mute Users"},
    {"طرد", "Kickout"},
    {"ترتيب المايك", "Sort mic list"},
    {"مسح النص للجميع", "Clear Text for users"},
    {"رسالة عامة", "Broadcast message"},
    {"فك الحظر", "Unban user"},
    {"السجل", "Log"},
    {"ادارة الحسابات", "Manage Accounts"},
    {"ادارة الممبر", "Manage Members"},
    {"ادارة الادمن", "Manage Admins"},
    {"ادارة السوبر ادمن", "Manage Super Admins"},
    {"ادارة الماستر", "Manage Masters"},
    {"اعدادات الغرفة", "Room Settings"},
    {"تقارير الادارة", "Admin Reports"},
};
const char *const kStatusCaptions[kStatusItems][2] = {
    {"متواجد", "Available"}, {"مشغول قليلا", "Away"}, {"اتناول الطعام", "Eating"},
    {"مشغول", "Busy"},       {"على الهاتف", "Phone"}, {"نائم", "Sleeping"},
};
const char *const kEditCaptions[9][2] = {
    {"الاسم :", "Real Name :"},     {"الجنس :", "Gender :"},     {"الميلاد :", "Birthdate :"},
    {"الجنسية :", "Nationality :"}, {"مقيم في :", "Lives in :"}, {"الحالة :", "Relationship :"},
    {"العمل :", "Work :"},          {"المزاج :", "Mood :"},      {"نبذة عني :", "About me :"},
};
const int kEditLengths[8] = {20, 20, 20, 15, 15, 15, 20, 38};
const char *const kPasswordCaptions[4][2] = {
    {"كلمة المرور الحالية :", "Current Password :"},
    {"كود الحساب :", "Account Code :"},
    {"كلمة المرور الجديدة :", "New Password :"},
    {"تأكيد كلمة المرور :", "Confirm Password :"},
};
} // namespace

TfrmProfile::TfrmProfile(AdminContext context, ProfileHooks hooks, QWidget *parent)
    : QWidget(parent), m_ctx(std::move(context)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TfrmProfile"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_net = new QNetworkAccessManager(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    tabs = new QTabWidget(this);
    tabs->addTab(buildGeneral(), QString());
    tabs->addTab(buildEdit(), QString());
    tabs->addTab(buildPassword(), QString());
    layout->addWidget(tabs, 1);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmProfile::ok);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    setFixedWidth(325);
    applyLanguage();
}

QWidget *TfrmProfile::buildGeneral()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    // Fifteen privilege names in two columns within the window's 325 pixels.
    grid->setContentsMargins(4, 6, 4, 6);
    lblname = new QLabel(page);
    lblname->setTextFormat(Qt::PlainText);
    grid->addWidget(lblname, 0, 0, 1, 3);
    for (int i = 0; i < kStatusItems; ++i) {
        Op[i] = new QPushButton(page);
        Op[i]->setObjectName(QStringLiteral("Op%1").arg(i + 1));
        Op[i]->setCheckable(true);
        grid->addWidget(Op[i], 1 + i / 3, i % 3);
        connect(Op[i], &QPushButton::clicked, this, [this, i] { selectItem(i); });
    }
    btnPrevIcon = new QPushButton(QStringLiteral("<"), page);
    lblIcon = new QLabel(page);
    lblIcon->setAlignment(Qt::AlignCenter);
    btnNextIcon = new QPushButton(QStringLiteral(">"), page);
    grid->addWidget(btnPrevIcon, 3, 0);
    grid->addWidget(lblIcon, 3, 1);
    grid->addWidget(btnNextIcon, 3, 2);
    connect(btnPrevIcon, &QPushButton::clicked, this, [this] { setIcon(previousIcon(m_icon)); });
    connect(btnNextIcon, &QPushButton::clicked, this, [this] { setIcon(nextIcon(m_icon)); });
    chknpvt = new QCheckBox(page);
    grid->addWidget(chknpvt, 4, 0, 1, 3);
    lblPermissions = new QLabel(page);
    grid->addWidget(lblPermissions, 5, 0, 1, 3);
    auto *permissions = new QGridLayout;
    permissions->setVerticalSpacing(0);
    permissions->setHorizontalSpacing(2);
    for (int p = 0; p < 15; ++p) {
        c[p] = new QCheckBox(page);
        c[p]->setObjectName(QStringLiteral("c%1").arg(p + 1));
        c[p]->setEnabled(false);
        permissions->addWidget(c[p], p / 2, p % 2);
    }
    grid->addLayout(permissions, 6, 0, 1, 3);
    return page;
}

QWidget *TfrmProfile::buildEdit()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    for (int i = 0; i < 8; ++i) {
        edtP[i] = new QLineEdit(page);
        edtP[i]->setMaxLength(kEditLengths[i]);
        edtP[i]->setObjectName(i < 7 ? QStringLiteral("edtP%1").arg(i + 1) : QStringLiteral("SetEdtP9"));
        auto *caption = new QLabel(page);
        m_captions << caption;
        form->addRow(caption, edtP[i]);
    }
    mmoABT = new QPlainTextEdit(page);
    mmoABT->setObjectName(QStringLiteral("mmoABT"));
    mmoABT->setFixedHeight(70);
    connect(mmoABT, &QPlainTextEdit::textChanged, this, [this] {
        // At most 140 characters, as the box allows.
        const QString t = mmoABT->toPlainText();
        if (t.size() > 140) {
            QSignalBlocker block(mmoABT);
            mmoABT->setPlainText(t.left(140));
        }
    });
    auto *aboutCaption = new QLabel(page);
    m_captions << aboutCaption;
    form->addRow(aboutCaption, mmoABT);
    btnUpload = new QPushButton(page);
    barUpload = new QProgressBar(page);
    barUpload->hide();
    auto *pictureCaption = new QLabel(page);
    m_captions << pictureCaption;
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(btnUpload);
    pictureRow->addWidget(barUpload, 1);
    form->addRow(pictureCaption, pictureRow);
    lblAExp = new QLabel(page);
    lblAExp->setTextFormat(Qt::PlainText);
    auto *expiryCaption = new QLabel(page);
    m_captions << expiryCaption;
    form->addRow(expiryCaption, lblAExp);
    connect(btnUpload, &QPushButton::clicked, this, [this] {
        const QString file = m_hooks.choosePicture ? m_hooks.choosePicture() : QString();
        if (!file.isEmpty())
            uploadPicture(file);
    });
    return page;
}

QWidget *TfrmProfile::buildPassword()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    QLineEdit **fields[4] = {&edtCPW, &edtACD, &edtNPW1, &edtNPW2};
    const int lengths[4] = {20, 15, 20, 20};
    for (int i = 0; i < 4; ++i) {
        *fields[i] = new QLineEdit(page);
        (*fields[i])->setMaxLength(lengths[i]);
        (*fields[i])->setEchoMode(QLineEdit::Password);
        auto *caption = new QLabel(page);
        m_captions << caption;
        form->addRow(caption, *fields[i]);
    }
    return page;
}

void TfrmProfile::applyLanguage()
{
    setWindowTitle(text(m_ctx, "ملفي", "Me"));
    tabs->setTabText(0, text(m_ctx, "عام", "General"));
    tabs->setTabText(1, text(m_ctx, "تعديل الملف", "Edit Profile"));
    tabs->setTabText(2, text(m_ctx, "تغيير كلمة المرور", "Change Password"));
    for (int i = 0; i < kStatusItems; ++i)
        Op[i]->setText(text(m_ctx, kStatusCaptions[i][0], kStatusCaptions[i][1]));
    chknpvt->setText(text(m_ctx, "رفض الرسائل الخاصة", "Reject Private Messages"));
    lblPermissions->setText(text(m_ctx, "الصلاحيات", "Permissions"));
    for (int p = 0; p < 15; ++p)
        c[p]->setText(text(m_ctx, kPrivilegeCaptions[p][0], kPrivilegeCaptions[p][1]));
    int at = 0;
    for (; at < 9; ++at)
        m_captions[at]->setText(text(m_ctx, kEditCaptions[at][0], kEditCaptions[at][1]));
    m_captions[at++]->setText(text(m_ctx, "الصورة :", "Picture :"));
    m_captions[at++]->setText(text(m_ctx, "انتهاء الحساب :", "Account Expiry :"));
    for (int i = 0; i < 4; ++i)
        m_captions[at++]->setText(text(m_ctx, kPasswordCaptions[i][0], kPasswordCaptions[i][1]));
    btnUpload->setText(text(m_ctx, "رفع صورة", "Upload picture"));
    btnOk->setText(text(m_ctx, "موافق", "Ok"));
    btnCancel->setText(text(m_ctx, "الغاء", "Cancel"));
    setLayoutDirection(m_ctx.language && m_ctx.language() == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}

void TfrmProfile::open()
{
    ImgTMP.clear();
    const QString own = m_ctx.ownName();
    lastPageRequest = m_ctx.webBase + QStringLiteral("get-setting-color.php?name=") +
                      (m_ctx.addressName ? m_ctx.addressName(own) : defaultAddressName(own)) +
                      QStringLiteral("&time=") + QTime::currentTime().toString(QStringLiteral("hhmmss"));
    const quint64 generation = ++m_generation;
    QNetworkReply *reply = m_net->get(QNetworkRequest(QUrl(lastPageRequest)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation || reply->error() != QNetworkReply::NoError)
            return;
        applyPage(pageBodyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });

    applyLanguage();
    const QString rank = m_ctx.ownRank();
    const QString badge = m_ctx.ownBadge ? m_ctx.ownBadge() : QStringLiteral("0");
    tabs->setCurrentIndex(0);
    tabs->tabBar()->setVisible(profileTabsShown(badge));
    const NameStyle style = nameStyle(rank);
    lblname->setText(own);
    lblname->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                               .arg(style.colour, style.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    lblPermissions->setVisible(style.permissionsShown);
    for (QCheckBox *box : c)
        box->setVisible(style.permissionsShown);
    setFixedHeight(profileWindowHeight(badge, rank));
    setIcon(m_hooks.ownIcon ? m_hooks.ownIcon() : 0);
    chknpvt->setChecked(m_hooks.rejectsPrivate && m_hooks.rejectsPrivate());
    ChangeState(StateInd);
    const QString privileges = m_ctx.ownPrivileges ? m_ctx.ownPrivileges() : QString();
    for (int p = 0; p < 15; ++p)
        c[p]->setChecked(p < privileges.size() && privileges.at(p) == u'1');
    show();
    raise();
}

void TfrmProfile::applyPage(const QString &text)
{
    const QStringList f = parseProfilePage(text);
    ImgTMP = f.value(1);
    for (int i = 0; i < 7; ++i)
        edtP[i]->setText(f.value(7 + i));
    edtP[7]->setText(f.value(2));
    mmoABT->setPlainText(aboutMeForWindow(f.value(14)));
    lblAExp->setText(f.value(15));
    emit pageApplied();
}

void TfrmProfile::ChangeState(int status)
{
    StateInd = status;
    selectItem(itemOfStatusCode(status));
}

void TfrmProfile::setIcon(int icon)
{
    m_icon = qBound(0, icon, kLastIcon);
    const QPixmap picture = userIcon(m_icon);
    if (picture.isNull())
        lblIcon->setText(QString::number(m_icon));
    else
        lblIcon->setPixmap(picture);
}

void TfrmProfile::selectItem(int item)
{
    for (int i = 0; i < kStatusItems; ++i)
        Op[i]->setChecked(i == item);
}

int TfrmProfile::selectedItem() const
{
    for (int i = 0; i < kStatusItems; ++i)
        if (Op[i]->isChecked())
            return i;
    return -1;
}

void TfrmProfile::ok()
{
    const QString own = m_ctx.ownName();
    const QString room = m_ctx.room();
    switch (tabs->currentIndex()) {
    case 0: {
        const int item = selectedItem();
        if (m_hooks.setRejectPrivate)
            m_hooks.setRejectPrivate(chknpvt->isChecked());
        m_ctx.send(iconLine(own, room, m_icon));
        m_ctx.send(stateLine(own, room, item < 0 ? 0 : statusCodeOfItem(item)));
        break;
    }
    case 1: {
        ProfileTexts t;
        t.realName = edtP[0]->text();
        t.gender = edtP[1]->text();
        t.birthdate = edtP[2]->text();
        t.nationality = edtP[3]->text();
        t.livesIn = edtP[4]->text();
        t.relationship = edtP[5]->text();
        t.work = edtP[6]->text();
        t.mood = edtP[7]->text();
        t.aboutMe = mmoABT->toPlainText();
        m_ctx.send(accountLine(t, ImgTMP, own));
        break;
    }
    default:
        if (edtNPW1->text() != edtNPW2->text()) {
            const QString message = passwordCheckMessage(PasswordCheck::Mismatch, m_ctx.language());
            if (!message.isEmpty() && m_hooks.notice)
                m_hooks.notice(message);
            return;
        }
        m_ctx.send(passwordAccountLine(edtCPW->text(), edtACD->text(), edtNPW1->text(), edtNPW2->text(), own));
        break;
    }
    close();
}

void TfrmProfile::uploadPicture(const QString &file)
{
    auto *source = new QFile(file);
    if (!source->open(QIODevice::ReadOnly)) {
        delete source;
        return;
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image1\"; filename=\"%1\"").arg(QFileInfo(file).fileName()));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("file"));
    part.setBodyDevice(source);
    source->setParent(multi);
    multi->append(part);
    QNetworkReply *reply = m_net->post(QNetworkRequest(QUrl(m_ctx.uploadBase + kPictureUploadPath)), multi);
    multi->setParent(reply);
    m_uploading = true;
    btnUpload->setEnabled(false);
    barUpload->setValue(0);
    barUpload->show();
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        barUpload->setMaximum(total > 0 ? int(total / 1024) + 1 : 0);
        barUpload->setValue(int(sent / 1024));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_uploading = false;
        btnUpload->setEnabled(true);
        barUpload->hide();
        if (reply->error() == QNetworkReply::NoError) {
            ImgTMP = uploadedPicture(QString::fromUtf8(reply->readAll()));
            if (m_hooks.notice)
                m_hooks.notice(kUploadDone);
        }
        emit uploadFinished();
    });
}

} // namespace tarnelo::admin
