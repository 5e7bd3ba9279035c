/*
 * The own profile window, TfrmProfile, has three tabs: General (status item, icon, private-message
 * refusal and read-only privilege boxes), Edit Profile (texts, about-me, picture upload) and
 * Password. open() fills General at once from the context and hooks and fetches the own profile
 * page; that reply fills Edit Profile through applyPage(). ok() sends the lines for the current
 * tab and closes. The window does not delete itself, so open() is called again to reuse it. ImgTMP
 * holds the picture address from the page or a finished upload and is sent with the account line.
 */
#include "profilewindow.h"

#include "session/replylimit.h"
#include "titlestrip.h"

#include "session/loginwindow.h"
#include "session/pagetext.h"
#include "session/escapeclose.h"

#include <QCheckBox>
#include <QEvent>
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
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {
// Maximum lengths of the eight Edit Profile boxes in box order; 38 is the mood box.
const int kEditLengths[8] = {20, 20, 20, 15, 15, 15, 20, 38};
// The captions of the Edit Profile boxes, in box order (the mood box last).
const char *const kEditCaptions[8] = {"Label15", "Label16", "Label17", "Label18",
                                      "Label19", "Label20", "Label21", "Label14"};

// Returns the widget so creation, naming and assignment fit in one expression.
template <typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
} // namespace

TfrmProfile::TfrmProfile(AdminContext context, ProfileHooks hooks, QWidget *parent)
    : QWidget(parent), m_ctx(std::move(context)), m_hooks(std::move(hooks))
{
    closeOnEscape(this);
    // The texts come from the language rows of the profile window, by these names.
    setObjectName(QStringLiteral("TfrmProfile"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_net = new QNetworkAccessManager(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    lblTitle = titleStrip(this, QStringLiteral("lblTitle"));
    layout->addWidget(lblTitle);
    // Tab order matters: ok() treats index 0 as General, 1 as Edit Profile and anything else as
    // Password.
    tabs = named(new QTabWidget(this), QStringLiteral("PTab"));
    tabs->addTab(buildGeneral(), QString());
    tabs->addTab(buildEdit(), QString());
    tabs->addTab(buildPassword(), QString());
    layout->addWidget(tabs, 1);
    auto *buttons = new QHBoxLayout;
    btnOK = named(new QPushButton(this), QStringLiteral("btnOK"));
    btnCancel = named(new QPushButton(this), QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK sends and closes; Cancel only closes, sending nothing.
    connect(btnOK, &QPushButton::clicked, this, &TfrmProfile::ok);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // The design's width; a larger desktop font widens it as far as the captions need
    // (the layout's minimum is the window's).
    resize(325, sizeHint().height());
    showPictureState();
}

QWidget *TfrmProfile::buildGeneral()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    // Fifteen privilege names in two columns.
    grid->setContentsMargins(4, 6, 4, 6);
    lblname = named(new QLabel(page), QStringLiteral("lblname"));
    lblname->setTextFormat(Qt::PlainText);
    grid->addWidget(lblname, 0, 0, 1, 3);
    for (int i = 0; i < kStatusItems; ++i) {
        // An item and its caption, both clickable.
        Op[i] = named(new QRadioButton(page), QStringLiteral("Op%1").arg(i + 1));
        // Exclusivity is kept by selectItem() instead, which also lets no item be checked, as
        // after a status code that has no item.
        Op[i]->setAutoExclusive(false);
        Label[i] = named(new QLabel(page), QStringLiteral("Label%1").arg(i + 1));
        Label[i]->installEventFilter(this);
        auto *item = new QHBoxLayout;
        item->setSpacing(2);
        item->addWidget(Op[i]);
        item->addWidget(Label[i], 1);
        // Items 0 to 2 fill grid row 1 and items 3 to 5 row 2, one per column.
        grid->addLayout(item, 1 + i / 3, i % 3);
        connect(Op[i], &QRadioButton::clicked, this, [this, i] { selectItem(i); });
    }
    btnPrevIcon = named(new QPushButton(QStringLiteral("<"), page), QStringLiteral("btnPrevIcon"));
    lblIcon = named(new QLabel(page), QStringLiteral("lblIcon"));
    lblIcon->setAlignment(Qt::AlignCenter);
    btnNextIcon = named(new QPushButton(QStringLiteral(">"), page), QStringLiteral("btnNextIcon"));
    grid->addWidget(btnPrevIcon, 3, 0);
    grid->addWidget(lblIcon, 3, 1);
    grid->addWidget(btnNextIcon, 3, 2);
    // Both buttons wrap, so "<" on icon 0 goes to 44.
    connect(btnPrevIcon, &QPushButton::clicked, this, [this] { setIcon(previousIcon(m_icon)); });
    connect(btnNextIcon, &QPushButton::clicked, this, [this] { setIcon(nextIcon(m_icon)); });
    chknpvt = named(new QCheckBox(page), QStringLiteral("chknpvt"));
    grid->addWidget(chknpvt, 4, 0, 1, 3);
    Label[6] = named(new QLabel(page), QStringLiteral("Label7"));
    grid->addWidget(Label[6], 5, 0, 1, 3);
    auto *permissions = new QGridLayout;
    permissions->setVerticalSpacing(0);
    permissions->setHorizontalSpacing(2);
    for (int p = 0; p < 15; ++p) {
        c[p] = named(new QCheckBox(page), QStringLiteral("c%1").arg(p + 1));
        // Display only: open() checks them from the privilege string, and the user cannot change
        // them.
        c[p]->setEnabled(false);
        // Two columns, so the fifteen boxes take eight rows, the last holding only c15.
        permissions->addWidget(c[p], p / 2, p % 2);
    }
    grid->addLayout(permissions, 6, 0, 1, 3);
    return page;
}

bool TfrmProfile::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on one of the six captions selects its item, like a click on its radio
    // button.
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < kStatusItems; ++i)
            if (watched == Label[i])
                selectItem(i);
    return QWidget::eventFilter(watched, event);
}

QWidget *TfrmProfile::buildEdit()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    for (int i = 0; i < 8; ++i) {
        // The eighth box, the mood, is named "SetEdtP9" instead of continuing the edtP sequence.
        edtP[i] = named(new QLineEdit(page), i < 7 ? QStringLiteral("edtP%1").arg(i + 1) : QStringLiteral("SetEdtP9"));
        edtP[i]->setMaxLength(kEditLengths[i]);
        form->addRow(named(new QLabel(page), QString::fromLatin1(kEditCaptions[i])), edtP[i]);
    }
    mmoABT = named(new QPlainTextEdit(page), QStringLiteral("mmoABT"));
    mmoABT->setFixedHeight(70);
    connect(mmoABT, &QPlainTextEdit::textChanged, this, [this] {
        // At most 140 characters, as the box allows.
        const QString t = mmoABT->toPlainText();
        if (t.size() > 140) {
            // The blocker keeps setPlainText from firing textChanged again; a 200-character paste
            // keeps its first 140.
            QSignalBlocker block(mmoABT);
            mmoABT->setPlainText(t.left(140));
        }
    });
    form->addRow(named(new QLabel(page), QStringLiteral("lbl1")), mmoABT);
    btnUpload = named(new QPushButton(page), QStringLiteral("btnUpload"));
    barUpload = named(new QProgressBar(page), QStringLiteral("barUpload"));
    barUpload->hide();
    lblNoAVT = named(new QLabel(page), QStringLiteral("lblNoAVT"));
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(btnUpload);
    pictureRow->addWidget(barUpload, 1);
    pictureRow->addWidget(lblNoAVT, 1);
    form->addRow(named(new QLabel(page), QStringLiteral("Label13")), pictureRow);
    lblAExp = named(new QLabel(page), QStringLiteral("lblAExp"));
    lblAExp->setTextFormat(Qt::PlainText);
    form->addRow(named(new QLabel(page), QStringLiteral("Label12")), lblAExp);
    connect(btnUpload, &QPushButton::clicked, this, [this] {
        // Without a choosePicture hook, or when it returns an empty path, nothing is uploaded.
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
    // Dialog order: current password, account code, new password, confirmation; all four hide
    // their input.
    QLineEdit **fields[4] = {&edtCPW, &edtACD, &edtNPW1, &edtNPW2};
    const char *const names[4] = {"edtCPW", "edtACD", "edtNPW1", "edtNPW2"};
    const char *const captions[4] = {"Label8", "Label11", "Label9", "Label10"};
    const int lengths[4] = {20, 15, 20, 20};
    for (int i = 0; i < 4; ++i) {
        *fields[i] = named(new QLineEdit(page), QString::fromLatin1(names[i]));
        (*fields[i])->setMaxLength(lengths[i]);
        (*fields[i])->setEchoMode(QLineEdit::Password);
        form->addRow(named(new QLabel(page), QString::fromLatin1(captions[i])), *fields[i]);
    }
    return page;
}

void TfrmProfile::applyLanguage()
{
    // The title copies lblTitle's text as it is when this runs.
    setWindowTitle(lblTitle->text());
    // One table has no hint for these two boxes; the other language's must not stay.
    const bool arabic = m_ctx.language && m_ctx.language() == QLatin1String("1");
    if (!arabic)
        edtP[1]->setPlaceholderText(QStringLiteral("Gender"));
    else
        edtP[7]->setPlaceholderText(QStringLiteral("المزاج"));
}

void TfrmProfile::showPictureState()
{
    // Visible only while there is no picture address and no upload is running.
    lblNoAVT->setVisible(ImgTMP.isEmpty() && !m_uploading);
}

void TfrmProfile::open()
{
    // Cleared first, so if the page never arrives the account line carries no stale picture.
    ImgTMP.clear();
    showPictureState();
    const QString own = m_ctx.ownName();
    // Always the first-view page with the current time as hhmmss; the addressName hook, when set,
    // replaces defaultAddressName.
    lastPageRequest = m_ctx.webBase + QStringLiteral("get-setting-color.php?name=") +
                      (m_ctx.addressName ? m_ctx.addressName(own) : defaultAddressName(own)) +
                      QStringLiteral("&time=") + QTime::currentTime().toString(QStringLiteral("hhmmss"));
    const quint64 generation = ++m_generation;
    QNetworkReply *reply = m_net->get(QNetworkRequest(QUrl(lastPageRequest)));
    limitReply(reply, replycap::kProfilePage);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        // An over-limit page only raises a notice here; whether the body is applied then rests on
        // the reply's error state.
        if (replyOverLimit(reply) && m_hooks.notice)
            m_hooks.notice(overLimitText(LimitedContent::Page, replyLimit(reply),
                                         m_ctx.language && m_ctx.language() == QLatin1String("1")));
        // On any error the Edit Profile boxes keep their current contents.
        if (reply->error() != QNetworkReply::NoError)
            return;
        applyPage(pageBodyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });

    // General is set up now, without waiting for the page.
    applyLanguage();
    const QString rank = m_ctx.ownRank();
    const QString badge = m_ctx.ownBadge ? m_ctx.ownBadge() : QStringLiteral("0");
    tabs->setCurrentIndex(0);
    // With badge "0", which is also the fallback when no ownBadge function is set, the tab bar is
    // hidden, so only General can be used.
    tabs->tabBar()->setVisible(profileTabsShown(badge));
    const NameStyle style = nameStyle(rank);
    lblname->setText(own);
    lblname->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                               .arg(style.colour, style.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    Label[6]->setVisible(style.permissionsShown);
    for (QCheckBox *box : c)
        box->setVisible(style.permissionsShown);
    setFixedHeight(profileWindowHeight(badge, rank));
    setIcon(m_hooks.ownIcon ? m_hooks.ownIcon() : 0);
    chknpvt->setChecked(m_hooks.rejectsPrivate && m_hooks.rejectsPrivate());
    // Reselects the item of the stored status code, clearing every item if that code has none.
    ChangeState(StateInd);
    const QString privileges = m_ctx.ownPrivileges ? m_ctx.ownPrivileges() : QString();
    // Character p checks box p + 1 when it is '1'; a short string leaves the rest unchecked, so
    // "101" checks c1 and c3 only.
    for (int p = 0; p < 15; ++p)
        c[p]->setChecked(p < privileges.size() && privileges.at(p) == u'1');
    show();
    raise();
}

void TfrmProfile::applyPage(const QString &text)
{
    const QStringList f = parseProfilePage(text);
    // Field 1 is the picture, 7 to 13 the first seven boxes, 2 the mood, 14 the about-me and 15
    // lblAExp; this about-me skips the name decoding the viewer applies.
    ImgTMP = f.value(1);
    for (int i = 0; i < 7; ++i)
        edtP[i]->setText(f.value(7 + i));
    edtP[7]->setText(f.value(2));
    mmoABT->setPlainText(aboutMeForWindow(f.value(14)));
    lblAExp->setText(f.value(15));
    showPictureState();
    emit pageApplied();
}

void TfrmProfile::ChangeState(int status)
{
    StateInd = status;
    // An unknown code gives item -1, which unchecks every item.
    selectItem(itemOfStatusCode(status));
}

void TfrmProfile::setIcon(int icon)
{
    // Out-of-range values are clamped, so 50 shows icon 44; a null pixmap falls back to the number
    // as text.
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
        // The private-message setting goes to its hook first, and both lines are sent every time,
        // changed or not.
        if (m_hooks.setRejectPrivate)
            m_hooks.setRejectPrivate(chknpvt->isChecked());
        m_ctx.send(iconLine(own, room, m_icon));
        // With no item checked, status 0 is sent.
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
        // The picture is whatever ImgTMP holds: empty when neither the page nor an upload supplied
        // one.
        m_ctx.send(accountLine(t, ImgTMP, own));
        break;
    }
    default:
        // On a mismatch the notice, if the language has one, is shown and the window stays open
        // for correction.
        if (edtNPW1->text() != edtNPW2->text()) {
            const QString message = passwordCheckMessage(PasswordCheck::Mismatch, m_ctx.language());
            if (!message.isEmpty() && m_hooks.notice)
                m_hooks.notice(message);
            return;
        }
        // The passwordChangeSent hook runs only when send() reports success and the hook is set.
        if (m_ctx.send(passwordAccountLine(edtCPW->text(), edtACD->text(), edtNPW1->text(), edtNPW2->text(), own)) &&
            m_ctx.passwordChangeSent)
            m_ctx.passwordChangeSent(edtCPW->text(), edtNPW1->text());
        break;
    }
    // Reached from every tab except a password mismatch.
    close();
}

void TfrmProfile::uploadPicture(const QString &file)
{
    auto *source = new QFile(file);
    // An unreadable file is dropped without a notice.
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
    // The file belongs to the multipart, which is then given to the reply, so both go when the
    // reply is deleted.
    source->setParent(multi);
    multi->append(part);
    QNetworkReply *reply = m_net->post(QNetworkRequest(QUrl(m_ctx.uploadBase + kPictureUploadPath)), multi);
    limitReply(reply, replycap::kUploadAnswer);
    multi->setParent(reply);
    m_uploading = true;
    btnUpload->setEnabled(false);
    barUpload->setValue(0);
    barUpload->show();
    showPictureState();
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // Counts in KiB, and the +1 keeps the maximum above the value: 5000 bytes give maximum 5
        // and a final value of 4. An unknown total of 0 gives maximum 0, a busy indicator.
        barUpload->setMaximum(total > 0 ? int(total / 1024) + 1 : 0);
        barUpload->setValue(int(sent / 1024));
    });
    // No generation check: an upload's result applies even after the window was reopened.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_uploading = false;
        btnUpload->setEnabled(true);
        barUpload->hide();
        if (reply->error() == QNetworkReply::NoError) {
            // A reply without the markers sets ImgTMP to empty and still shows the done notice; on
            // an error ImgTMP keeps its value and no notice appears.
            ImgTMP = uploadedPicture(QString::fromUtf8(reply->readAll()));
            if (m_hooks.notice)
                m_hooks.notice(uploadDoneText(m_ctx.language ? m_ctx.language() : QString()));
        }
        showPictureState();
        // Emitted after success and failure alike.
        emit uploadFinished();
    });
}

} // namespace tarnelo::admin
