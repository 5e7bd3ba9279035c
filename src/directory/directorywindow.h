#pragma once
#include "roomdirectory.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QAction;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QPushButton;
class QToolButton;
class QTimer;

namespace tarnelo::directory {

class TfrmCAT;
class TfrmROM;

// Hands an address to the desktop's URL handling; false when nothing took it.
bool openWithDesktop(const QUrl &url);

// The directory window: its own title bar, the menu, the tabs, the search field,
// the totals, the network and room columns, the results panel and the central
// loading panel with the first-run language choice. Everything it shows comes from
// the RoomDirectory; every click goes back to it.
class Tfrmmain : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmmain(RoomDirectory &directory, QWidget *parent = nullptr);

    RoomDirectory &directory() { return m_directory; }

    // Maximise box: the whole screen less the task bar, or back to the size and
    // position it had before.
    void toggleMaximised();
    bool isMaximisedByBox() const { return isMaximized(); }

    QLabel *lblTitle = nullptr;
    QToolButton *btnMenu = nullptr, *btnMin = nullptr, *btnMax = nullptr, *btnClose = nullptr;
    QMenu *mnuMain = nullptr, *mnuLanguage = nullptr;
    QAction *mnuArabic = nullptr, *mnuEnglish = nullptr, *mnuSite = nullptr, *mnuRefresh = nullptr, *mnuSales = nullptr,
            *mnuAbout = nullptr;
    QToolButton *imgHome = nullptr, *imgTab2 = nullptr, *imgFav = nullptr;
    QLineEdit *edtSearch = nullptr;
    QLabel *lblUsers = nullptr, *lblRooms = nullptr;
    QListView *lvNetworks = nullptr, *lvRooms = nullptr, *lvResults = nullptr;
    QWidget *pnlResults = nullptr;
    QLabel *lblResults = nullptr;
    QLabel *lblNoResults = nullptr; // a search that found nothing
    QWidget *pnlLoading = nullptr;
    QLabel *lblLoading = nullptr;
    QLabel *imgLoading = nullptr; // the loading animation
    // A list that could not be fetched: what and where, why, the next try, and a
    // button to try at once.
    QWidget *pnlFailure = nullptr;
    QLabel *lblFailure = nullptr, *lblFailureReason = nullptr, *lblRetryStatus = nullptr;
    QPushButton *btnRetry = nullptr;
    QWidget *pnlLanguage = nullptr;
    QPushButton *btnArabic = nullptr, *btnEnglish = nullptr, *btnFrench = nullptr, *btnTurkish = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildTitleBar(QWidget *bar);
    void applyCaptions();
    void showState();
    void activateTile(QListView *view, const QModelIndex &index);
    QListView *makeColumn(const QString &name, QAbstractItemModel *model, QAbstractItemDelegate *delegate);

    RoomDirectory &m_directory;
    TfrmCAT *m_networkDelegate = nullptr;
    TfrmROM *m_roomDelegate = nullptr;
    TfrmROM *m_resultDelegate = nullptr;
    QWidget *m_titleBar = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_body = nullptr;
    QTimer *m_retryTicker = nullptr; // counts the pause down while a failure is shown
};

} // namespace tarnelo::directory
