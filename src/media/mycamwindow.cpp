/*
 * The own webcam window: a preview of the picture source, a camera menu, Accept All and Reject All
 * switches, the viewer list with a Kick button, and a request panel for the first pending watch
 * request. It reads the lists from CamPublishing and writes only its two flags; presses leave as
 * signals for the owner to act on. While requests wait, the window grows by the panel's height and
 * the panel blinks. The owner fills it through setSource, setCameras and applyLanguage.
 */
#include "mycamwindow.h"

#include "camerasource.h"
#include "session/assets.h"
#include "session/windowdrag.h"
#include "session/escapeclose.h"
#include "session/textscale.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace tarnelo::media {

namespace {

// Used for every label whose text can come from another user.
QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // names from the network
    return label;
}

// rankStyle decides bold and colour for a rank; only this widget's font and palette change.
void styleByRank(QWidget *widget, const QString &rank)
{
    const auto style = rankStyle(rank);
    if (!style)
        return; // other ranks keep the style the label had
    QFont font = widget->font();
    font.setBold(style->bold);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(style->colour));
    widget->setPalette(palette);
}

QPixmap avatar(const QString &icon)
{
    // The icon is read as a number, so a text that is no number loads ua/0.png; a missing file
    // gives a null pixmap, returned unscaled.
    QPixmap picture(assetPath(QStringLiteral("ua/%1.png").arg(icon.toInt())));
    return picture.isNull() ? picture : picture.scaled(26, 26, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TfrmMyCam::TfrmMyCam(CamPublishing &publishing, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_publishing(publishing)
{
    closeOnEscape(this);
    setObjectName(QStringLiteral("TfrmMyCam"));
    setWindowTitle(QStringLiteral("Webcam"));
    // Read once: every geometry here and in refreshRequests uses this one value.
    m_scale = textScale();
    setFixedSize(scaledPixels(kWidth, m_scale), scaledPixels(kHeight, m_scale));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#TfrmMyCam { background: #F4F4F4; border: 1px solid #7A7A7A; }"));

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("pnlTitle"));
    strip->setGeometry(scaledRect(0, 0, kWidth, 22, m_scale));
    strip->setStyleSheet(QStringLiteral("#pnlTitle { background: #3A5A8C; }"));
    Label7 = plainLabel(strip, "Label7");
    Label7->setText(QStringLiteral("Webcam"));
    Label7->setGeometry(scaledRect(6, 2, 300, 18, m_scale));
    Label7->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    auto *drag = new WindowDrag(this); // the title strip moves the window
    drag->attach(strip);
    drag->attach(Label7);
    btnClose = new QToolButton(strip);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("x"));
    btnClose->setGeometry(scaledRect(kWidth - 24, 1, 22, 20, m_scale));
    // The x button and closeEvent both only emit closeRequested; the owner does the closing.
    connect(btnClose, &QToolButton::clicked, this, &TfrmMyCam::closeRequested);

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setGeometry(scaledRect(4, 26, 200, 150, m_scale));
    // Whatever picture arrives is stretched to the 200 by 150 preview area.
    imgPreview->setScaledContents(true);
    imgPreview->setStyleSheet(QStringLiteral("background: black;"));
    lblCamNote = plainLabel(this, "lblCamNote");
    lblCamNote->setGeometry(scaledRect(4, 178, 200, 24, m_scale));
    lblCamNote->setWordWrap(true);
    lblCamNote->setAlignment(Qt::AlignCenter);
    lblCamNote->setStyleSheet(QStringLiteral("color: #A00000; font-size: 11px;"));
    lblCamNote->hide();

    btnCamera = new QToolButton(this);
    btnCamera->setObjectName(QStringLiteral("btnCamera"));
    btnCamera->setGeometry(scaledRect(210, 26, 206, 24, m_scale));
    btnCamera->setPopupMode(QToolButton::InstantPopup);
    mnuCameras = new QMenu(btnCamera);
    btnCamera->setMenu(mnuCameras);

    chkAALL = new QCheckBox(this);
    chkAALL->setObjectName(QStringLiteral("chkAALL"));
    chkAALL->setText(QStringLiteral("Accept All"));
    chkAALL->setGeometry(scaledRect(210, 54, 100, 20, m_scale));
    chkRALL = new QCheckBox(this);
    chkRALL->setObjectName(QStringLiteral("chkRALL"));
    chkRALL->setText(QStringLiteral("Reject All"));
    chkRALL->setGeometry(scaledRect(314, 54, 100, 20, m_scale));
    // The switches only write CamPublishing's flags; nothing in this window reads them back.
    connect(chkAALL, &QCheckBox::toggled, this, [this](bool on) { m_publishing.acceptAll = on; });
    connect(chkRALL, &QCheckBox::toggled, this, [this](bool on) { m_publishing.rejectAll = on; });

    UL = new QListWidget(this);
    UL->setObjectName(QStringLiteral("UL"));
    UL->setGeometry(scaledRect(210, 78, 206, 96, m_scale));
    UL->setIconSize(QSize(20, 20));
    btnKick = new QPushButton(this);
    btnKick->setObjectName(QStringLiteral("btnKick"));
    btnKick->setText(QStringLiteral("Kick"));
    btnKick->setGeometry(scaledRect(210, 178, 80, 22, m_scale));
    btnKick->setEnabled(false);
    // Kick follows the current row; refreshViewers turns it off again after each rebuild.
    connect(UL, &QListWidget::currentRowChanged, this, [this](int row) { btnKick->setEnabled(row >= 0); });
    // A current row that is no longer selected does not count, and the button turns itself off
    // instead of emitting. The name comes from the item's UserRole data, set in refreshViewers.
    connect(btnKick, &QPushButton::clicked, this, [this] {
        QListWidgetItem *item = UL->currentItem();
        if (!item || !item->isSelected()) {
            btnKick->setEnabled(false);
            return;
        }
        emit kickClicked(item->data(Qt::UserRole).toString());
    });

    pnlRequest = new QFrame(this);
    pnlRequest->setObjectName(QStringLiteral("pnlRequest"));
    // The panel starts at the normal height, outside the window, until refreshRequests enlarges
    // the window to kHeightWithRequests.
    pnlRequest->setGeometry(scaledRect(0, kHeight, kWidth, kHeightWithRequests - kHeight, m_scale));
    pnlRequest->setAutoFillBackground(true);
    IC = new QLabel(pnlRequest);
    IC->setObjectName(QStringLiteral("IC"));
    IC->setGeometry(scaledRect(6, 6, 26, 26, m_scale));
    lblRequester = plainLabel(pnlRequest, "lblRequester");
    lblRequester->setGeometry(scaledRect(38, 3, 150, 18, m_scale));
    pnlCount = plainLabel(pnlRequest, "pnlCount");
    pnlCount->setGeometry(scaledRect(38, 20, 150, 16, m_scale));
    lblID = plainLabel(pnlRequest, "lblID");
    // Stays hidden; refreshRequests puts the first requester's rank into it.
    lblID->hide();
    btnAccept = new QPushButton(pnlRequest);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnAccept->setText(QStringLiteral("Accept"));
    btnAccept->setGeometry(scaledRect(196, 8, 70, 24, m_scale));
    btnReject = new QPushButton(pnlRequest);
    btnReject->setObjectName(QStringLiteral("btnReject"));
    btnReject->setText(QStringLiteral("Reject"));
    btnReject->setGeometry(scaledRect(270, 8, 70, 24, m_scale));
    btnIgnore = new QPushButton(pnlRequest);
    btnIgnore->setObjectName(QStringLiteral("btnIgnore"));
    btnIgnore->setText(QStringLiteral("Ignore"));
    btnIgnore->setGeometry(scaledRect(344, 8, 70, 24, m_scale));
    connect(btnAccept, &QPushButton::clicked, this, &TfrmMyCam::acceptClicked);
    connect(btnReject, &QPushButton::clicked, this, &TfrmMyCam::rejectClicked);
    connect(btnIgnore, &QPushButton::clicked, this, &TfrmMyCam::ignoreClicked);
    pnlRequest->hide();

    m_blink = new QTimer(this);
    // The panel's background toggles every 500 ms while requests wait.
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, &TfrmMyCam::blink);

    // Every change of the viewer list rebuilds UL.
    connect(&m_publishing, &CamPublishing::viewersChanged, this, &TfrmMyCam::refreshViewers);
}

void TfrmMyCam::setSource(FrameSource *source, bool testPicture)
{
    // Only the old source's connections to this window are cut; the source is neither owned nor
    // stopped here. Each change shows the offline picture until the new source's next frame.
    if (m_source)
        m_source->disconnect(this);
    m_source = source;
    m_testPicture = testPicture;
    showOffline();
    if (m_source)
        connect(m_source, &FrameSource::frameChanged, this, &TfrmMyCam::showPicture);
}

void TfrmMyCam::showOffline()
{
    // `OfflineImage`: what the preview shows until the first picture.
    imgPreview->setPixmap(QPixmap(assetPath(QStringLiteral("icons/webcam/offline.png"))));
}

void TfrmMyCam::setCameras(const QStringList &names)
{
    mnuCameras->clear();
    // Only the first ten names get an action, each with its own index and name. For {"A ", "B"}
    // there are two actions and the button reads "A". An empty list disables the button and brings
    // up the no-camera note.
    for (int i = 0; i < names.size() && i < 10; ++i) {
        QAction *action = mnuCameras->addAction(names.at(i));
        connect(action, &QAction::triggered, this, [this, i, name = names.at(i)] {
            btnCamera->setText(name.trimmed());
            emit cameraChosen(i);
        });
    }
    m_noCamera = names.isEmpty();
    btnCamera->setText(names.isEmpty() ? QString() : names.first().trimmed());
    btnCamera->setEnabled(!names.isEmpty());
    updateNote();
}

void TfrmMyCam::applyLanguage(const QString &code)
{
    m_language = code;
    // Code "1" selects the Arabic texts and right to left; any other code gives English, left to
    // right.
    setLayoutDirection(code == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
    updateNote();
    refreshRequests();
}

void TfrmMyCam::updateNote()
{
    const bool arabic = m_language == QLatin1String("1");
    // The test picture note takes precedence over the no-camera note; with a real camera the note
    // hides.
    if (m_testPicture) {
        lblCamNote->setText(arabic ? QStringLiteral("صورة اختبار متحركة بدل الكاميرا")
                                   : QStringLiteral("Moving test picture instead of a camera"));
        lblCamNote->show();
        // The test picture is not a device: its name follows the language too.
        const QString name = arabic ? QStringLiteral("صورة اختبار") : QStringLiteral("Test picture");
        btnCamera->setText(name);
        for (QAction *action : mnuCameras->actions())
            action->setText(name);
    } else if (m_noCamera) {
        lblCamNote->setText(arabic ? QStringLiteral("لا توجد كاميرا على هذا الجهاز")
                                   : QStringLiteral("No camera was found on this computer"));
        lblCamNote->show();
    } else {
        lblCamNote->hide();
    }
}

void TfrmMyCam::showPicture(const QImage &image)
{
    // Pictures arriving while the window is hidden are dropped, so the preview keeps its last
    // picture until the next frame after showing.
    if (isVisible())
        imgPreview->setPixmap(QPixmap::fromImage(image));
}

// Shows only the first pending request and the total count; three pending requests give "Requests
// to watch: 3". With none pending, the panel hides, blinking stops and the window shrinks back.
void TfrmMyCam::refreshRequests()
{
    const QList<CamRequest> &pending = m_publishing.pending();
    if (pending.isEmpty()) {
        pnlRequest->hide();
        m_blink->stop();
        setFixedSize(scaledPixels(kWidth, m_scale), scaledPixels(kHeight, m_scale));
        return;
    }
    const CamRequest &first = pending.first();
    setFixedSize(scaledPixels(kWidth, m_scale), scaledPixels(kHeightWithRequests, m_scale));
    pnlRequest->show();
    lblRequester->setText(first.name);
    IC->setPixmap(avatar(first.icon));
    lblID->setText(first.rank);
    styleByRank(lblRequester, first.rank);
    const QString count = QString::number(pending.size());
    pnlCount->setText(m_language == QLatin1String("1") ? QStringLiteral("طلبات المشاهدة: ") + count
                                                       : QStringLiteral("Requests to watch: ") + count);
    // Starting an active timer would restart its interval, so it starts only when stopped.
    if (!m_blink->isActive())
        m_blink->start();
}

void TfrmMyCam::refreshViewers()
{
    // Rebuilt from scratch, so the current row is lost and Kick goes off.
    UL->clear();
    for (const CamRequest &viewer : m_publishing.viewers()) {
        auto *item = new QListWidgetItem(QIcon(avatar(viewer.icon)), viewer.name, UL);
        item->setData(Qt::UserRole, viewer.name);
        if (const auto style = rankStyle(viewer.rank)) {
            QFont font = UL->font();
            font.setBold(style->bold);
            item->setFont(font);
            item->setForeground(QColor(style->colour));
        }
    }
    btnKick->setEnabled(false);
}

void TfrmMyCam::blink()
{
    // Nothing toggles while the window or panel is hidden; the timer runs on until refreshRequests
    // finds no request.
    if (!isVisible() || !pnlRequest->isVisible())
        return;
    m_blinkOn = !m_blinkOn;
    QPalette palette = pnlRequest->palette();
    palette.setColor(QPalette::Window, QColor(m_blinkOn ? QStringLiteral("#EFEFEF") : QStringLiteral("#FFFFFF")));
    pnlRequest->setPalette(palette);
}

void TfrmMyCam::closeEvent(QCloseEvent *event)
{
    // Closing goes through the owner, which stops the camera and tells the room.
    event->ignore();
    emit closeRequested();
}

} // namespace tarnelo::media
