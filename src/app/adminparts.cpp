/*
 * Builds the shared administration context as callbacks that read live state from the login
 * window, the room window and the session. It then creates the log, report, broadcast, vote,
 * profile and password windows from that context and plugs the admin and vote handlers into the
 * session's dispatcher. The context is filled in before any window is made, because each window is
 * given it at construction. Language rows are attached later through registerTexts, and the menu
 * entry is refreshed each time the options menu opens.
 */
#include "adminparts.h"

#include "admin/broadcastdialog.h"
#include "admin/changepassword.h"
#include "admin/logpagewidget.h"
#include "admin/profile.h"
#include "admin/profilewindow.h"
#include "admin/profileviewer.h"
#include "admin/votewindows.h"
#include "dispatch/adminhandlers.h"
#include "dispatch/clientsession.h"
#include "dispatch/roomentrywindow.h"
#include "room/alertwindows.h"
#include "room/chatsafety.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/loginwindow.h"
#include "session/windowrows.h"
#include "session/windowtexts.h"
#include "session/wire.h"

#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTime>

namespace tarnelo {

AdminParts::AdminParts(const Deployment &deployment, TfrmMain &room, TfrmLogin &login, ClientSession &session,
                       AlertWindows &alerts, RoomEntryWindow &entry)
    : m_deployment(deployment), m_room(room), m_login(login), m_session(session), m_alerts(alerts)
{
    // The callbacks hold raw pointers to the room window, the login window and the session, so
    // those objects must outlive every call made through the context.
    TfrmMain *r = &m_room;
    TfrmLogin *l = &m_login;
    ClientSession *s = &m_session;
    m_ctx.ownName = [l] { return l->edtName->text(); };
    m_ctx.room = [l] { return l->EDRoom->text(); };
    m_ctx.ownRank = [r] { return r->RTBA; };
    m_ctx.ownPrivileges = [r] { return r->SLAH; };
    m_ctx.ownBadge = [r] { return r->CLRA.isEmpty() ? QStringLiteral("0") : r->CLRA; };
    m_ctx.machineId = [s] { return s->machineId(); };
    m_ctx.roomPassword = [l] { return l->edtRoomPass->text(); };
    m_ctx.language = [r] { return r->menuLanguage(); };
    m_ctx.send = [r](const QString &line) { return r->SendString(line); };
    m_ctx.passwordChangeSent = [l](const QString &current, const QString &next) { l->passwordChangeSent(current, next); };
    // The room's user count when a vote is sent becomes the bar maximum of the own vote.
    m_ctx.usersInRoom = [r] { return r->lv1()->users()->count(); };
    m_ctx.webBase = deployment.webBase;
    m_ctx.uploadBase = deployment.uploadBase;
    m_ctx.pictureHosts = chat::servicePictureOrigins(deployment);
    m_ctx.addressName = [](const QString &name) { return admin::defaultAddressName(name); };

    m_log = std::make_unique<admin::TLogPage>(admin::LogKind::History, m_ctx);
    m_report = std::make_unique<admin::TLogPage>(admin::LogKind::Report, m_ctx);
    m_broadcast = std::make_unique<admin::TfrmBroadCast>(m_ctx);
    m_votes = std::make_unique<admin::VoteWindows>(m_ctx);
    admin::ProfileHooks hooks;
    hooks.ownIcon = [l] { return l->icon(); };
    hooks.rejectsPrivate = [r] { return r->rejectsPrivateMessages(); };
    hooks.setRejectPrivate = [r](bool on) { r->setRejectPrivateMessages(on); };
    hooks.notice = [this](const QString &text) { notice(text); };
    hooks.choosePicture = [] {
        return QFileDialog::getOpenFileName(
            nullptr, QString(), QString(),
            QStringLiteral("All (*.png *.jpg *.jpeg);;Portable Network Graphics (*.png);;JPEG Image File "
                           "(*.jpg);;JPEG Image File (*.jpeg)"));
    };
    m_profile = std::make_unique<admin::TfrmProfile>(m_ctx, hooks);
    m_password = std::make_unique<admin::TfrmChangePW>(m_ctx, [this](const QString &text) { notice(text); });

    // The handlers are plugged in only after the windows they act on have been made.
    plugAdminHandlers(m_session.dispatcher(), *this);
    plugVoteHandlers(m_session.dispatcher(), *m_votes);
    entry.setProfileHooks([this](int icon) { m_profile->setIcon(icon); },
                          [this](int status) { m_profile->ChangeState(status); });
    connect(&m_room, &TfrmMain::profileRequested, this, [this] { m_profile->open(); });
    connect(&m_room, &TfrmMain::passwordChangeRequested, this, [this] { m_password->open(); });
    addMenuEntries();
}

AdminParts::~AdminParts()
{
    // The viewer is made with no parent widget in viewProfile, so it is deleted here. data() is
    // null if the viewer was never made, and deleting null does nothing.
    delete m_viewer.data();
}

admin::TfrmUserProfile *AdminParts::viewer() const
{
    return m_viewer.data();
}

void AdminParts::notice(const QString &text)
{
    // Each notice is recorded in notices before its box is shown. The box is not modal, deletes
    // itself when closed and shows the text as plain text, without markup.
    notices << text;
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("tarnelo"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setTextFormat(Qt::PlainText);
    box->show();
}

void AdminParts::addMenuEntries()
{
    // The options menu keeps the entries it was made with; profiles, warnings,
    // broadcasts and votes start from the user menu, under its rules.
    connect(m_room.menus->OptionsMenu, &QMenu::aboutToShow, this, [this] { updateMenuEntries(); });
    // This also runs once now, so the entry has the right state before the menu is first opened.
    updateMenuEntries();
}

// RTBA is read again on every call, so a rank that changes after login is reflected the next time
// the menu opens.
void AdminParts::updateMenuEntries()
{
    // Guests have no password to change.
    m_room.menus->mnuChangePW->setEnabled(m_room.RTBA != QLatin1String("0") && !m_room.RTBA.isEmpty());
}

void AdminParts::applyLanguage()
{
    m_log->applyLanguage();
    m_report->applyLanguage();
    m_broadcast->applyLanguage();
    m_votes->applyLanguage();
    m_profile->applyLanguage();
    if (m_viewer)
        m_viewer->applyLanguage();
}

void AdminParts::registerTexts(WindowTexts &texts)
{
    texts.addWindow(m_broadcast.get(), lang::broadcastDialogRows());
    texts.addWindow(m_password.get(), lang::passwordDialogRows());
    texts.addWindow(m_profile.get(), lang::profileWindowRows());
    // The own vote window exists from the start and is registered here directly. Windows made
    // later are registered through the hook below.
    texts.addWindow(m_votes->own(), lang::voteRequestDialogRows());
    // The hook captures texts by reference, so texts must outlive every later answer or result
    // window. A window named lang::kReceivedVoteDialog gets the received-vote rows, and any other
    // window, such as a result copy of TfrmSendVote, gets the request rows.
    m_votes->setWindowMade([&texts](QWidget *window) {
        texts.addWindow(window, window->objectName() == lang::kReceivedVoteDialog ? lang::receivedVoteDialogRows()
                                                                                  : lang::voteRequestDialogRows());
    });
    applyLanguage();
}

void AdminParts::setBanHandler(std::function<void(admin::BanAction, const admin::BanTarget &)> handler)
{
    m_log->setBanHandler(std::move(handler));
}

void AdminParts::setAddressName(std::function<QString(const QString &)> convert)
{
    // This changes only this object's own context. The vote windows took their own copy of the
    // context by value when they were made.
    m_ctx.addressName = std::move(convert);
}

void AdminParts::openLog(admin::LogKind kind)
{
    // When a host is set, it receives the page and a button name and may refuse it, and then the
    // page is not opened. Without a host, the page shows as its own window at 760 by 480.
    admin::TLogPage *page = kind == admin::LogKind::History ? m_log.get() : m_report.get();
    if (m_host) {
        if (!m_host(page, kind == admin::LogKind::History ? QStringLiteral("btnlog") : QStringLiteral("btnALog")))
            return;
    } else {
        page->resize(760, 480);
        page->show();
        page->raise();
    }
    page->open();
}

void AdminParts::viewProfile(const QString &nickname)
{
    // Only the first view of a nickname during this object's lifetime passes true to
    // profileAddress. Later views of the same name pass false.
    const bool first = !m_viewed.contains(nickname);
    if (first)
        m_viewed << nickname;
    // The time stamp is hours, minutes and seconds; at 14:23:05 it is "142305".
    const QString url = admin::profileAddress(m_ctx.webBase, m_ctx.addressName(nickname),
                                              QTime::currentTime().toString(QStringLiteral("hhmmss")), first);
    // The viewer is made once, on first use, and the made hook is called only at that point.
    if (!m_viewer) {
        m_viewer = new admin::TfrmUserProfile(m_ctx);
        if (m_viewerMade)
            m_viewerMade(m_viewer);
    }
    m_viewer->load(nickname, url);
    // The other user hears that somebody looked; looking at oneself tells nobody.
    if (nickname != m_ctx.ownName())
        m_ctx.send(wire::LineBuilder(QStringLiteral("**ViewdProfile**"), wire::sfile2)
                       .add(nickname)
                       .add(m_ctx.room())
                       .add(m_ctx.ownName())
                       .build());
}

void AdminParts::warn(const QString &nickname)
{
    m_broadcast->openWarning(nickname);
}

void AdminParts::reloadLog()
{
    // A hidden page is not reloaded here; it loads when openLog next opens it.
    if (m_log->isVisible())
        m_log->open();
}

void AdminParts::reloadReport()
{
    if (m_report->isVisible())
        m_report->open();
}

void AdminParts::showNotification(const std::optional<QString> &text)
{
    if (text) {
        m_alerts.showNotification(*text);
        return;
    }
    // Languages without a text show the window with what it said before.
    m_alerts.showNotification(m_alerts.notification() ? m_alerts.notification()->lblN->text() : QString());
}

} // namespace tarnelo
