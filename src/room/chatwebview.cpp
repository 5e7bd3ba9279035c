#include "chatwebview.h"

#include "chatsafety.h"
#include "session/assets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <algorithm>

namespace tarnelo::chat {

namespace {

// Lets through the shell and the assets beside the program, and pictures from
// the installation's own origins (scheme, host and port); blocks
// everything else (remote scripts, styles, frames, other ports of the same host,
// other files on the disk).
class ChatRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void allowOrigins(const QStringList &origins)
    {
        const QMutexLocker lock(&m_mutex);
        for (const QString &origin : origins) {
            if (!origin.isEmpty() && !m_origins.contains(origin))
                m_origins << origin;
        }
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        bool allow = false;
        if (scheme == u"file") {
            allow = isAsset(url.toLocalFile());
        } else if (scheme == u"http" || scheme == u"https") {
            const QMutexLocker lock(&m_mutex);
            allow =
                info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage && isAllowedPicture(url, m_origins);
        } else if (scheme == u"data") {
            allow = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage;
        }
        if (!allow)
            info.block(true);
    }

private:
    static bool isAsset(const QString &path)
    {
        const QString root = QFileInfo(tarnelo::assetRoot()).canonicalFilePath();
        const QString file = QFileInfo(path).canonicalFilePath();
        return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
    }

    QMutex m_mutex;
    QStringList m_origins;
};

ChatRequestGuard *g_guard = nullptr;

QString jsString(const QString &text)
{
    // A JSON array of one string is a valid JavaScript expression; take its element.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString out = QString::fromUtf8(json.mid(1, json.size() - 2));
    out.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    out.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return out;
}

} // namespace

// ---------------------------------------------------------------- page

ChatWebPage::ChatWebPage(QWebEngineProfile *profile, const QUrl &shell, QObject *parent)
    : QWebEnginePage(profile, parent), m_shell(shell)
{
}

bool ChatWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // The shell itself, again on every clear; never anything else, in no frame.
    return isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_shell;
}

QWebEnginePage *ChatWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

void ChatWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) {}

// ---------------------------------------------------------------- view

QWebEngineProfile *ChatWebView::chatProfile()
{
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile(QCoreApplication::instance()); // off the record: nothing on disk
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setSpellCheckEnabled(false);
        g_guard = new ChatRequestGuard(p);
        p->setUrlRequestInterceptor(g_guard);
        QWebEngineSettings *s = p->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, true); // the shell's click channel
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
        // Pictures from the service; the guard lets nothing else of the network in.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true); // the pictures; the guard limits them
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
        s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        return p;
    }();
    return profile;
}

void ChatWebView::allowPictureOrigins(const QStringList &origins)
{
    chatProfile();
    g_guard->allowOrigins(origins);
}

QUrl ChatWebView::shellUrl()
{
    return QUrl::fromLocalFile(QFileInfo(tarnelo::assetPath(QStringLiteral("web/1.html"))).absoluteFilePath());
}

ChatWebView::ChatWebView(ChatDocument &document, const QStringList &pictureOrigins, QWidget *parent)
    : QWebEngineView(parent), m_document(&document)
{
    allowPictureOrigins(pictureOrigins);
    setPage(new ChatWebPage(chatProfile(), shellUrl(), this));
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    connect(this, &QWebEngineView::loadFinished, this, &ChatWebView::onLoadFinished);
    connect(this, &QWebEngineView::titleChanged, this, &ChatWebView::onTitleChanged);
    connect(&document, &ChatDocument::appended, this, &ChatWebView::onAppended);
    connect(&document, &ChatDocument::reloaded, this, &ChatWebView::onReloaded);
    connect(&document, &ChatDocument::directionChanged, this, &ChatWebView::onDirection);
    // A new page starts at the profile's zoom: the system font's holds for each.
    connect(this, &QWebEngineView::loadFinished, this, [this] { setZoomFactor(zoomForFont(QApplication::font())); });
    setZoomFactor(zoomForFont(QApplication::font()));
    loadShell();
}

qreal ChatWebView::zoomForFont(const QFont &font)
{
    const qreal size = font.pointSizeF();
    return size > 0 ? std::clamp(size / 9.0, 1.0, 5.0) : 1.0;
}

bool ChatWebView::event(QEvent *event)
{
    if (event->type() == QEvent::ApplicationFontChange) // the desktop's font changed
        setZoomFactor(zoomForFont(QApplication::font()));
    return QWebEngineView::event(event);
}

void ChatWebView::copySelection()
{
    triggerPageAction(QWebEnginePage::Copy);
}

QString ChatWebView::coloursJson() const
{
    if (!m_document)
        return QStringLiteral("{}");
    const ScrollColours &c = m_document->scrollColours();
    const QJsonObject o{{QStringLiteral("arrow"), c.arrow},
                        {QStringLiteral("light3d"), c.light3d},
                        {QStringLiteral("darkShadow"), c.darkShadow},
                        {QStringLiteral("face"), c.face},
                        {QStringLiteral("highlight"), c.highlight},
                        {QStringLiteral("shadow"), c.shadow},
                        {QStringLiteral("track"), c.track}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void ChatWebView::run(const QString &script)
{
    m_inFlight = true;
    const quint64 generation = m_generation;
    QPointer<ChatWebView> self(this);
    page()->runJavaScript(script, [self, generation](const QVariant &) {
        if (!self || generation != self->m_generation)
            return;
        self->m_inFlight = false;
        if (!self->m_pending.empty() || self->m_replace ||
            (self->m_document && self->m_pageCount < self->m_document->count()))
            self->scheduleFlush();
    });
}

namespace {
QString jsonList(std::deque<QString>::const_iterator from, std::deque<QString>::const_iterator to)
{
    QJsonArray entries;
    for (auto it = from; it != to; ++it)
        entries.append(*it);
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact))
        .replace(QChar(0x2028), QStringLiteral("\\u2028"))
        .replace(QChar(0x2029), QStringLiteral("\\u2029"));
}
} // namespace

void ChatWebView::renderNewest(qsizetype count)
{
    if (!m_document)
        return;
    m_pending.clear();
    m_pendingScroll = false;
    m_replace = false;
    const auto &snippets = m_document->snippets();
    count = std::min<qsizetype>(count, m_document->count());
    m_pageCount = count;
    run(QStringLiteral("window.tarneloChat && tarneloChat.reset(%1, %2, %3, %4);")
            .arg(jsonList(snippets.end() - count, snippets.end()), coloursJson(),
                 QString::number(m_document->historyLimit()),
                 m_document->isRightToLeft() ? QStringLiteral("true") : QStringLiteral("false")));
}

ChatWebView::~ChatWebView()
{
    // A page that goes answers its pending scripts at once. Let that happen here,
    // while this view is still whole and the answers can see that they are stale,
    // not later among the children of a half-destroyed widget.
    ++m_generation;
    qDeleteAll(findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly));
}

void ChatWebView::loadShell()
{
    m_pending.clear();
    m_pendingScroll = false;
    m_replace = false;
    m_inFlight = false;
    m_pageCount = 0;
    ++m_generation;
    m_ready = false;
    m_loading = true;
    load(shellUrl());
}

void ChatWebView::recycle()
{
    // After a flood the renderer keeps what it once used. A new page in a new
    // renderer, drawn from the document, gives it back; the old page goes with its
    // renderer.
    m_flooded = false;
    m_burst = 0;
    ++m_recycles;
    QWebEnginePage *old = page();
    setPage(new ChatWebPage(chatProfile(), shellUrl(), this));
    if (old)
        old->deleteLater();
    loadShell();
}

void ChatWebView::onLoadFinished(bool ok)
{
    // A navigation the page refused also ends in a failed load; the shell that
    // is showing stays usable then. Any completed load of the shell (ours, or a
    // reload from inside) gets the whole document drawn again.
    const bool ours = m_loading;
    m_loading = false;
    if (ok) {
        m_ready = true;
        ++m_generation;
        m_inFlight = false;
        // The newest screenful at once, the rest of the document behind it.
        renderNewest(kQuickDraw);
    } else if (ours) {
        m_ready = false;
    }
    if (ours || ok)
        emit shellLoaded(ok);
}

void ChatWebView::markFlooded()
{
    if (m_flooded)
        return;
    m_flooded = true;
    if (!m_quiet) {
        m_quiet = new QTimer(this);
        m_quiet->setSingleShot(true);
        m_quiet->setInterval(kQuietMs);
        connect(m_quiet, &QTimer::timeout, this, &ChatWebView::recycle);
    }
    m_quiet->start();
}

void ChatWebView::onAppended(const QString &snippet, bool scroll)
{
    if (!m_ready || !m_document)
        return; // the whole document is drawn once the shell is there
    // A burst (no pause of kQuietMs) larger than the document is a flood even when
    // the page kept up with it: it has turned its whole content over, and its
    // renderer keeps what that cost.
    if (!m_burstClock.isValid() || m_burstClock.elapsed() >= kQuietMs)
        m_burst = 0;
    m_burstClock.start();
    if (++m_burst > m_document->historyLimit())
        markFlooded();
    if (m_flooded)
        m_quiet->start();
    m_pendingScroll = m_pendingScroll || scroll;
    if (m_replace)
        return; // the next batch draws the newest entries as they are then
    // A busy room sends many lines while the page still draws the last batch; they
    // wait and go together. Once more are waiting than a large batch (or than the
    // document holds), the page gets the newest entries anew instead: a batch the
    // page takes long to draw would hold back the newest line.
    m_pending.push_back(snippet);
    if (static_cast<qsizetype>(m_pending.size()) > std::min<qsizetype>(m_document->historyLimit(), kLargestBatch)) {
        m_pending.clear();
        m_replace = true;
    }
    scheduleFlush();
}

void ChatWebView::scheduleFlush()
{
    if (m_flushQueued || m_inFlight)
        return;
    m_flushQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_flushQueued = false;
        if (!m_inFlight)
            sendBatch();
    });
}

void ChatWebView::flushPending()
{
    sendBatch();
}

void ChatWebView::sendBatch()
{
    if (!m_ready || !m_document) {
        m_pending.clear();
        m_replace = false;
        return;
    }
    if (m_replace) {
        // The newest screenful first, so that the page catches up at once; the older
        // entries follow behind it while the room is calmer.
        // So many lines while one batch was drawn are a flood, not a busy room: once
        // it is over, the page is given up for a fresh one (see recycle()).
        ++m_replacements;
        markFlooded();
        m_quiet->start();
        renderNewest(kQuickDraw);
        return;
    }
    if (!m_pending.empty()) {
        QStringList list;
        for (const QString &snippet : m_pending)
            list << jsString(snippet);
        const bool scroll = m_pendingScroll;
        m_pageCount = std::min<qsizetype>(m_document->historyLimit(), m_pageCount + qsizetype(m_pending.size()));
        m_pending.clear();
        m_pendingScroll = false;
        run(QStringLiteral("window.tarneloChat && tarneloChat.addMany([%1], %2, %3, %4);")
                .arg(list.join(QLatin1Char(',')), scroll ? QStringLiteral("true") : QStringLiteral("false"),
                     coloursJson(), QString::number(m_document->historyLimit())));
        return;
    }
    // Older entries the page does not hold yet, in front of what it holds.
    const qsizetype missing = m_document->count() - m_pageCount;
    if (missing <= 0)
        return;
    const qsizetype chunk = std::min<qsizetype>(missing, kQuickDraw);
    const auto &snippets = m_document->snippets();
    const auto end = snippets.begin() + missing;
    m_pageCount += chunk;
    run(QStringLiteral("window.tarneloChat && tarneloChat.prependMany(%1, %2);")
            .arg(jsonList(end - chunk, end), QString::number(m_document->historyLimit())));
}

void ChatWebView::onReloaded()
{
    loadShell();
}

void ChatWebView::onDirection(bool rtl)
{
    if (m_ready)
        page()->runJavaScript(QStringLiteral("window.tarneloChat && tarneloChat.setDirection(%1);")
                                  .arg(rtl ? QStringLiteral("true") : QStringLiteral("false")));
}

void ChatWebView::onTitleChanged(const QString &title)
{
    if (title.isEmpty())
        return;
    // With an empty document title the engine reports the address instead.
    const QUrl address = url();
    if (title == address.toString() || title == address.toDisplayString() ||
        title == address.toString(QUrl::RemoveScheme) || title == address.fileName() ||
        title == address.toString(QUrl::PreferLocalFile))
        return;
    page()->runJavaScript(QStringLiteral("document.title = '';"));
    if (title == QStringLiteral("|"))
        emit chatMenuRequested(QCursor::pos());
    else
        emit nameClicked(title);
}

} // namespace tarnelo::chat
