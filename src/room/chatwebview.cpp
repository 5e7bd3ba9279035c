#include "chatwebview.h"

#include "chataccessibility.h"
#include "chatannouncer.h"
#include "chatnotice.h"
#include "chatsafety.h"
#include "session/assets.h"
#include "session/picturecheck.h"
#include "session/replylimit.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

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
#include <utility>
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

    bool allowsPicture(const QUrl &url)
    {
        const QMutexLocker lock(&m_mutex);
        return isAllowedPicture(url, m_origins);
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        bool allow = false;
        if (scheme == u"file") {
            allow = isAsset(url.toLocalFile());
        } else if (scheme == QLatin1String(ChatPictureScheme::kName)) {
            // Pictures of the network come only this way, where their size is
            // checked; the page never reads http or https itself.
            allow = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage;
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

// The scheme must be known before the web engine starts, that is before any
// application object exists in some programs: registered when the program loads.
const bool g_pictureSchemeRegistered = [] {
    QWebEngineUrlScheme scheme(ChatPictureScheme::kName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

// Reads a chat picture for the page: only from the installation's origins, without
// redirects, at most replycap::kPictureBytes of it, and hands it over only when its
// header gives a size within the picture caps. Anything else fails the request,
// and the page shows nothing for that picture.
class ChatPictureHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit ChatPictureHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent), m_network(this) {}

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const std::optional<QUrl> source = ChatPictureScheme::sourceOf(job->requestUrl());
        if (!source || !g_guard || !g_guard->allowsPicture(*source)) {
            ++ChatPictureScheme::s_refused;
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QNetworkRequest request(*source);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kTransferTimeoutMs);
        QNetworkReply *reply = m_network.get(request);
        limitReply(reply, replycap::kPictureBytes);
        const QPointer<QWebEngineUrlRequestJob> waiting(job);
        // A page that goes away takes its requests with it: stop reading for them.
        connect(job, &QObject::destroyed, reply, [reply] {
            if (reply->isRunning())
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [reply, waiting] {
            reply->deleteLater();
            if (!waiting)
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
                ++ChatPictureScheme::s_refused;
                waiting->fail(replyOverLimit(reply) ? QWebEngineUrlRequestJob::RequestDenied
                                                    : QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            const QByteArray bytes = reply->readAll();
            const PictureCheck check = checkPicture(bytes, replycap::kPictureBytes);
            // The formats the page decodes itself; any other (a vector picture has
            // no size to check) is not handed over.
            static const QList<QByteArray> shown{"png", "jpeg", "gif", "webp", "bmp", "ico"};
            if (!check.ok() || !shown.contains(check.format)) {
                ++ChatPictureScheme::s_refused;
                waiting->fail(QWebEngineUrlRequestJob::RequestDenied);
                return;
            }
            auto *body = new QBuffer(waiting.data());
            body->setData(bytes);
            body->open(QIODevice::ReadOnly);
            ++ChatPictureScheme::s_served;
            waiting->reply(QByteArray("image/") + check.format, body);
        });
    }

private:
    static constexpr int kTransferTimeoutMs = 20000;
    QNetworkAccessManager m_network;
};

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

// ---------------------------------------------------------------- pictures

std::atomic<int> ChatPictureScheme::s_served{0};
std::atomic<int> ChatPictureScheme::s_refused{0};

QUrl ChatPictureScheme::address(const QUrl &source)
{
    return QUrl(QString::fromLatin1(kName) + QLatin1Char(':') +
                QString::fromLatin1(
                    source.toEncoded().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

std::optional<QUrl> ChatPictureScheme::sourceOf(const QUrl &address)
{
    if (address.scheme() != QLatin1String(kName))
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(address.path(QUrl::FullyEncoded).toLatin1(),
                                       QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QUrl source = QUrl::fromEncoded(*decoded, QUrl::StrictMode);
    if (!source.isValid())
        return std::nullopt;
    return source;
}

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
        p->installUrlSchemeHandler(ChatPictureScheme::kName, new ChatPictureHandler(p));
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
    m_announcer = new ChatAnnouncer(this);
    connect(m_announcer, &ChatAnnouncer::announce, this, &ChatWebView::announce);
    textsForReaders();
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

void ChatWebView::run(const QString &script, void (ChatWebView::*onResult)(const QVariant &))
{
    m_inFlight = true;
    const quint64 generation = m_generation;
    QPointer<ChatWebView> self(this);
    page()->runJavaScript(script, [self, generation, onResult](const QVariant &result) {
        if (!self || generation != self->m_generation)
            return;
        self->m_inFlight = false;
        if (onResult)
            (self.data()->*onResult)(result);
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
    m_announcer->drop(); // a document drawn anew is not read out
    run(QStringLiteral("window.tarneloChat && tarneloChat.reset(%1, %2, %3, %4);")
            .arg(jsonList(snippets.end() - count, snippets.end()), coloursJson(),
                 QString::number(m_document->historyLimit()),
                 m_document->isRightToLeft() ? QStringLiteral("true") : QStringLiteral("false")));
}

void ChatWebView::textsForReaders()
{
    const ChatReaderTexts texts = chatReaderTexts(m_document && m_document->isRightToLeft());
    setAccessibleName(texts.view);
    m_announcer->setManyText(texts.many);
}

void ChatWebView::onNewEntriesRead(const QVariant &result)
{
    const QVariantMap answer = result.toMap();
    m_announcer->arrived(answer.value(QStringLiteral("texts")).toStringList(),
                         answer.value(QStringLiteral("unseen")).toLongLong());
}

void ChatWebView::announce(const QString &text)
{
    // Only the chat in front speaks: a conversation in a tab behind has its own signs.
    if (!isVisible())
        return;
    if (m_ready)
        page()->runJavaScript(QStringLiteral("window.tarneloChat && tarneloChat.say(%1);").arg(jsString(text)));
    if (QWidget *beside = parentWidget()) {
        m_notices.push_back(new ChatNotice(text, beside));
        while (m_notices.size() > kNotices) {
            if (m_notices.front())
                m_notices.front()->deleteLater();
            m_notices.pop_front();
        }
    }
    ++m_announcements;
    emit announced(text);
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
    m_unread = 0;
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
    if (m_replace) {
        ++m_unread;
        return; // the next batch draws the newest entries as they are then
    }
    // A busy room sends many lines while the page still draws the last batch; they
    // wait and go together. Once more are waiting than a large batch (or than the
    // document holds), the page gets the newest entries anew instead: a batch the
    // page takes long to draw would hold back the newest line.
    m_pending.push_back(snippet);
    if (static_cast<qsizetype>(m_pending.size()) > std::min<qsizetype>(m_document->historyLimit(), kLargestBatch)) {
        m_unread += qsizetype(m_pending.size());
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
        m_unread = 0;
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
        const qsizetype unread = std::exchange(m_unread, 0);
        renderNewest(kQuickDraw);
        m_announcer->arrived({}, unread); // readers hear how many came, never each one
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
                     coloursJson(), QString::number(m_document->historyLimit())),
            &ChatWebView::onNewEntriesRead);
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
    textsForReaders();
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
