#include "directorywindow.h"

#include "tiles.h"

#include "session/assets.h"
#include "session/screenplace.h"
#include "session/textscale.h"
#include "session/windowdrag.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QFileInfo>

namespace tarnelo::directory {

namespace {

// The shipped picture as an icon; a null icon when it is not there.
QIcon assetIcon(const QString &relative)
{
    const QString path = assetPath(relative);
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

QToolButton *titleButton(QWidget *parent, const QString &name, const QString &text, const QString &picture)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    const QIcon icon = assetIcon(picture);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setAutoRaise(true);
    // The design's size, grown with a larger desktop font.
    button->setFixedSize(scaledPixels(34, textScale()), scaledPixels(28, textScale()));
    // Reachable with Tab (the window has no frame of its own); a click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton *tabButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(48, 40));
    button->setFixedSize(54, 44);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

bool openWithDesktop(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Display back ends without URL services of their own (offscreen, minimal, some
    // kiosk set-ups) still have the desktop's opener, which honours the scheme's
    // registered handler.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return QProcess::startDetached(opener, {QString::fromLatin1(url.toEncoded())});
#endif
    return false;
}

Tfrmmain::Tfrmmain(RoomDirectory &directory, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_directory(directory)
{
    setObjectName(QStringLiteral("Tfrmmain"));
    // Rooms open through the system's URL handling, which starts the registered client.
    m_directory.setOpener(&openWithDesktop);
    setWindowTitle(QStringLiteral("Tarnelo Rooms"));
    setWindowIcon(assetIcon(QStringLiteral("app/roomlist.png")));
    resize(1000, 650);
    centreOnScreen(this); // smaller on screens that have less room than that
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF6, 0xF9));
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("pnlTitle"));
    buildTitleBar(m_titleBar);
    outer->addWidget(m_titleBar);

    // Tabs, search field and totals.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("pnlBar"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 6, 8, 6);
    imgHome = tabButton(m_bar, QStringLiteral("imgHome"));
    imgTab2 = tabButton(m_bar, QStringLiteral("imgTab2"));
    imgFav = tabButton(m_bar, QStringLiteral("imgFav"));
    bar->addWidget(imgHome);
    bar->addWidget(imgTab2);
    bar->addWidget(imgFav);
    bar->addSpacing(12);
    edtSearch = new QLineEdit(m_bar);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setClearButtonEnabled(true);
    const QIcon magnifier = assetIcon(QStringLiteral("directory/search.png"));
    if (!magnifier.isNull())
        edtSearch->addAction(magnifier, QLineEdit::LeadingPosition);
    edtSearch->setMinimumWidth(260);
    bar->addWidget(edtSearch);
    bar->addStretch(1);
    lblUsers = new QLabel(m_bar);
    lblUsers->setObjectName(QStringLiteral("lblUsers"));
    lblRooms = new QLabel(m_bar);
    lblRooms->setObjectName(QStringLiteral("lblRooms"));
    bar->addWidget(lblUsers);
    bar->addSpacing(10);
    bar->addWidget(lblRooms);
    outer->addWidget(m_bar);

    // The two columns, with the results panel and the central panel laid over them.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlBody"));
    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(8, 0, 8, 8);
    auto *columns = new QWidget(m_body);
    auto *columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    m_networkDelegate = new TfrmCAT(this);
    m_roomDelegate = new TfrmROM(this);
    m_resultDelegate = new TfrmROM(this);
    lvNetworks = makeColumn(QStringLiteral("lvNetworks"), directory.networkTiles(), m_networkDelegate);
    lvNetworks->setFixedWidth(300);
    lvRooms = makeColumn(QStringLiteral("lvRooms"), directory.roomTiles(), m_roomDelegate);
    columnsLayout->addWidget(lvNetworks);
    columnsLayout->addWidget(lvRooms, 1);
    grid->addWidget(columns, 0, 0);

    pnlResults = new QWidget(m_body);
    pnlResults->setObjectName(QStringLiteral("pnlResults"));
    pnlResults->setAutoFillBackground(true);
    auto *results = new QVBoxLayout(pnlResults);
    results->setContentsMargins(0, 0, 0, 0);
    lblResults = new QLabel(pnlResults);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    QFont titleFont = lblResults->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    lblResults->setFont(titleFont);
    lblResults->setTextFormat(Qt::PlainText); // it repeats what was typed
    lvResults = makeColumn(QStringLiteral("lvResults"), directory.resultTiles(), m_resultDelegate);
    lblNoResults = new QLabel(pnlResults);
    lblNoResults->setObjectName(QStringLiteral("lblNoResults"));
    lblNoResults->setTextFormat(Qt::PlainText);
    lblNoResults->setAlignment(Qt::AlignCenter);
    lblNoResults->setWordWrap(true);
    QFont emptyFont = lblNoResults->font();
    emptyFont.setPointSizeF(emptyFont.pointSizeF() * 1.3);
    lblNoResults->setFont(emptyFont);
    QPalette emptyPalette = lblNoResults->palette();
    emptyPalette.setColor(QPalette::WindowText, QColor(0x5A, 0x6B, 0x7B));
    lblNoResults->setPalette(emptyPalette);
    results->addWidget(lblResults);
    results->addWidget(lvResults, 1);
    results->addWidget(lblNoResults, 1);
    grid->addWidget(pnlResults, 0, 0);

    pnlLoading = new QWidget(m_body);
    pnlLoading->setObjectName(QStringLiteral("pnlLoading"));
    pnlLoading->setAutoFillBackground(true);
    auto *loading = new QVBoxLayout(pnlLoading);
    loading->addStretch(1);
    lblLoading = new QLabel(pnlLoading);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setAlignment(Qt::AlignCenter);
    QFont loadingFont = lblLoading->font();
    loadingFont.setPointSizeF(loadingFont.pointSizeF() * 1.6);
    lblLoading->setFont(loadingFont);
    imgLoading = new QLabel(pnlLoading);
    imgLoading->setObjectName(QStringLiteral("imgLoading"));
    imgLoading->setAlignment(Qt::AlignCenter);
    auto *spinner = new QMovie(assetPath(QStringLiteral("directory/loading.gif")), QByteArray(), imgLoading);
    if (spinner->isValid()) {
        imgLoading->setMovie(spinner);
        spinner->start();
    }
    loading->addWidget(imgLoading);
    loading->addWidget(lblLoading);
    pnlFailure = new QWidget(pnlLoading);
    pnlFailure->setObjectName(QStringLiteral("pnlFailure"));
    auto *failure = new QVBoxLayout(pnlFailure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(10);
    lblFailure = new QLabel(pnlFailure);
    lblFailure->setObjectName(QStringLiteral("lblFailure"));
    lblFailureReason = new QLabel(pnlFailure);
    lblFailureReason->setObjectName(QStringLiteral("lblFailureReason"));
    lblRetryStatus = new QLabel(pnlFailure);
    lblRetryStatus->setObjectName(QStringLiteral("lblRetryStatus"));
    for (QLabel *label : {lblFailure, lblFailureReason, lblRetryStatus}) {
        label->setTextFormat(Qt::PlainText); // the address comes from the configuration file
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        failure->addWidget(label);
    }
    // A fixed width lets the wrapped lines take the height they need.
    pnlFailure->setFixedWidth(620);
    QFont failureFont = lblFailure->font();
    failureFont.setPointSizeF(failureFont.pointSizeF() * 1.3);
    failureFont.setBold(true);
    lblFailure->setFont(failureFont);
    QPalette failurePalette = lblFailure->palette();
    failurePalette.setColor(QPalette::WindowText, QColor(0xA0, 0x1C, 0x1C));
    lblFailure->setPalette(failurePalette);
    QPalette quietPalette = lblRetryStatus->palette();
    quietPalette.setColor(QPalette::WindowText, QColor(0x5A, 0x6B, 0x7B));
    lblRetryStatus->setPalette(quietPalette);
    btnRetry = new QPushButton(pnlFailure);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRetry->setMinimumSize(140, 36);
    btnRetry->setFocusPolicy(Qt::StrongFocus);
    btnRetry->setAutoDefault(true); // Enter works as well as Space
    failure->addWidget(btnRetry, 0, Qt::AlignHCenter);
    loading->addWidget(pnlFailure, 0, Qt::AlignHCenter);
    m_retryTicker = new QTimer(this);
    m_retryTicker->setInterval(1000);
    connect(m_retryTicker, &QTimer::timeout, this, [this] { lblRetryStatus->setText(m_directory.retryStatusText()); });
    pnlLanguage = new QWidget(pnlLoading);
    pnlLanguage->setObjectName(QStringLiteral("pnlLanguage"));
    auto *choice = new QHBoxLayout(pnlLanguage);
    btnArabic = new QPushButton(QStringLiteral("العربية"), pnlLanguage);
    btnArabic->setObjectName(QStringLiteral("btnArabic"));
    btnEnglish = new QPushButton(QStringLiteral("English"), pnlLanguage);
    btnEnglish->setObjectName(QStringLiteral("btnEnglish"));
    btnFrench = new QPushButton(QStringLiteral("Français"), pnlLanguage);
    btnFrench->setObjectName(QStringLiteral("btnFrench"));
    btnFrench->setEnabled(false);
    btnTurkish = new QPushButton(QStringLiteral("Türk"), pnlLanguage);
    btnTurkish->setObjectName(QStringLiteral("btnTurkish"));
    btnTurkish->setEnabled(false);
    for (QPushButton *b : {btnArabic, btnEnglish, btnFrench, btnTurkish}) {
        b->setMinimumSize(120, 40);
        choice->addWidget(b);
    }
    loading->addWidget(pnlLanguage, 0, Qt::AlignHCenter);
    loading->addStretch(1);
    grid->addWidget(pnlLoading, 0, 0);
    outer->addWidget(m_body, 1);

    // Wiring.
    connect(btnArabic, &QPushButton::clicked, this, [this] { m_directory.chooseLanguage(QStringLiteral("1")); });
    connect(btnEnglish, &QPushButton::clicked, this, [this] { m_directory.chooseLanguage(QStringLiteral("2")); });
    connect(btnRetry, &QPushButton::clicked, &m_directory, &RoomDirectory::retry);
    connect(imgHome, &QToolButton::clicked, this, [this] { m_directory.showTab(RoomDirectory::Tab::Home); });
    connect(imgTab2, &QToolButton::clicked, this, [this] { m_directory.showTab(RoomDirectory::Tab::Second); });
    connect(imgFav, &QToolButton::clicked, this, [this] { m_directory.showTab(RoomDirectory::Tab::Favourites); });
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { m_directory.search(edtSearch->text()); });
    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_directory.searchTextChanged(text); });
    connect(m_networkDelegate, &TfrmCAT::networkClicked, &m_directory, &RoomDirectory::clickNetwork);
    for (TfrmROM *delegate : {m_roomDelegate, m_resultDelegate}) {
        connect(delegate, &TfrmROM::roomClicked, &m_directory, &RoomDirectory::openRoom);
        connect(delegate, &TfrmROM::starClicked, &m_directory, &RoomDirectory::toggleFavourite);
    }
    connect(&m_directory, &RoomDirectory::viewChanged, this, &Tfrmmain::showState);
    connect(&m_directory, &RoomDirectory::languageChanged, this, &Tfrmmain::applyCaptions);

    applyCaptions();
    showState();
}

void Tfrmmain::buildTitleBar(QWidget *bar)
{
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x6E, 0x8C));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    bar->setPalette(pal);
    bar->setFixedHeight(scaledPixels(34, textScale()));
    // Under the mouse the caption boxes darken the strip (the close box turns red) and
    // keep their white pictures readable.
    bar->setStyleSheet(QStringLiteral("#pnlTitle QLabel { color: white; }"
                                      " #pnlTitle QToolButton { border: none; background: transparent; }"
                                      " #pnlTitle QToolButton:hover { background: #155068; }"
                                      " #pnlTitle QToolButton:pressed { background: #0E3A4C; }"
                                      " #pnlTitle #btnClose:hover { background: #C42B1C; }"
                                      " #pnlTitle #btnClose:pressed { background: #9E1B10; }"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);

    btnMenu = titleButton(bar, QStringLiteral("btnMenu"), QStringLiteral("☰"), QStringLiteral("directory/menu.png"));
    btnMenu->setPopupMode(QToolButton::InstantPopup);
    btnMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    mnuMain = new QMenu(btnMenu);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuLanguage = mnuMain->addMenu(QStringLiteral("Language"));
    mnuLanguage->setObjectName(QStringLiteral("mnuLanguage"));
    mnuArabic = mnuLanguage->addAction(QStringLiteral("العربية"));
    mnuArabic->setObjectName(QStringLiteral("mnuArabic"));
    mnuEnglish = mnuLanguage->addAction(QStringLiteral("English"));
    mnuEnglish->setObjectName(QStringLiteral("mnuEnglish"));
    mnuSite = mnuMain->addAction(QString());
    mnuSite->setObjectName(QStringLiteral("mnuSite"));
    mnuRefresh = mnuMain->addAction(QString());
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    mnuSales = mnuMain->addAction(QString());
    mnuSales->setObjectName(QStringLiteral("mnuSales"));
    mnuAbout = mnuMain->addAction(QString());
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    btnMenu->setMenu(mnuMain);
    // F10 opens the menu from anywhere in the window, as a menu bar's does.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("menuShortcut"));
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (mnuMain->isVisible()) {
            mnuMain->hide();
            return;
        }
        mnuMain->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height())));
        if (!mnuMain->actions().isEmpty())
            mnuMain->setActiveAction(mnuMain->actions().constFirst());
    });
    connect(mnuArabic, &QAction::triggered, this, [this] { m_directory.chooseLanguage(QStringLiteral("1")); });
    connect(mnuEnglish, &QAction::triggered, this, [this] { m_directory.chooseLanguage(QStringLiteral("2")); });
    connect(mnuSite, &QAction::triggered, &m_directory, &RoomDirectory::openSite);
    connect(mnuRefresh, &QAction::triggered, &m_directory, &RoomDirectory::refresh);
    connect(mnuSales, &QAction::triggered, &m_directory, &RoomDirectory::openSalesRoom);
    // "About" has nothing to show.

    lblTitle = new QLabel(QStringLiteral("T A R N E L O"), bar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setBold(true);
    lblTitle->setFont(font);
    lblTitle->installEventFilter(this);
    bar->installEventFilter(this);
    // Dragging the title bar moves the window through the platform's own move (the only
    // move there is on Wayland); a maximised window stays where it is.
    auto *drag = new WindowDrag(this);
    drag->setAllowed([this] { return !isMaximized(); });
    drag->attach(lblTitle);
    drag->attach(bar);

    btnMin =
        titleButton(bar, QStringLiteral("btnMin"), QStringLiteral("–"), QStringLiteral("icons/caption/min-white.png"));
    btnMax =
        titleButton(bar, QStringLiteral("btnMax"), QStringLiteral("□"), QStringLiteral("icons/caption/max-white.png"));
    btnClose = titleButton(bar, QStringLiteral("btnClose"), QStringLiteral("✕"),
                           QStringLiteral("icons/caption/close-white.png"));
    connect(btnMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(btnMax, &QToolButton::clicked, this, &Tfrmmain::toggleMaximised);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);

    layout->addWidget(btnMenu);
    layout->addWidget(lblTitle, 1);
    layout->addWidget(btnMin);
    layout->addWidget(btnMax);
    layout->addWidget(btnClose);
}

QListView *Tfrmmain::makeColumn(const QString &name, QAbstractItemModel *model, QAbstractItemDelegate *delegate)
{
    auto *view = new QListView(this);
    view->setObjectName(name);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setUniformItemSizes(true); // with a thousand rooms only the visible tiles are measured and drawn
    // One tile at a time: the arrows move the current tile with the selection (a view
    // without selection does not move it), and the tiles draw their own colours.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setFrameShape(QFrame::NoFrame);
    // Tab reaches the column, the arrows move through its tiles and Enter opens one.
    view->setFocusPolicy(Qt::StrongFocus);
    view->installEventFilter(this);
    return view;
}

void Tfrmmain::applyCaptions()
{
    const bool arabic = m_directory.arabic();
    mnuSite->setText(arabic ? QStringLiteral("الموقع الرسمي") : QStringLiteral("Official Websit"));
    mnuRefresh->setText(arabic ? QStringLiteral("إعادة تحميل الغرف") : QStringLiteral("Refresh"));
    mnuSales->setText(arabic ? QStringLiteral("غرفة المبيعات") : QStringLiteral("Sales Room"));
    mnuAbout->setText(arabic ? QStringLiteral("عن البرنامج") : QStringLiteral("About"));
    mnuLanguage->setTitle(arabic ? QStringLiteral("اللغة") : QStringLiteral("Language"));
    setWindowTitle(arabic ? QStringLiteral("غرف Tarnelo") : QStringLiteral("Tarnelo Rooms"));
    const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
    m_bar->setLayoutDirection(direction);
    m_body->setLayoutDirection(direction);
    // Menus are windows of their own: they take no direction from the window.
    mnuMain->setLayoutDirection(direction);
    mnuLanguage->setLayoutDirection(direction);
    edtSearch->setPlaceholderText(arabic ? QStringLiteral("بحث") : QStringLiteral("Search"));
    lblLoading->setText(m_directory.loadingText());
    btnRetry->setText(m_directory.retryCaption());
    btnRetry->setAccessibleName(m_directory.retryAccessibleName());
    // Names for screen readers of the controls that show pictures or symbols only.
    const auto name = [arabic](QWidget *widget, const char *ar, const char *en) {
        widget->setAccessibleName(QString::fromUtf8(arabic ? ar : en));
    };
    name(btnMenu, "القائمة", "Menu");
    name(btnMin, "تصغير", "Minimize");
    name(btnMax, "تكبير", "Maximize");
    name(btnClose, "إغلاق", "Close");
    name(imgHome, "الشبكات الرئيسية", "Home networks");
    name(imgTab2, "شبكات أخرى", "More networks");
    name(imgFav, "المفضلة", "Favourites");
    name(edtSearch, "بحث عن غرفة", "Search rooms");
    // The search box's magnifier and clear mark are picture buttons to readers.
    for (QToolButton *mark : edtSearch->findChildren<QToolButton *>()) {
        const bool clears =
            mark->defaultAction() && mark->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction");
        mark->setAccessibleName(clears ? (arabic ? QStringLiteral("مسح البحث") : QStringLiteral("Clear the search"))
                                       : (arabic ? QStringLiteral("بحث") : QStringLiteral("Search")));
    }
    name(lvNetworks, "الشبكات", "Networks");
    name(lvRooms, "الغرف", "Rooms");
    name(lvResults, "النتائج", "Results");
    showState();
}

void Tfrmmain::showState()
{
    const RoomDirectory &d = m_directory;
    pnlLoading->setVisible(d.loadingVisible());
    pnlLanguage->setVisible(d.languageChoiceVisible());
    const bool failed = d.failureVisible();
    lblLoading->setVisible(!d.languageChoiceVisible() && !failed);
    imgLoading->setVisible(!d.languageChoiceVisible() && !failed);
    const bool failureWasShown = pnlFailure->isVisibleTo(pnlLoading);
    pnlFailure->setVisible(failed);
    if (failed) {
        lblFailure->setText(d.failureText());
        lblFailureReason->setText(d.failureReason());
        lblRetryStatus->setText(d.retryStatusText());
        // The central panel's layout sizes by hints, which know nothing of wrapping:
        // each label asks for the height its lines take at the panel's width.
        for (QLabel *label : {lblFailure, lblFailureReason, lblRetryStatus})
            label->setMinimumHeight(label->heightForWidth(pnlFailure->width()));
        if (!m_retryTicker->isActive())
            m_retryTicker->start();
        // Keyboard users land on the button (the search field takes the focus when
        // the window opens); a search being typed keeps its field.
        const bool typing = edtSearch->hasFocus() && !edtSearch->text().isEmpty();
        if (!failureWasShown && !typing)
            btnRetry->setFocus(Qt::OtherFocusReason);
    } else {
        m_retryTicker->stop();
    }
    pnlResults->setVisible(d.resultsVisible());
    lblResults->setVisible(d.resultsTitleVisible());
    lblResults->setText(d.resultsTitle());
    // At the right in Arabic, at the left in English, whatever the direction mirrors.
    lblResults->setAlignment((d.arabic() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    lblResults->setLayoutDirection(d.arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    lvResults->setVisible(!d.noResultsVisible());
    lblNoResults->setVisible(d.noResultsVisible());
    lblNoResults->setText(d.noResultsText());
    lblNoResults->setLayoutDirection(d.arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    lblUsers->setText(d.usersTotalText());
    lblRooms->setText(d.roomsTotalText());
    const auto tab = d.activeTab();
    imgHome->setIcon(icons::tab(icons::TabPicture::Home, tab == RoomDirectory::Tab::Home, 40));
    imgTab2->setIcon(icons::tab(icons::TabPicture::Second, tab == RoomDirectory::Tab::Second, 40));
    imgFav->setIcon(icons::tab(icons::TabPicture::Favourites, tab == RoomDirectory::Tab::Favourites, 40));
    pnlLoading->raise();
    // Only what shows takes the focus: the columns lie under the results and the
    // central panel while those are up.
    const bool loading = d.loadingVisible();
    const bool results = d.resultsVisible();
    for (QListView *column : {lvNetworks, lvRooms})
        column->setFocusPolicy(!loading && !results ? Qt::StrongFocus : Qt::NoFocus);
    lvResults->setFocusPolicy(!loading && results && !d.noResultsVisible() ? Qt::StrongFocus : Qt::NoFocus);
}

void Tfrmmain::activateTile(QListView *view, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (view == lvNetworks) {
        const int row = index.row();
        m_directory.clickNetwork(index.data(IdRole).toString());
        // The network list is rebuilt with the new choice: the keyboard stays on its tile.
        if (row < lvNetworks->model()->rowCount())
            lvNetworks->setCurrentIndex(lvNetworks->model()->index(row, 0));
        return;
    }
    m_directory.openRoom(index.data(IdRole).toString(), index.data(PortRole).toString());
}

void Tfrmmain::toggleMaximised()
{
    // The platform's own maximise: the window manager or compositor fills the work area
    // and gives the old bounds back on restoring. Setting the geometry by hand is not
    // honoured on Wayland, and would leave the close box off the screen there.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void Tfrmmain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The state may also change from outside (the window manager's own keys).
    const QIcon icon = assetIcon(isMaximized() ? QStringLiteral("icons/caption/restore-white.png")
                                               : QStringLiteral("icons/caption/max-white.png"));
    if (!icon.isNull())
        btnMax->setIcon(icon);
}

bool Tfrmmain::eventFilter(QObject *watched, QEvent *event)
{
    // Enter (or Space) on a tile does what a click on it does; Ctrl+D sets or clears a
    // room's favourite star, as the star does under the mouse.
    if (event->type() == QEvent::KeyPress && (watched == lvNetworks || watched == lvRooms || watched == lvResults)) {
        auto *view = static_cast<QListView *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const QModelIndex current = view->currentIndex();
        if (mods == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            activateTile(view, current);
            return true;
        }
        if (view != lvNetworks && current.isValid() && key->key() == Qt::Key_D && mods == Qt::ControlModifier) {
            const int row = current.row();
            m_directory.toggleFavourite(current.data(IdRole).toString());
            if (row < view->model()->rowCount())
                view->setCurrentIndex(view->model()->index(row, 0));
            return true;
        }
    }
    // A double click on the title bar maximises or restores, as on framed windows.
    if ((watched == m_titleBar || watched == lblTitle) && event->type() == QEvent::MouseButtonDblClick) {
        toggleMaximised();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnelo::directory
