/*
 * Shows another user's public profile in a fixed-size window. load() fetches the page, and
 * applyPage() fills the counters, rows and about-me, then starts a one-shot timer whose timeout
 * runs loadPicture(). loadPicture() fetches the picture and hands it to resizeimage(). A white
 * loading panel covers the window from load() until the picture is shown or there is none to
 * fetch; on failure it stays up with a reason until double-clicked. Every load() bumps
 * m_generation, and reply handlers that see another value return untouched.
 */
#include "profileviewer.h"

#include "profile.h"
#include "room/chatsafety.h"
#include "session/escapeclose.h"
#include "session/pagefailure.h"
#include "session/pagetext.h"
#include "session/picturecheck.h"
#include "session/replylimit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {
// Column 0 is Arabic and column 1 English; rows follow captions[]: four counters, then the seven
// profile rows.
const char *const kCaptions[11][2] = {
    {"عدد الزوار", "Visitor"},    {"التواجد", "Availability"},
    {"مدة التحدث", "Talk Time"},  {"حظر", "Bans"},
    {"الاسم :", "Real Name :"},   {"الجنس :", "Gender :"},
    {"الميلاد :", "Birthdate :"}, {"الجنسية :", "Birth place :"},
    {"مقيم في :", "Lives in :"},  {"الحالة :", "Relationship :"},
    {"العمل :", "Work :"},
};

// Plain text, so markup inside a profile field shows literally instead of being rendered.
QLabel *plainLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

TfrmUserProfile::TfrmUserProfile(AdminContext context, QWidget *parent) : QWidget(parent), m_ctx(std::move(context))
{
    closeOnEscape(this);
    setObjectName(QStringLiteral("TfrmUserProfile"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(441, 576);
    m_net = new QNetworkAccessManager(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(4);
    imgBack = new QLabel(this);
    imgBack->setFixedSize(426, 178);
    imgBack->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgBack);
    auto *top = new QHBoxLayout;
    ppic = new QLabel(this);
    ppic->setFixedSize(160, 160);
    ppic->setFrameShape(QFrame::Box);
    top->addWidget(ppic);
    auto *counters = new QGridLayout;
    lblUN = plainLabel(this);
    counters->addWidget(lblUN, 0, 0, 1, 2);
    // Pointers to the members, so the loop creates each value label straight into its field.
    QLabel **values[4] = {&lblViews, &lblDuration, &lblTalkTime, &lblBans};
    for (int i = 0; i < 4; ++i) {
        captions[i] = new QLabel(this);
        *values[i] = plainLabel(this);
        (*values[i])->setText(QStringLiteral("0"));
        counters->addWidget(captions[i], 1 + i, 0);
        counters->addWidget(*values[i], 1 + i, 1);
    }
    top->addLayout(counters, 1);
    layout->addLayout(top);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    for (int i = 0; i < 7; ++i) {
        captions[4 + i] = new QLabel(this);
        rows[i] = plainLabel(this);
        grid->addWidget(captions[4 + i], i, 0);
        grid->addWidget(rows[i], i, 1);
    }
    layout->addLayout(grid);
    mmoAbout = new QPlainTextEdit(this);
    mmoAbout->setReadOnly(true);
    mmoAbout->setFixedHeight(52);
    layout->addWidget(mmoAbout, 1);
    btnOk = new QPushButton(this);
    layout->addWidget(btnOk, 0, Qt::AlignCenter);
    connect(btnOk, &QPushButton::clicked, this, &QWidget::close);

    // Not in any layout: it is placed over the whole window by hand here and in resizeEvent, and
    // raised in load() so it covers everything else.
    pnlLoading = new QWidget(this);
    pnlLoading->setAutoFillBackground(true);
    QPalette white = pnlLoading->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlLoading->setPalette(white);
    auto *loadingLayout = new QVBoxLayout(pnlLoading);
    busy = new QProgressBar(pnlLoading);
    // A 0–0 range makes the bar an indeterminate busy indicator.
    busy->setRange(0, 0);
    lblLoadState = plainLabel(pnlLoading);
    lblLoadState->setObjectName(QStringLiteral("lblLoadState"));
    lblLoadState->setWordWrap(true);
    lblLoadState->setAlignment(Qt::AlignCenter);
    lblLoadState->hide();
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(busy);
    loadingLayout->addWidget(lblLoadState);
    loadingLayout->addStretch(1);
    pnlLoading->installEventFilter(this);
    pnlLoading->setGeometry(rect());

    tmrPicture.setSingleShot(true);
    tmrPicture.setInterval(1500);
    connect(&tmrPicture, &QTimer::timeout, this, &TfrmUserProfile::loadPicture);
    applyLanguage();
}

void TfrmUserProfile::applyLanguage()
{
    setWindowTitle(text(m_ctx, "الملف الشخصي", "User Profile"));
    for (int i = 0; i < 11; ++i)
        captions[i]->setText(text(m_ctx, kCaptions[i][0], kCaptions[i][1]));
    btnOk->setText(text(m_ctx, "موافق", "OK"));
    mmoAbout->setAccessibleName(text(m_ctx, "نبذة", "About")); // for screen readers: it has no caption
    // Runs at construction and again on every load(), so a language change reaches the next
    // profile; without a language function the layout is left-to-right.
    setLayoutDirection(m_ctx.language && m_ctx.language() == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}

void TfrmUserProfile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    pnlLoading->setGeometry(rect());
}

bool TfrmUserProfile::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click hides the panel whatever it shows, revealing the profile behind a failed
    // picture.
    if (watched == pnlLoading && event->type() == QEvent::MouseButtonDblClick)
        pnlLoading->hide();
    return QWidget::eventFilter(watched, event);
}

bool TfrmUserProfile::isLoading() const
{
    return pnlLoading->isVisible();
}

void TfrmUserProfile::load(const QString &nickname, const QString &url)
{
    applyLanguage();
    lblUN->setText(nickname);
    Url = url;
    // Clearing Img and stopping the timer keeps the previous profile's pending picture from being
    // fetched for this one.
    Img.clear();
    tmrPicture.stop();
    lblLoadState->hide();
    lblLoadState->clear();
    busy->show();
    pnlLoading->show();
    pnlLoading->raise();
    // Each reply keeps the generation it started with, and any later load() makes it stale.
    const quint64 generation = ++m_generation;
    QNetworkReply *reply = m_net->get(QNetworkRequest(QUrl(url)));
    limitReply(reply, replycap::kProfilePage);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            // A failed page leaves the panel up with the reason and never starts the picture
            // timer.
            showLoadState(pageFailureReason(pageFailureOf(*reply, 0), arabic()));
            return;
        }
        applyPage(pageBodyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });
    show();
    raise();
}

void TfrmUserProfile::applyPage(const QString &text)
{
    const QStringList f = parseProfilePage(text);
    // Field 3 is views, 4 and 5 durations, 6 bans, 7 to 13 the rows, 14 the about-me and 1 the
    // picture address; a missing field gives an empty string.
    lblViews->setText(viewerField(f.value(3)));
    const QString language = m_ctx.language ? m_ctx.language() : QString();
    lblDuration->setText(durationForViewer(viewerField(f.value(4)), language));
    lblTalkTime->setText(durationForViewer(viewerField(f.value(5)), language));
    lblBans->setText(viewerField(f.value(6)));
    for (int i = 0; i < 7; ++i)
        rows[i]->setText(viewerField(f.value(7 + i)));
    mmoAbout->setPlainText(aboutMeForViewer(f.value(14)));
    Img = f.value(1);
    tmrPicture.start();
    emit pageApplied();
}

void TfrmUserProfile::loadPicture()
{
    // Only the installation's own hosts: a profile must not make us fetch from anywhere.
    const auto safe = Img.isEmpty() ? std::nullopt : chat::safePictureUrl(Img, m_ctx.pictureHosts);
    // With no address, or a host outside m_ctx.pictureHosts, the panel hides and no request is
    // made.
    if (!safe) {
        pnlLoading->hide();
        return;
    }
    // Not incremented, so a load() started before this reply finishes makes the picture stale.
    const quint64 generation = m_generation;
    QNetworkReply *reply = m_net->get(QNetworkRequest(QUrl(Img)));
    limitReply(reply, replycap::kPictureBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        // A picture that cannot be shown leaves the panel, saying why, until it is
        // double-clicked.
        if (replyOverLimit(reply)) {
            // Checked before the error state, so an over-limit reply always gets the size refusal.
            PictureCheck tooLarge;
            tooLarge.verdict = PictureCheck::Verdict::TooLarge;
            showLoadState(pictureRefusalText(tooLarge, replycap::kPictureBytes, arabic()));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            showLoadState(pageFailureReason(pageFailureOf(*reply, 0), arabic()));
            return;
        }
        PictureCheck check;
        const QImage picture = decodeCheckedPicture(reply->readAll(), replycap::kPictureBytes, &check);
        // A null image means decodeCheckedPicture refused the data; check holds its verdict for
        // the message.
        if (picture.isNull()) {
            showLoadState(pictureRefusalText(check, replycap::kPictureBytes, arabic()));
            return;
        }
        resizeimage(picture);
    });
}

bool TfrmUserProfile::arabic() const
{
    return m_ctx.language && m_ctx.language() == QLatin1String("1");
}

void TfrmUserProfile::showLoadState(const QString &text)
{
    // Only the busy bar hides; the panel stays visible, which is what isLoading() reports.
    busy->hide();
    lblLoadState->setText(text);
    lblLoadState->show();
}

QString TfrmUserProfile::loadState() const
{
    // Empty while the label is hidden, which load() ensures until a failure is shown.
    return lblLoadState->isHidden() ? QString() : lblLoadState->text();
}

void TfrmUserProfile::resizeimage(const QImage &picture)
{
    const QRect at = fitPicture(picture.size());
    // Black square; whatever the fitted rectangle leaves uncovered, such as the bands around a
    // landscape picture, stays black.
    QImage box(160, 160, QImage::Format_RGB32);
    box.fill(Qt::black);
    {
        // The painter's scope ends before the copy, so drawing is finished when m_box takes the
        // image.
        QPainter p(&box);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(at, picture);
    }
    m_box = box;
    ppic->setPixmap(QPixmap::fromImage(box));
    // The header gets the unfitted picture scaled to cover 426 × 178 with its aspect kept, centred
    // by the label's alignment.
    imgBack->setPixmap(
        QPixmap::fromImage(picture).scaled(imgBack->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    // Hiding the panel here is what ends loading on success.
    pnlLoading->hide();
    emit pictureShown();
}

} // namespace tarnelo::admin
