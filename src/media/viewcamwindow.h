#pragma once
// A viewer window `TfrmViewCam`: one per watched publisher. The title carries the
// publisher's name; the loading panel shows the request and loading states until the
// first frame, then the video area shows the frames. Sizes 1x, 2x, 3x.

#include <QWidget>
#include <functional>

#include "webcamtransfer.h"

class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;

namespace tarnelo::media {

class TfrmViewCam : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVideoWidth = 174;
    static constexpr int kVideoHeight = 144;

    TfrmViewCam(CamViewer &viewer, QWidget *parent = nullptr);

    void applyLanguage(const QString &code);
    // 1, 2 or 3 times the video area.
    void setScale(int scale);
    int scale() const { return m_scale; }
    // The last picture shown (null before the first).
    const QImage &picture() const { return m_picture; }
    // "Report": the picture shown now, kept as a JPEG file where the user chooses, so
    // that what was seen can be shown to the room's staff (the room has no report line
    // to send it with). The file written, or empty when nothing was written.
    QString saveReport();
    // Asks where the report goes, given a suggested path; empty: the user cancelled. A
    // save dialog unless replaced.
    std::function<QString(const QString &suggested)> chooseReportFile;

    QLabel *lblTitle = nullptr;
    QToolButton *btnClose = nullptr;
    QToolButton *btnNormal = nullptr;
    QToolButton *btn2x = nullptr;
    QToolButton *btn3x = nullptr;
    QToolButton *btnReport = nullptr;
    QFrame *pnlLoading = nullptr;
    QProgressBar *pbMarquee = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *imgVideo = nullptr;

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showState();
    void showFrame(const QByteArray &jpeg);
    void place();

    CamViewer &m_viewer;
    QString m_language = QStringLiteral("2");
    int m_scale = 1;
    QImage m_picture;
};

} // namespace tarnelo::media
