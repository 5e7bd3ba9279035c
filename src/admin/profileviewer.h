#pragma once
// The profile viewer `TfrmUserProfile`: another user's public profile as the web
// server returns it, with the picture. Pictures come only from the installation's own
// hosts. Created when first needed, destroyed when closed.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "admincontext.h"

class QLabel;
class QNetworkAccessManager;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tarnelo::admin {

class TfrmUserProfile : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUserProfile(AdminContext context, QWidget *parent = nullptr);

    // Shows the loading panel, loads the page and shows the window.
    void load(const QString &nickname, const QString &url);
    void applyPage(const QString &text);
    void applyLanguage();
    // Shows a picture fitted into the 160 × 160 box and unfitted in the header.
    void resizeimage(const QImage &picture);
    bool isLoading() const;
    // What the loading panel says when the page or the picture could not be shown.
    QString loadState() const;
    QImage boxPicture() const { return m_box; }

    QString Url;
    QString Img;
    QTimer tmrPicture; // one shot, 1500 ms after the page
    QLabel *imgBack = nullptr;
    QLabel *ppic = nullptr;
    QLabel *lblUN = nullptr;
    QLabel *lblViews = nullptr, *lblDuration = nullptr, *lblTalkTime = nullptr, *lblBans = nullptr;
    QLabel *rows[7] = {};      // fields 07 … 13
    QLabel *captions[11] = {}; // four counters, then the seven rows
    QPlainTextEdit *mmoAbout = nullptr;
    QPushButton *btnOk = nullptr;
    QWidget *pnlLoading = nullptr;
    QLabel *lblLoadState = nullptr;

signals:
    void pageApplied();
    void pictureShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadPicture();
    void showLoadState(const QString &text);
    bool arabic() const;

    QProgressBar *busy = nullptr;

    AdminContext m_ctx;
    QNetworkAccessManager *m_net = nullptr;
    quint64 m_generation = 0;
    QImage m_box;
};

} // namespace tarnelo::admin
