#pragma once
// The own-webcam window `TfrmMyCam`: the preview, the camera choice, the options to
// accept or reject everyone, the viewers and the request panel. It shows the request
// lists of `CamPublishing` and turns clicks into their answers; the pictures come from
// a `FrameSource`.

#include <QWidget>
#include <functional>

#include "webcam.h"

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace tarnelo::media {

class FrameSource;

class TfrmMyCam : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 205;
    static constexpr int kHeightWithRequests = 244;
    static constexpr int kWidth = 420;

    TfrmMyCam(CamPublishing &publishing, QWidget *parent = nullptr);

    // The source whose pictures the preview shows, and whether it is the test picture
    // (the note under the preview says so) or a machine without a camera.
    void setSource(FrameSource *source, bool testPicture);
    void showOffline();
    // Fills the camera button and its menu (at most ten) and shows the first name.
    void setCameras(const QStringList &names);
    // "1" Arabic, anything else English: the texts this window builds itself.
    void applyLanguage(const QString &code);
    // Shows the first pending request and the count, or hides the panel.
    void refreshRequests();
    void refreshViewers();

    QLabel *Label7 = nullptr; // title strip
    QToolButton *btnClose = nullptr;
    QLabel *imgPreview = nullptr;
    QLabel *lblCamNote = nullptr; // no camera / test picture
    QToolButton *btnCamera = nullptr;
    QMenu *mnuCameras = nullptr;
    QCheckBox *chkAALL = nullptr;
    QCheckBox *chkRALL = nullptr;
    QListWidget *UL = nullptr;
    QPushButton *btnKick = nullptr;
    QFrame *pnlRequest = nullptr;
    QLabel *IC = nullptr;
    QLabel *lblRequester = nullptr;
    QLabel *lblID = nullptr;
    QLabel *pnlCount = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnReject = nullptr;
    QPushButton *btnIgnore = nullptr;

signals:
    void closeRequested();
    void cameraChosen(int index);
    void acceptClicked();
    void rejectClicked();
    void ignoreClicked();
    void kickClicked(const QString &viewer);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPicture(const QImage &image);
    void updateNote();
    void blink();

    CamPublishing &m_publishing;
    FrameSource *m_source = nullptr;
    bool m_testPicture = false;
    bool m_noCamera = false;
    QString m_language = QStringLiteral("2");
    qreal m_scale = 1; // the design's pixels grown with a larger desktop font
    QTimer *m_blink = nullptr;
    bool m_blinkOn = false;
};

} // namespace tarnelo::media
