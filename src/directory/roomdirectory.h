#pragma once
#include "directorypage.h"
#include "favourites.h"
#include "tilemodels.h"

#include "session/pagefailure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

namespace tarnelo::directory {

// Everything the directory window shows and does, without the window: the two page
// requests, the kept rows, the selected network, tabs, search and favourites. The
// window draws the three tile models and the state below and forwards clicks here.
class RoomDirectory : public QObject {
    Q_OBJECT
public:
    enum class Tab { Home, Second, Favourites };

    struct Options {
        QString directoryBase; // host of the "/Rooms/" pages, as a URL
        QString site;          // the product's web site
        QString favouritesPath;
        int startDelayMs = 2500;
        int refreshMs = 120000;
        // A page that sends nothing for this long counts as failed, so that the
        // user hears about it instead of watching "Loading ..." for good.
        int requestTimeoutMs = 15000;
        // After a failure the list is asked for again by itself, the pause doubling
        // from the first to the last value and staying there.
        int retryFirstMs = 2000;
        int retryMaxMs = 60000;
    };

    explicit RoomDirectory(Options options, QObject *parent = nullptr);
    ~RoomDirectory() override;

    // How an address reaches the system's URL handling; the window passes the
    // desktop's URL opener. Its failures are ignored.
    void setOpener(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }

    // Loads the favourites and starts the start-up and refresh timers.
    void start();

    // Actions of the window.
    void chooseLanguage(const QString &code); // "1" Arabic, "2" English
    void refresh();
    void clickNetwork(const QString &id);
    void showTab(Tab tab);
    void search(const QString &text);            // Enter in the search field
    void searchTextChanged(const QString &text); // an emptied field returns to the tab
    void toggleFavourite(const QString &number);
    void openRoom(const QString &number, const QString &port);
    void openSalesRoom();
    void openSite();
    // Asks again at once for the list that failed (the Retry button).
    void retry();

    // The two replies, as lines of the page body.
    void handleNetworkPage(const QStringList &lines);
    void handleRoomPage(const QStringList &lines);

    // Shown state.
    NetworkTileModel *networkTiles() { return &m_networkTiles; }
    RoomTileModel *roomTiles() { return &m_roomTiles; }
    RoomTileModel *resultTiles() { return &m_resultTiles; }
    bool loadingVisible() const { return m_loadingVisible; }
    QString loadingText() const;
    // The last request failed and nothing has come since: the central panel says what
    // failed and where, and offers to try again.
    bool failureVisible() const { return m_failure && m_loadingVisible && !m_languageChoiceVisible; }
    const std::optional<PageFailure> &failure() const { return m_failure; }
    QString failureText() const;     // what could not be reached, and what to check
    QString failureReason() const;   // why, in one sentence
    QString retryStatusText() const; // the next automatic try, or the one on its way
    QString retryCaption() const;    // the button
    QString retryAccessibleName() const;
    bool retryScheduled() const { return m_retryTimer.isActive(); }
    int lastRetryPauseMs() const { return m_retryTimer.interval(); }
    bool languageChoiceVisible() const { return m_languageChoiceVisible; }
    bool resultsVisible() const { return m_resultsVisible; }
    bool resultsTitleVisible() const { return m_resultsTitleVisible; }
    const QString &resultsTitle() const { return m_resultsTitle; }
    // A search that found nothing: the results panel shows this message instead of tiles.
    bool noResultsVisible() const { return m_resultsVisible && !m_noResultsQuery.isEmpty(); }
    QString noResultsText() const;
    QString usersTotalText() const;
    QString roomsTotalText() const;
    qint64 totalUsers() const { return m_totalUsers; }
    qint64 totalRooms() const { return m_totalRooms; }
    bool arabic() const { return m_lang == QLatin1String("1"); }
    const QString &lang() const { return m_lang; }
    Tab activeTab() const { return m_tab; }

    // Kept state.
    const QList<NetworkRow> &networkRows() const { return m_networks; }
    const QList<RoomRow> &roomRows() const { return m_rooms; }
    const QString &NetTEXT() const { return m_selected; }
    const QString &VAAAL() const { return m_pending; }
    const Favourites &favourites() const { return m_favourites; }
    bool requestPending() const { return m_reply != nullptr; }
    QUrl lastRequestUrl() const { return m_lastUrl; }

    static QString roomAddress(const QString &number, const QString &port);
    const QString hrf = QStringLiteral("tarnelo"); // the URL scheme of the client

signals:
    void viewChanged();     // anything shown above changed
    void languageChanged(); // captions must be rewritten
    void requestFinished(bool ok);

private:
    void startupTimerFired();
    void applyLanguage(const QString &code);
    void request(const QString &marker);
    void replyFinished(QNetworkReply *reply, const QString &marker);
    void selectNetwork();
    void showRoomsOf(const QString &network);
    void rebuildNetworkTiles(const QString &type);
    void showFavourites();
    void switchTab(Tab tab, const QString &type, const QString &network);
    bool roomBelongs(const RoomRow &room, const QString &network) const;
    void abortPending();
    void requestFailed(const PageFailure &failure);
    void requestSucceeded();

    Options m_options;
    std::function<bool(const QUrl &)> m_opener;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_lastUrl;
    QTimer m_startTimer;
    QTimer m_refreshTimer;
    QTimer m_retryTimer;
    std::optional<PageFailure> m_failure;
    int m_nextRetryPauseMs = 0;

    Favourites m_favourites;
    NetworkTileModel m_networkTiles;
    RoomTileModel m_roomTiles;
    RoomTileModel m_resultTiles;

    QList<NetworkRow> m_networks;
    QList<RoomRow> m_rooms;
    QString m_selected;
    QString m_pending;
    QString m_lang = QStringLiteral("1");
    Tab m_tab = Tab::Home;
    qint64 m_totalUsers = 0;
    qint64 m_totalRooms = 0;
    bool m_loadingVisible = true;
    bool m_languageChoiceVisible = false;
    bool m_resultsVisible = false;
    bool m_resultsTitleVisible = false;
    QString m_resultsTitle;
    QString m_noResultsQuery; // the last search when it found nothing
};

} // namespace tarnelo::directory
