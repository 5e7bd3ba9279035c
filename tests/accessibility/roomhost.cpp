// A room for the accessibility tests to read as a screen reader does: a real
// tarnelo-service, a reader's client whose room window is on the screen, and a
// second client that talks to it. The test script drives it through standard input
// (one command a line) and reads the room through the accessibility bus; every
// command is answered with one line, "ok ..." or "fail ...", once its effect is in
// the reader's documents.
//
//   say TEXT        the other client says TEXT in public (through its composer)
//   flood N WORD    the other client sends N public lines "WORD 1" … "WORD N" at once
//   private TEXT    the other client opens a private conversation and says TEXT;
//                   the reader's client shows that conversation's tab
//   public          the reader's client shows the public chat again
//   popup           the class of the menu the reader's client shows, or "none"
//   focus           "chat" when the public chat view has the keyboard focus, "users" the
//                   user list, "talk" the talk button, else the class of the widget that
//                   has it (or "none")
//   talk            the other client presses its talk button; answered once the
//                   reader's list shows it holding or waiting
//   status N        the other client chooses status N (1 away … 6); answered once the
//                   reader's list shows it
//   mic             the reader's own microphone value as its list shows it
//   alert TEXT      the reader's client shows an alert window saying TEXT
//   toast TEXT      the reader's client shows a notification saying TEXT
//   login           shows the reader's login window (as after leaving the room); answers
//                   with its title
//   quit

#include "dispatch/clientsession.h"
#include "room/chatcontroller.h"
#include "room/chatdocument.h"
#include "room/chataccessibility.h"
#include "room/chatsidepanel.h"
#include "room/chatwebview.h"
#include "room/alertwindows.h"
#include "room/privatechats.h"
#include "room/privatetabs.h"
#include "room/roommenus.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/usersidepanel.h"
#include "session/application.h"
#include "session/wire.h"
#include "app/clientapp.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

void answer(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

struct Room {
    ServiceFixture service;
    std::unique_ptr<RoomClient> reader, talker;
    QString readerName = QStringLiteral("Huda");
    QString talkerName = QStringLiteral("Omar");

    chat::ChatDocument &publicDoc() const { return reader->room()->chat().publicDocument(); }
    chat::PrivateChats &readerChats() const { return reader->startup->privateTabs()->chats(); }

    void say(const QString &text)
    {
        talker->room()->chatSide->txtMessage->setText(text);
        talker->room()->chatSide->btnSend->click();
    }

    QString line(const QString &text) const
    {
        wire::LineBuilder body(QString(), wire::fi);
        body.add(talkerName).add(QStringLiteral("#000000")).add(text).add(QStringLiteral("1"));
        body.add(QStringLiteral("0")).add(QStringLiteral("0"));
        return wire::LineBuilder(QStringLiteral("**Msg(All)**"), wire::se)
            .add(body.fields())
            .add(service.roomText())
            .build();
    }

    QString run(const QString &command)
    {
        const QString verb = command.section(QLatin1Char(' '), 0, 0);
        const QString rest = command.section(QLatin1Char(' '), 1);
        QTabBar *tabs = reader->room()->chatSide->PTab;
        if (verb == u"say") {
            talker->room()->chatSide->PTab->setCurrentIndex(0);
            say(rest);
            return waitUntil([&] { return publicDoc().last().contains(rest.toHtmlEscaped()); }, 15000)
                       ? QStringLiteral("ok say")
                       : QStringLiteral("fail say: never arrived");
        }
        if (verb == u"flood") {
            const int count = rest.section(QLatin1Char(' '), 0, 0).toInt();
            const QString word = rest.section(QLatin1Char(' '), 1);
            for (int i = 1; i <= count; ++i)
                talker->room()->SendString(line(QStringLiteral("%1 %2").arg(word).arg(i)));
            const QString last = QStringLiteral("%1 %2").arg(word).arg(count);
            return waitUntil([&] { return publicDoc().last().contains(last); }, 15000)
                       ? QStringLiteral("ok flood")
                       : QStringLiteral("fail flood: never arrived");
        }
        if (verb == u"private") {
            auto &talkerChats = talker->startup->privateTabs()->chats();
            talkerChats.PrOpen(readerName);
            say(rest);
            if (!waitUntil(
                    [&] {
                        return readerChats().tabCount() >= 2 && readerChats().document(1) &&
                               readerChats().document(1)->last().contains(rest.toHtmlEscaped());
                    },
                    15000))
                return QStringLiteral("fail private: never arrived");
            tabs->setCurrentIndex(1);
            return waitUntil([&] { return reader->startup->privateTabs()->view(1) != nullptr; }, 15000)
                       ? QStringLiteral("ok private")
                       : QStringLiteral("fail private: no view");
        }
        if (verb == u"talk") {
            talker->room()->userSide->btnTalk->click();
            return waitUntil([&] { return reader->column(talkerName, room::UserColumn::Mic) != u"0"; }, 15000)
                       ? QStringLiteral("ok talk ") + reader->column(talkerName, room::UserColumn::Mic)
                       : QStringLiteral("fail talk: never queued");
        }
        if (verb == u"status") {
            const int state = rest.toInt();
            if (state < 1 || state > 5)
                return QStringLiteral("fail status: 1 … 5");
            talker->room()->menus->statusItems[state]->trigger();
            return waitUntil([&] { return reader->column(talkerName, room::UserColumn::IcState) == rest; }, 15000)
                       ? QStringLiteral("ok status")
                       : QStringLiteral("fail status: never shown");
        }
        if (verb == u"alert") {
            reader->startup->alerts()->FormClone(QStringLiteral("Tarnelo"), rest, QStringLiteral("Tarnelo"), 1, false,
                                                 false);
            return QStringLiteral("ok alert");
        }
        if (verb == u"toast") {
            reader->startup->alerts()->showNotification(rest);
            return QStringLiteral("ok toast");
        }
        if (verb == u"login") {
            reader->login()->show();
            reader->login()->raise();
            return waitUntil([&] { return reader->login()->isVisible(); }, 5000)
                       ? QStringLiteral("ok login ") + reader->login()->windowTitle()
                       : QStringLiteral("fail login: not shown");
        }
        if (verb == u"mic")
            return QStringLiteral("ok mic ") + reader->column(readerName, room::UserColumn::Mic);
        if (verb == u"public") {
            tabs->setCurrentIndex(0);
            return QStringLiteral("ok public");
        }
        if (verb == u"focus") {
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                return QStringLiteral("ok focus none");
            QWidget *chatView = reader->room()->wb1();
            if (chatView && (focus == chatView || chatView->isAncestorOf(focus)))
                return QStringLiteral("ok focus chat");
            if (focus == reader->room()->lv1())
                return QStringLiteral("ok focus users");
            if (focus == reader->room()->userSide->btnTalk)
                return QStringLiteral("ok focus talk");
            return QStringLiteral("ok focus ") + QString::fromLatin1(focus->metaObject()->className());
        }
        if (verb == u"popup") {
            QWidget *popup = QApplication::activePopupWidget();
            return QStringLiteral("ok popup ") + (popup ? popup->metaObject()->className() : QStringLiteral("none"));
        }
        return QStringLiteral("fail unknown command ") + verb;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The accessibility bridge is what is tested: it must come from the bus, as for
    // any program, not be forced on here.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    qunsetenv("TARNELO_CONFIG");
    chat::enableWebAccessibility();
    const RuntimeFolder runtime;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    SafeApplication app(argc, argv); // the programs' own application object
    const QString lang = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("2");

    Room room;
    if (!room.service.start()) {
        answer(QStringLiteral("fail service: ") + room.service.output().simplified());
        return 1;
    }
    room.reader = std::make_unique<RoomClient>(room.service, QStringLiteral("DISK-READER"), lang);
    if (!room.reader->enter(room.readerName)) {
        answer(QStringLiteral("fail reader could not enter"));
        return 1;
    }
    room.talker = std::make_unique<RoomClient>(room.service, QStringLiteral("DISK-TALKER"), lang);
    if (!room.talker->enter(room.talkerName)) {
        answer(QStringLiteral("fail talker could not enter"));
        return 1;
    }
    // Only the reader's room is on the screen, as on the reader's own desktop.
    room.talker->room()->hide();
    room.talker->login()->hide();
    if (!waitUntil([&] { return room.reader->users().findRow(room.talkerName) >= 0; }, 15000)) {
        answer(QStringLiteral("fail the talker never showed in the reader's list"));
        return 1;
    }
    TfrmMain *window = room.reader->room();
    window->show();
    window->raise();
    window->activateWindow();
    window->chatSide->ensureChatView();
    waitUntil([] { return false; }, 300);
    answer(QStringLiteral("ready ") + window->windowTitle());

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string text;
        if (!std::getline(std::cin, text)) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromUtf8(text.c_str()).trimmed();
        if (command == u"quit") {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        input.setEnabled(false); // a command runs the event loop while it waits
        answer(room.run(command));
        input.setEnabled(true);
    });
    app.exec();
    room.talker.reset();
    room.reader.reset();
    return 0;
}
