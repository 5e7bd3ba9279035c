/*
 * Builds a frameless, always-on-top viewer window whose title strip, size buttons, loading panel
 * and video area are placed by hand from the current scale. It follows its CamViewer: state
 * changes switch between the loading panel and the video area, and each frame is decoded, checked
 * and shown. A double click on the title strip or title, or a press on the bottom edge, asks the
 * viewer to check for the grant again. Closing only emits closeRequested, which leaves the
 * window's fate to whoever listens.
 */
#include "viewcamwindow.h"

#include "session/assets.h"
#include "session/picturecheck.h"
#include "session/windowdrag.h"
#include "session/escapeclose.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>

namespace tarnelo::media {

namespace {
constexpr int kStrip = 22;
constexpr int kToolBar = 24;
constexpr int kMargin = 2;
constexpr int kBottomEdge = 17; // a click here checks for the grant again
} // namespace

TfrmViewCam::TfrmViewCam(CamViewer &viewer, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_viewer(viewer)
{
    closeOnEscape(this);
    setObjectName(QStringLiteral("TfrmViewCam"));
    setWindowTitle(viewer.publisher());
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#TfrmViewCam { background: #F4F4F4; border: 1px solid #7A7A7A; }"));

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("pnlTitle"));
    strip->setStyleSheet(QStringLiteral("#pnlTitle { background: #3A5A8C; }"));
    // The filter on the strip, and on the title below, turns their double clicks into a grant
    // check.
    strip->installEventFilter(this);
    lblTitle = new QLabel(strip);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText); // a name from the network
    lblTitle->setText(viewer.publisher());
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lblTitle->installEventFilter(this);
    auto *drag = new WindowDrag(this); // the title strip moves the window
    drag->attach(strip);
    drag->attach(lblTitle);
    btnClose = new QToolButton(strip);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("x"));
    connect(btnClose, &QToolButton::clicked, this, &TfrmViewCam::closeRequested);

    // Each button shows its icon when the asset loads, otherwise its short text.
    auto tool = [this](const char *name, const QString &text, const char *picture) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        const QIcon icon(assetPath(QStringLiteral("icons/webcam/") + QLatin1String(picture)));
        if (icon.isNull())
            button->setText(text);
        else
            button->setIcon(icon);
        return button;
    };
    btnNormal = tool("btnNormal", QStringLiteral("1x"), "normal.png");
    btn2x = tool("btn2x", QStringLiteral("2x"), "2x.png");
    btn3x = tool("btn3x", QStringLiteral("3x"), "3x.png");
    btnReport = tool("btnReport", QStringLiteral("!"), "report.png");
    btnReport->setEnabled(false); // until there is a picture to report
    connect(btnReport, &QToolButton::clicked, this, [this] { saveReport(); });
    connect(btnNormal, &QToolButton::clicked, this, [this] { setScale(1); });
    connect(btn2x, &QToolButton::clicked, this, [this] { setScale(2); });
    connect(btn3x, &QToolButton::clicked, this, [this] { setScale(3); });

    pnlLoading = new QFrame(this);
    pnlLoading->setObjectName(QStringLiteral("pnlLoading"));
    pbMarquee = new QProgressBar(pnlLoading);
    pbMarquee->setObjectName(QStringLiteral("pbMarquee"));
    // A range of 0 to 0 makes the bar a busy indicator with no progress value.
    pbMarquee->setRange(0, 0);
    pbMarquee->setTextVisible(false);
    lblStatus = new QLabel(pnlLoading);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setAlignment(Qt::AlignCenter);
    imgVideo = new QLabel(this);
    imgVideo->setObjectName(QStringLiteral("imgVideo"));
    imgVideo->setScaledContents(true);
    imgVideo->setStyleSheet(QStringLiteral("background: black;"));
    imgVideo->hide();

    connect(&m_viewer, &CamViewer::stateChanged, this, &TfrmViewCam::showState);
    connect(&m_viewer, &CamViewer::frame, this, &TfrmViewCam::showFrame);
    // place must run before applyLanguage, because applyLanguage calls showState, which toggles
    // widgets whose geometry is already set.
    place();
    applyLanguage(m_language);
}

void TfrmViewCam::place()
{
    // At 3x the video is 522 × 432, so the window is 526 wide and 22 + 24 + 432 + 17 = 495 high.
    const int w = kVideoWidth * m_scale;
    const int h = kVideoHeight * m_scale;
    const int width = w + 2 * kMargin;
    const int height = kStrip + kToolBar + h + kBottomEdge; // 178 × 207 at 1x
    setFixedSize(width, height);
    // Found by the object name given in the constructor; the strip has no field of its own.
    findChild<QFrame *>(QStringLiteral("pnlTitle"))->setGeometry(0, 0, width, kStrip);
    lblTitle->setGeometry(6, 2, width - 34, 18);
    btnClose->setGeometry(width - 24, 1, 22, 20);
    int x = kMargin;
    // The four buttons sit at x = 2, 30, 58 and 86: 26 wide with a 2-pixel gap.
    for (QToolButton *b : {btnNormal, btn2x, btn3x, btnReport}) {
        b->setGeometry(x, kStrip + 1, 26, kToolBar - 2);
        x += 28;
    }
    const QRect area(kMargin, kStrip + kToolBar, w, h);
    imgVideo->setGeometry(area);
    // The loading panel and the video share one rectangle; showState makes only one of them
    // visible.
    pnlLoading->setGeometry(area);
    pbMarquee->setGeometry(10, area.height() / 2 - 20, area.width() - 20, 12);
    lblStatus->setGeometry(0, area.height() / 2, area.width(), 20);
}

void TfrmViewCam::setScale(int scale)
{
    // Any other value is pulled into range: setScale(5) gives 3 and setScale(0) gives 1.
    m_scale = std::clamp(scale, 1, 3);
    place();
}

void TfrmViewCam::applyLanguage(const QString &code)
{
    m_language = code;
    const bool arabic = code == QLatin1String("1");
    btnNormal->setToolTip(arabic ? QStringLiteral("الحجم العادي") : QStringLiteral("Normal Size"));
    btn2x->setToolTip(arabic ? QStringLiteral("ضعف الحجم") : QStringLiteral("2x Size"));
    btn3x->setToolTip(arabic ? QStringLiteral("ثلاثة أضعاف الحجم") : QStringLiteral("3x Size"));
    btnReport->setToolTip(arabic ? QStringLiteral("إبلاغ") : QStringLiteral("Report"));
    // Pictures and "x" on the buttons: readers say their hints.
    for (QToolButton *button : {btnNormal, btn2x, btn3x, btnReport})
        button->setAccessibleName(button->toolTip());
    btnClose->setAccessibleName(arabic ? QStringLiteral("إغلاق") : QStringLiteral("Close"));
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // Refreshes the status text in the new language.
    showState();
}

void TfrmViewCam::showState()
{
    const bool arabic = m_language == QLatin1String("1");
    // Showing and Ended set no text; in Ended the panel keeps the last status text.
    switch (m_viewer.state()) {
    case CamViewer::State::Requesting:
        lblStatus->setText(arabic ? QStringLiteral("... جاري الطلب") : QStringLiteral("Requesting ..."));
        lblStatus->setStyleSheet(QString());
        break;
    case CamViewer::State::Loading:
        lblStatus->setText(arabic ? QStringLiteral("... تحميل") : QStringLiteral("Loading ..."));
        lblStatus->setStyleSheet(QStringLiteral("color: #008000;"));
        break;
    case CamViewer::State::Showing:
    case CamViewer::State::Ended:
        break;
    }
    // Only Showing reveals the video; every other state, Ended included, shows the loading panel.
    const bool showing = m_viewer.state() == CamViewer::State::Showing;
    pnlLoading->setVisible(!showing);
    imgVideo->setVisible(showing);
}

void TfrmViewCam::showFrame(const QByteArray &jpeg)
{
    // A frame's header is read before the frame: a small file may claim a huge picture.
    const QImage image = decodeCheckedPicture(jpeg, jpeg.size());
    if (image.isNull())
        return; // not a picture we show: the last good one stays
    m_picture = image;
    imgVideo->setPixmap(QPixmap::fromImage(image));
    // Report stays disabled until the first frame that decodes.
    btnReport->setEnabled(true);
}

QString TfrmViewCam::saveReport()
{
    if (m_picture.isNull())
        return {};
    // The publisher's name comes from the network: only letters and digits of it go
    // into the suggested file name.
    QString name;
    // At most 40 characters; each other character becomes an underscore, so "A b!" becomes "A_b_".
    for (const QChar c : m_viewer.publisher().left(40))
        name += c.isLetterOrNumber() ? c : QChar(u'_');
    // Without a pictures folder the suggestion falls back to the home directory.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString suggested =
        QDir(folder.isEmpty() ? QDir::homePath() : folder)
            .filePath(QStringLiteral("%1-%2.jpg")
                          .arg(name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    // A set chooseReportFile replaces the save dialog.
    const QString path = chooseReportFile ? chooseReportFile(suggested)
                                          : QFileDialog::getSaveFileName(this, btnReport->toolTip(), suggested,
                                                                         QStringLiteral("JPEG (*.jpg *.jpeg)"));
    if (path.isEmpty())
        return {};
    QSaveFile file(path);
    // QSaveFile only replaces the target on commit, so an open or save failure leaves any existing
    // file as it was; the JPEG is written at quality 90.
    if (!file.open(QIODevice::WriteOnly) || !m_picture.save(&file, "JPG", 90) || !file.commit())
        return {};
    return path;
}

bool TfrmViewCam::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the base filter, so the drag handling also sees it.
    if (event->type() == QEvent::MouseButtonDblClick)
        m_viewer.checkGrant();
    return QWidget::eventFilter(watched, event);
}

void TfrmViewCam::mousePressEvent(QMouseEvent *event)
{
    // At 1x the window is 207 high, so presses from y = 190 down count as the bottom edge.
    if (event->position().y() >= height() - kBottomEdge)
        m_viewer.checkGrant();
    QWidget::mousePressEvent(event);
}

void TfrmViewCam::closeEvent(QCloseEvent *event)
{
    // The window stays open here; closing is left to the closeRequested listener.
    event->ignore();
    emit closeRequested();
}

} // namespace tarnelo::media
