#include "roomdirectory.h"

#include "session/keystore.h"
#include "session/replylimit.h"
#include "session/roomaddress.h"
#include "session/usersettings.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace tarnelo::directory {

namespace {
const QString kNetMarker = QStringLiteral("net");
const QString kRoomMarker = QStringLiteral("Room");
const QString kSalesRoom = QStringLiteral("15003");
} // namespace

RoomDirectory::RoomDirectory(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_favourites(m_options.favouritesPath),
      m_roomTiles(&m_favourites), m_resultTiles(&m_favourites)
{
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(m_options.startDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &RoomDirectory::startupTimerFired);
    m_refreshTimer.setInterval(m_options.refreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &RoomDirectory::refresh);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &RoomDirectory::retry);
    m_nextRetryPauseMs = m_options.retryFirstMs;
}

RoomDirectory::~RoomDirectory()
{
    abortPending();
}

QString RoomDirectory::roomAddress(const QString &number, const QString &port)
{
    return buildRoomAddress(QStringLiteral("tarnelo"), number, port);
}

void RoomDirectory::start()
{
    // A language chosen at an earlier start is the one shown from the first moment;
    // the lists are asked for when the start pause is over.
    KeyStore store(settingsKeyPath());
    if (store.exists()) {
        const QString stored = store.value(QStringLiteral("LANG"));
        if (stored != m_lang)
            applyLanguage(stored);
    }
    m_loadingVisible = true;
    m_favourites.load();
    m_startTimer.start();
    m_refreshTimer.start();
    emit viewChanged();
}

void RoomDirectory::startupTimerFired()
{
    KeyStore store(settingsKeyPath());
    if (store.exists()) {
        applyLanguage(store.value(QStringLiteral("LANG")));
        m_pending = kNetMarker;
        request(kNetMarker);
    } else {
        // A list asked for before now (an early refresh) must not close the question.
        abortPending();
        m_retryTimer.stop();
        m_pending.clear();
        applyLanguage(QStringLiteral("1"));
        m_languageChoiceVisible = true;
        m_loadingVisible = true; // the question sits on the central panel
    }
    emit viewChanged();
}

void RoomDirectory::applyLanguage(const QString &code)
{
    m_lang = code;
    m_networkTiles.setArabic(arabic());
    m_roomTiles.setArabic(arabic());
    m_resultTiles.setArabic(arabic());
    emit languageChanged();
}

QString RoomDirectory::usersTotalText() const
{
    return QString::number(m_totalUsers) + (arabic() ? QStringLiteral(" مستخدم ") : QStringLiteral(" Users "));
}

QString RoomDirectory::roomsTotalText() const
{
    return QString::number(m_totalRooms) + (arabic() ? QStringLiteral(" غرفة ") : QStringLiteral(" Rooms "));
}

void RoomDirectory::chooseLanguage(const QString &code)
{
    applyLanguage(code);
    m_languageChoiceVisible = false;
    m_loadingVisible = true;
    KeyStore store(settingsKeyPath());
    store.setValue(QStringLiteral("LANG"), code);
    store.sync(); // a store that cannot be written only costs the choice at the next start
    m_networkTiles.clear();
    m_selected.clear();
    m_pending = kNetMarker;
    request(kNetMarker);
    emit viewChanged();
}

void RoomDirectory::refresh()
{
    // While the language is being asked for there is nothing to refresh yet, and a
    // list arriving would close the choice without an answer.
    if (m_languageChoiceVisible)
        return;
    m_loadingVisible = true;
    m_selected.clear();
    m_pending = kNetMarker;
    m_resultsVisible = false;
    request(kNetMarker);
    m_networkTiles.clear();
    emit viewChanged();
}

void RoomDirectory::abortPending()
{
    if (QNetworkReply *old = m_reply) {
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
}

void RoomDirectory::request(const QString &marker)
{
    // One request at a time: a new one replaces the one still on its way, and a try
    // that was waiting for its pause is this one.
    abortPending();
    m_retryTimer.stop();
    const QDateTime now = QDateTime::currentDateTime();
    m_lastUrl = marker == kNetMarker ? networkListUrl(m_options.directoryBase, arabic(), now)
                                     : roomListUrl(m_options.directoryBase, arabic(), now);
    QNetworkRequest req(m_lastUrl);
    req.setTransferTimeout(m_options.requestTimeoutMs);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network.get(req);
    limitReply(reply, replycap::kDirectoryPage);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, marker] { replyFinished(reply, marker); });
}

void RoomDirectory::replyFinished(QNetworkReply *reply, const QString &marker)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A failed request, an error page included, leaves the rows as they were; the
    // user is told what failed and the request is made again after a pause.
    const bool failed = reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300));
    if (failed || marker != m_pending) {
        if (failed && marker == m_pending)
            requestFailed(pageFailureOf(*reply, m_options.requestTimeoutMs));
        emit requestFinished(false);
        return;
    }
    requestSucceeded();
    const QStringList lines =
        pageLines(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    if (marker == kNetMarker)
        handleNetworkPage(lines);
    else
        handleRoomPage(lines);
    emit requestFinished(true);
}

void RoomDirectory::requestFailed(const PageFailure &failure)
{
    m_failure = failure;
    m_retryTimer.start(m_nextRetryPauseMs);
    m_nextRetryPauseMs = std::min(m_nextRetryPauseMs * 2, m_options.retryMaxMs);
    emit viewChanged();
}

void RoomDirectory::requestSucceeded()
{
    m_retryTimer.stop();
    m_nextRetryPauseMs = m_options.retryFirstMs;
    if (m_failure) {
        m_failure.reset();
        emit viewChanged();
    }
}

void RoomDirectory::retry()
{
    m_retryTimer.stop();
    if (m_languageChoiceVisible)
        return;
    if (m_pending.isEmpty()) {
        refresh();
        return;
    }
    request(m_pending);
    emit viewChanged(); // the panel now says that a try is on its way
}

QString RoomDirectory::loadingText() const
{
    return arabic() ? QStringLiteral("... تحميل") : QStringLiteral("Loading ...");
}

QString RoomDirectory::failureText() const
{
    if (!m_failure)
        return QString();
    const QString where = siteAddress(m_failure->url);
    return arabic()
               ? QStringLiteral("تعذر الوصول إلى قائمة الغرف على %1 — تحقق من الشبكة أو من ملف tarnelo.ini").arg(where)
               : QStringLiteral("Cannot reach the room list at %1 — check the network or the tarnelo.ini file.")
                     .arg(where);
}

QString RoomDirectory::failureReason() const
{
    return m_failure ? pageFailureReason(*m_failure, arabic()) : QString();
}

QString RoomDirectory::retryStatusText() const
{
    if (!m_failure)
        return QString();
    if (!m_retryTimer.isActive())
        return arabic() ? QStringLiteral("جارٍ إعادة المحاولة ...") : QStringLiteral("Trying again ...");
    const qint64 seconds = std::max<qint64>(1, (m_retryTimer.remainingTime() + 999) / 1000);
    return arabic() ? QStringLiteral("محاولة جديدة بعد %1 ثانية").arg(seconds)
                    : QStringLiteral("Next try in %1 s").arg(seconds);
}

QString RoomDirectory::retryCaption() const
{
    return arabic() ? QStringLiteral("إعادة المحاولة") : QStringLiteral("Retry");
}

QString RoomDirectory::retryAccessibleName() const
{
    return arabic() ? QStringLiteral("إعادة محاولة تحميل قائمة الغرف") : QStringLiteral("Retry loading the room list");
}

void RoomDirectory::handleNetworkPage(const QStringList &lines)
{
    m_networks.clear();
    m_tab = Tab::Home;
    m_networkTiles.clear();
    for (const QString &line : lines) {
        const auto row = parseNetworkRow(line);
        if (!row)
            continue;
        m_networks.append(*row);
        if (row->type == QLatin1String("0"))
            m_networkTiles.addOnTop(*row);
    }
    selectNetwork();
    emit viewChanged();
}

void RoomDirectory::handleRoomPage(const QStringList &lines)
{
    m_rooms.clear();
    m_totalUsers = 0;
    m_totalRooms = 0;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const auto row = parseRoomRow(*it);
        if (!row)
            continue;
        m_totalUsers += row->count.toLongLong();
        ++m_totalRooms;
        m_rooms.append(*row);
    }
    // Featured rooms normally; the rooms of whichever network is selected if the
    // user moved on while the list was on its way.
    showRoomsOf(m_selected.isEmpty() ? kFeaturedNetwork : m_selected);
    selectNetwork();
    emit viewChanged();
}

bool RoomDirectory::roomBelongs(const RoomRow &room, const QString &network) const
{
    return network == kFeaturedNetwork ? room.size == kFeaturedSize : room.network == network;
}

void RoomDirectory::showRoomsOf(const QString &network)
{
    QList<RoomRow> rows;
    for (const RoomRow &room : m_rooms)
        if (roomBelongs(room, network))
            rows.append(room);
    m_roomTiles.clear();
    m_roomTiles.addOnTop(rows);
}

void RoomDirectory::selectNetwork()
{
    if (!m_selected.isEmpty()) {
        m_networkTiles.setSelected(m_selected);
        m_loadingVisible = false;
        return;
    }
    m_selected = kFeaturedNetwork;
    m_pending = kRoomMarker;
    request(kRoomMarker);
}

void RoomDirectory::clickNetwork(const QString &id)
{
    if (id.isEmpty() || id == m_selected)
        return;
    m_selected = id;
    showRoomsOf(id);
    selectNetwork();
    emit viewChanged();
}

void RoomDirectory::rebuildNetworkTiles(const QString &type)
{
    m_networkTiles.clear();
    for (const NetworkRow &row : m_networks)
        if (row.type == type)
            m_networkTiles.addOnTop(row);
}

void RoomDirectory::switchTab(Tab tab, const QString &type, const QString &network)
{
    if (m_tab == tab)
        return;
    m_resultsVisible = false;
    m_tab = tab;
    m_loadingVisible = true;
    m_selected.clear();
    rebuildNetworkTiles(type);
    m_selected = network;
    showRoomsOf(network);
    selectNetwork();
    emit viewChanged();
}

void RoomDirectory::showTab(Tab tab)
{
    switch (tab) {
    case Tab::Home:
        switchTab(Tab::Home, QStringLiteral("0"), kFeaturedNetwork);
        break;
    case Tab::Second:
        switchTab(Tab::Second, QStringLiteral("1"), kSecondTabNetwork);
        break;
    case Tab::Favourites:
        m_tab = Tab::Favourites;
        showFavourites();
        emit viewChanged();
        break;
    }
}

void RoomDirectory::showFavourites()
{
    m_resultsVisible = true;
    m_resultsTitleVisible = false;
    m_noResultsQuery.clear();
    QList<RoomRow> rows;
    for (const RoomRow &room : m_rooms)
        for (const QString &number : m_favourites.numbers())
            if (number == room.number)
                rows.append(room);
    m_resultTiles.clear();
    m_resultTiles.addOnTop(rows);
}

void RoomDirectory::search(const QString &text)
{
    if (text.isEmpty())
        return;
    // Names are compared without tatweel, the query too: a name typed as it is
    // shown, tatweel and all, must still find its room. Case does not count:
    // people type "cafe" for "Cafe" (Arabic letters have no case to ignore). Both
    // names of a room are searched, whatever the interface's language: a room is
    // known by either.
    const QString query = withoutTatweel(text);
    QList<RoomRow> rows;
    if (!query.isEmpty()) {
        for (const RoomRow &room : m_rooms)
            if (withoutTatweel(room.nameAr).contains(query, Qt::CaseInsensitive) ||
                withoutTatweel(room.nameEn).contains(query, Qt::CaseInsensitive))
                rows.append(room);
    }
    m_resultTiles.clear();
    m_resultTiles.addOnTop(rows);
    // With nothing found the panel still covers the columns and says so: leaving
    // the rooms of the tab in view would read as if they all matched.
    m_resultsVisible = true;
    m_noResultsQuery = rows.isEmpty() ? text : QString();
    if (!rows.isEmpty()) {
        m_resultsTitle =
            arabic() ? QStringLiteral("نتائج البحث : ") + text : QStringLiteral("Search Results : ") + text;
        m_resultsTitleVisible = true;
    } else {
        m_resultsTitleVisible = false; // an old title over an empty panel would name the wrong search
    }
    emit viewChanged();
}

QString RoomDirectory::noResultsText() const
{
    if (!noResultsVisible())
        return QString();
    return arabic() ? QStringLiteral("لا توجد غرفة تطابق البحث : ") + m_noResultsQuery
                    : QStringLiteral("No room matches the search : ") + m_noResultsQuery;
}

void RoomDirectory::searchTextChanged(const QString &text)
{
    if (!text.isEmpty())
        return;
    if (m_tab == Tab::Favourites)
        showFavourites();
    else
        m_resultsVisible = false;
    emit viewChanged();
}

void RoomDirectory::toggleFavourite(const QString &number)
{
    if (number.isEmpty())
        return;
    if (!m_favourites.contains(number))
        m_favourites.append(number);
    else
        m_favourites.removeAll(number);
    m_favourites.save(); // errors are ignored: the list in memory stays right for this run
    m_roomTiles.favouritesChanged();
    m_resultTiles.favouritesChanged();
    emit viewChanged();
}

void RoomDirectory::openRoom(const QString &number, const QString &port)
{
    if (m_opener)
        (void)m_opener(QUrl(buildRoomAddress(hrf, number, port)));
}

void RoomDirectory::openSalesRoom()
{
    openRoom(kSalesRoom, kSalesRoom);
}

void RoomDirectory::openSite()
{
    if (m_opener && !m_options.site.isEmpty())
        (void)m_opener(QUrl(m_options.site));
}

} // namespace tarnelo::directory
