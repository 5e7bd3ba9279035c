// The administration panel and the account editor as windows: who gets which page,
// the account list with its search, filters, edit and delete, the editor's lines,
// the settings tabs, the loading and failure states, and both languages.

#include "admin/accounteditor.h"
#include "admin/adduserwindow.h"
#include "admin/admintexts.h"
#include "admin/logpagewidget.h"
#include "admin/managewindow.h"
#include "admin/settingseditor.h"
#include "session/settingsstore.h"
#include "session/wire.h"

#include "languagecheck.h"
#include "testenv.h"

#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::admin;

namespace {

// Builds one account row: id in <0>, name in <1>, password in <2>, type in <3>, a blank <4>,
// privileges in <5>. A null password is replaced by the encoded "pass-<id>"; any non-null text is
// used raw, as Mona's row shows.
QString accountLine(const char *id, const char *name, const char *type, const char *privileges,
                    const QString &password = {})
{
    return QStringLiteral("<0>%1<1>%2<2>%3<3>%4<4> <5>%5<6>")
        .arg(QString::fromLatin1(id), QString::fromUtf8(name),
             password.isNull() ? encodeTransportPassword(QStringLiteral("pass-") + QString::fromLatin1(id)) : password,
             QString::fromLatin1(type), QString::fromLatin1(privileges));
}

// The hooks read rank, privileges and language through lambdas that capture this, so a test can
// change a member and the next panel call sees the new value. send records each line and reports
// success, and confirm records the question and returns answer.
class Panel : public ::testing::Test {
protected:
    Panel() : manage(store, &network, QStringLiteral("http://127.0.0.1:1/root/"))
    {
        ManageHooks hooks;
        hooks.ownRank = [this] { return rank; };
        hooks.ownPrivileges = [this] { return privileges; };
        hooks.ownName = [] { return QStringLiteral("Me"); };
        hooks.room = [] { return QStringLiteral("12"); };
        hooks.language = [this] { return language; };
        hooks.userCount = [] { return 7; };
        hooks.send = [this](const QString &line) {
            sent << line;
            return true;
        };
        hooks.notify = [this](const QString &text) { notices << text; };
        hooks.confirm = [this](const QString &question) {
            questions << question;
            return answer;
        };
        manage.setHooks(hooks);
        // The editor shares the panel's rank, name, room, language, send and notify hooks, so both
        // windows see one user.
        EditorHooks e;
        e.ownRank = hooks.ownRank;
        e.ownName = hooks.ownName;
        e.room = hooks.room;
        e.language = hooks.language;
        e.send = hooks.send;
        e.notify = hooks.notify;
        // presentRank returns no rank for any name.
        e.presentRank = [](const QString &) { return std::nullopt; };
        // Both error hooks write into errors; the window form stores "title|text".
        e.errorWindow = [this](const QString &title, const QString &text) { errors << title + "|" + text; };
        e.messageBox = [this](const QString &text) { errors << text; };
        editor.setHooks(e);
        manage.setEditor(&editor);
        // Slots 38 and 39 start at "1". OpensOnlyForStaff shows that slot 38 at "0" keeps
        // btnAccounts off for a rank-4 viewer.
        store.store(38, QStringLiteral("1"));
        store.store(39, QStringLiteral("1"));
    }
    ~Panel() override
    {
        editor.close();
        manage.close();
    }
    // Four rows of types 1 to 4. The list adds its owner row, so fullModel holds 5. "Me" matches
    // ownName, and Mona's password is raw text that does not decode.
    void fill()
    {
        manage.showAccounts({accountLine("1", "Sara", "1", "               "),
                             accountLine("2", "Omar", "2", "111111         "),
                             accountLine("3", "Me", "3", "11111111       "),
                             accountLine("4", "Mona", "4", "111111111111111", QStringLiteral("not encoded"))});
    }
    // Looks in the search model while a search or filter is active, otherwise in the full model.
    // The index is only valid for the model being shown, and -1 means the name is absent.
    int rowOf(const QString &name)
    {
        AccountListModel &model = manage.isSearching() ? manage.searchModel() : manage.fullModel();
        for (int i = 0; i < model.count(); ++i)
            if (model.row(i)->name == name)
                return i;
        return -1;
    }

    // Members are built in declaration order, so store and network exist before manage's
    // constructor takes their addresses.
    SettingsStore store;
    QNetworkAccessManager network;
    TfrmManage manage;
    TfrmAddUser editor;
    // The defaults are rank 6, all fifteen privileges and language "2", whose texts are English in
    // these tests.
    QString rank = QStringLiteral("6");
    QString privileges = QStringLiteral("111111111111111");
    QString language = QStringLiteral("2");
    QStringList sent, notices, questions, errors;
    bool answer = true;
};

TEST_F(Panel, OpensOnlyForStaffAndSetsItsButtonsByRankAndPrivileges)
{
    // Rank 1 is refused and the window stays hidden.
    rank = QStringLiteral("1");
    EXPECT_FALSE(manage.openPanel());
    EXPECT_FALSE(manage.isVisible());
    rank = QStringLiteral("4");
    privileges = QStringLiteral("111111101111101"); // no Log, no Room Settings
    store.store(38, QStringLiteral("0"));
    ASSERT_TRUE(manage.openPanel());
    // An opened panel starts on the general page.
    EXPECT_EQ(manage.currentPage(), QStringLiteral("btnGeneral"));
    EXPECT_FALSE(manage.btnBackup->isEnabled());
    EXPECT_FALSE(manage.btnAccounts->isEnabled()); // the owner does not let masters add
    EXPECT_FALSE(manage.btnSettings->isEnabled());
    EXPECT_FALSE(manage.settingsEditor()->chkAAM->isEnabled());
    // Pages of other parts are not there until they are plugged in, then follow the rules.
    EXPECT_EQ(manage.findChild<QPushButton *>(QStringLiteral("btnlog")), nullptr);
    int opened = 0;
    // addPage takes a name, Arabic and English captions, the page widget, an access predicate and
    // a callback run on open; it returns the new button.
    QPushButton *log = manage.addPage(
        QStringLiteral("btnlog"), QStringLiteral("سجل الدخول"), QStringLiteral("Log history"),
        new QLabel(QStringLiteral("log page")), [](const PanelAccess &a) { return a.log; }, [&opened] { ++opened; });
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->text(), QStringLiteral("Log history"));
    // The predicate reads a.log, which is off while privilege position 7 is "0".
    EXPECT_FALSE(log->isEnabled());
    privileges = QStringLiteral("111111111111111");
    store.store(38, QStringLiteral("1"));
    // FormShow evaluates access again, so the new privileges and slot 38 take effect.
    manage.FormShow();
    EXPECT_TRUE(log->isEnabled());
    EXPECT_TRUE(manage.btnAccounts->isEnabled());
    log->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(manage.currentPage(), QStringLiteral("btnlog"));
    // An account answer that takes the log right away closes the log page it showed.
    privileges = QStringLiteral("111111101111111");
    // After losing the log right, refreshAccess turns the button off and moves the panel from the
    // log page back to btnGeneral.
    manage.refreshAccess();
    EXPECT_FALSE(log->isEnabled());
    EXPECT_EQ(manage.currentPage(), QStringLiteral("btnGeneral"));
    // The same name is not plugged twice.
    EXPECT_EQ(manage.addPage(QStringLiteral("btnlog"), {}, {}, new QLabel, {}), nullptr);
}

TEST_F(Panel, GeneralPageShowsTheSettingsAndTheDaysLeft)
{
    // Before any slot is stored, values show "N/A".
    EXPECT_EQ(manage.generalValues.value("0")->text(), QStringLiteral("N/A"));
    store.store(0, QStringLiteral("<b>غرفة</b>"));
    store.store(7, QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    store.store(8, QStringLiteral("100"));
    manage.FormShow();
    QLabel *name = manage.generalValues.value("0");
    EXPECT_EQ(name->text(), QStringLiteral("<b>غرفة</b>"));
    // The name label uses plain text, so markup stored in slot 0 is shown as written, not
    // rendered.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    // Slot 7 holds a dd/MM/yyyy date. A date 30 days ahead shows "30 days", and text that does not
    // parse shows "N/A".
    EXPECT_EQ(manage.generalValues.value("days")->text(), QStringLiteral("30 days"));
    // The online count comes from the userCount hook, which returns 7.
    EXPECT_EQ(manage.generalValues.value("online")->text(), QStringLiteral("7"));
    EXPECT_EQ(manage.generalValues.value("8")->text(), QStringLiteral("100"));
    store.store(7, QStringLiteral("not a date"));
    manage.FormShow();
    EXPECT_EQ(manage.generalValues.value("days")->text(), QStringLiteral("N/A"));
}

TEST_F(Panel, AccountRowsSearchFiltersAndTheRowButtons)
{
    fill();
    EXPECT_EQ(manage.fullModel().count(), 5);
    // lblTotal counts all five rows, owner row included.
    EXPECT_EQ(manage.counters[3]->text(), QStringLiteral("[2]"));
    EXPECT_EQ(manage.lblTotal->text(), QStringLiteral("[5]"));
    // Edit stays off for the owner row and for the viewer's own account "Me", and is on for Sara.
    manage.selectRow(0); // the owner row
    EXPECT_FALSE(manage.btnEdit->isEnabled());
    manage.selectRow(rowOf("Sara"));
    EXPECT_TRUE(manage.btnEdit->isEnabled());
    EXPECT_TRUE(manage.btnDelete->isEnabled());
    manage.selectRow(rowOf("Me"));
    EXPECT_FALSE(manage.btnEdit->isEnabled());

    manage.btnFind->click();
    EXPECT_TRUE(manage.isSearching());
    // While searching, the filter buttons in btnAC are off.
    EXPECT_FALSE(manage.btnAC[0]->isEnabled());
    manage.search(QStringLiteral("a"));
    // The search keeps every row whose name matches the text, so "a" leaves four of the five rows
    // and "ar" leaves Omar and Sara.
    EXPECT_EQ(manage.searchModel().count(), 4); // all but "Me"
    manage.search(QStringLiteral("ar"));
    EXPECT_EQ(manage.searchModel().count(), 2); // Omar, Sara
    manage.btnCancelFind->click();
    EXPECT_FALSE(manage.isSearching());
    EXPECT_TRUE(manage.btnAC[0]->isEnabled());

    // btnAC[1] shows Omar's row alone in the search model, and a second click returns to the full
    // list.
    manage.btnAC[1]->click();
    EXPECT_TRUE(manage.isSearching());
    ASSERT_EQ(manage.searchModel().count(), 1);
    EXPECT_EQ(manage.searchModel().row(0)->name, QStringLiteral("Omar"));
    manage.btnAC[1]->click();
    EXPECT_FALSE(manage.isSearching());
}

TEST_F(Panel, DeleteAsksSendsAndTakesTheRowAway)
{
    fill();
    manage.selectRow(rowOf("Omar"));
    // A refused confirmation sends nothing and keeps the row.
    answer = false;
    manage.btnDelete->click();
    EXPECT_TRUE(sent.isEmpty());
    answer = true;
    manage.btnDelete->click();
    ASSERT_EQ(sent.size(), 1);
    // The line carries the account name, its type "2", room "12" and the acting user "Me"; the row
    // also leaves the local list.
    EXPECT_EQ(sent[0],
              deleteLine(QStringLiteral("Omar"), QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("Me")));
    EXPECT_EQ(rowOf("Omar"), -1);
    EXPECT_EQ(notices, QStringList{QStringLiteral("The account has been canceled")});
    EXPECT_TRUE(questions.last().contains(QStringLiteral("Omar")));
}

TEST_F(Panel, EditOpensTheEditorWithTheDecodedPasswordAndSendsTheRanksShape)
{
    fill();
    manage.selectRow(rowOf("Omar"));
    manage.btnEdit->click();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.mode(), EditorMode::Edit);
    EXPECT_EQ(editor.edtName->text(), QStringLiteral("Omar"));
    // The default row password decodes back to "pass-2".
    EXPECT_EQ(editor.edtPass->text(), QStringLiteral("pass-2"));
    // The rank position is the account type minus 1, so type "2" gives 1; an administrator is
    // offered boxes 0 to 5 only.
    EXPECT_EQ(editor.rankPosition(), 1);
    EXPECT_TRUE(editor.boxes[5]->isEnabled());
    EXPECT_FALSE(editor.boxes[6]->isEnabled());
    EXPECT_FALSE(editor.btnReveal->isVisibleTo(&editor)); // only ranks 8 and 9 may look
    editor.chooseRank(2);                                 // super admin: positions 1 to 8
    editor.boxes[7]->setChecked(true);
    editor.boxes[0]->setChecked(false);
    editor.btnOK->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(wire::messageToken(sent[0]), QStringLiteral("**Adm(edt)**"));
    // Rank position 2 goes out as type "3" in field 0.
    EXPECT_EQ(wire::field(sent[0], wire::sfile, 0), QStringLiteral("3"));
    // Position 7 now applies, and Omar never had it.
    EXPECT_EQ(wire::field(sent[0], wire::sfile, 3), QStringLiteral("01111101       "));
    EXPECT_EQ(wire::field(sent[0], wire::sfile, 7), QStringLiteral("2"));
    EXPECT_FALSE(editor.isVisible());

    // A password that does not decode shows as unreadable; nothing is sent without a new one.
    manage.selectRow(rowOf("Mona"));
    manage.btnEdit->click();
    // An undecodable password leaves the field empty and shows the Unreadable placeholder.
    // Pressing OK with it empty sends nothing and reports one error.
    EXPECT_TRUE(editor.edtPass->text().isEmpty());
    EXPECT_EQ(editor.edtPass->placeholderText(), panelText(PanelText::Unreadable, QStringLiteral("2")));
    editor.btnOK->click();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(Panel, AddStartsAsAMemberAndRefusesDuplicates)
{
    fill();
    manage.btnAdd->click();
    ASSERT_TRUE(editor.isVisible());
    // In add mode the OK button takes the Add button's caption.
    EXPECT_EQ(editor.btnOK->text(), manage.btnAdd->text());
    // A member has no privilege: no box is offered and none shows a tick.
    for (QCheckBox *box : editor.boxes) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    // An administrator is offered the first six, ticked; the rest stay bare.
    editor.chooseRank(1);
    // kPrivilegeCount sets the number of boxes; position 1 (administrator) offers and ticks boxes
    // 0 to 5.
    for (int p = 0; p < kPrivilegeCount; ++p) {
        EXPECT_EQ(editor.boxes[size_t(p)]->isEnabled(), p < 6) << p;
        EXPECT_EQ(editor.boxes[size_t(p)]->isChecked(), p < 6) << p;
    }
    // A tick taken away stays away through a rank that does not offer the box.
    editor.boxes[1]->setChecked(false);
    // Rank 0 clears every visible tick. Going back to rank 1 ticks box 0 again but keeps box 1
    // off, so the editor remembers an untick across ranks.
    editor.chooseRank(0);
    EXPECT_FALSE(editor.boxes[0]->isChecked());
    editor.chooseRank(1);
    EXPECT_TRUE(editor.boxes[0]->isChecked());
    EXPECT_FALSE(editor.boxes[1]->isChecked());
    EXPECT_EQ(editor.privileges(), QStringLiteral("101111         "));
    editor.boxes[1]->setChecked(true);
    editor.edtName->setText(QStringLiteral("master"));
    editor.edtPass->setText(QStringLiteral("12345"));
    // The name "master" is refused with the Error Adding User title, and nothing is sent.
    editor.btnOK->click();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error Adding User|Name already exists")});
    editor.edtName->setText(QStringLiteral("Lina"));
    editor.chooseRank(1);
    editor.chkLK->setChecked(true);
    editor.btnOK->click();
    ASSERT_EQ(sent.size(), 1);
    // The add line carries type "2", name, password, padded privileges, "add hdd" with chkLK
    // ticked, room "12" and actor "Me".
    EXPECT_EQ(sent[0], QStringLiteral("**Adm(Pri)**<Mv(@)Mv>*Sfile*02*Sfile*1Lina*Sfile*212345*Sfile*3111111         "
                                      "*Sfile*4add hdd*Sfile*512*Sfile*6Me*Sfile*7"));
    EXPECT_EQ(notices.last(), QStringLiteral("Has been added successfully"));
}

TEST_F(Panel, TheEditorsTitleSaysWhetherItAddsOrEdits)
{
    fill();
    // Language "1" expects Arabic texts and "2" English; each pass checks the edit title, then the
    // add title.
    for (const char *code : {"1", "2"}) {
        SCOPED_TRACE(code);
        const bool arabic = code[0] == '1';
        language = QString::fromLatin1(code);
        manage.setLanguageCode(language);
        manage.selectRow(rowOf("Omar"));
        manage.btnEdit->click();
        ASSERT_TRUE(editor.isVisible());
        const QString edit = arabic ? QStringLiteral("تعديل حساب") : QStringLiteral("Edit Account");
        EXPECT_EQ(editor.lblTitle->text(), edit);
        EXPECT_EQ(editor.windowTitle(), edit);
        editor.close();
        manage.btnAdd->click();
        const QString add = arabic ? QStringLiteral("اضافة حساب") : QStringLiteral("Add Account");
        EXPECT_EQ(editor.lblTitle->text(), add);
        EXPECT_EQ(editor.windowTitle(), add);
        editor.close();
    }
    // A language chosen while the editor edits keeps it an edit.
    manage.selectRow(rowOf("Omar"));
    manage.btnEdit->click();
    language = QStringLiteral("1");
    // Changing the language while editing renews the title in the new language but keeps the edit
    // wording.
    editor.setLanguageCode(language);
    EXPECT_EQ(editor.lblTitle->text(), QStringLiteral("تعديل حساب"));
}

TEST_F(Panel, AccountColumnsAreWideEnoughForTheirHeadersAndNames)
{
    // The room dresses its dialogs' list headers with room to breathe, as here.
    manage.setStyleSheet(QStringLiteral("QHeaderView::section { padding: 4px 10px; }"));
    // The long name and the rank-5 row test whether the columns grow to their contents.
    manage.showAccounts({accountLine("1", "Sara", "1", "               "),
                         accountLine("9", "Abdulrahman Al-Mutawakkil", "5", "111111111111111")});
    // The view's sizeHintForColumn gives the width the cells need, which is compared with each
    // header section.
    const QAbstractItemView *items = manage.lvAccounts;
    for (const char *code : {"1", "2"}) {
        SCOPED_TRACE(code);
        language = QString::fromLatin1(code);
        manage.setLanguageCode(language);
        QHeaderView *header = manage.lvAccounts->horizontalHeader();
        for (int c = 0; c < AccountListModel::kColumnCount; ++c) {
            const QString caption = manage.fullModel().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // Each section must be wider than its caption's text and at least its own size hint,
            // in both languages.
            EXPECT_GT(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption)) << c;
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << caption.toStdString();
        }
        // The longest name and the longest rank name show whole.
        EXPECT_GE(header->sectionSize(AccountListModel::Name), items->sizeHintForColumn(AccountListModel::Name));
        EXPECT_GE(header->sectionSize(AccountListModel::Rank), items->sizeHintForColumn(AccountListModel::Rank));
    }
}

TEST(LogPageColumns, TextsShowWholeAndTheLastColumnTakesTheRest)
{
    QString language;
    // language is captured by reference, so each applyLanguage() reads the code set in the current
    // pass.
    AdminContext ctx;
    ctx.language = [&language] { return language; };
    ctx.room = [] { return QStringLiteral("7"); };
    // The header gives a total of 1 and a first entry of 1, so each reply is one page with one
    // row.
    const QString head = QStringLiteral("-SFILE0-1-SFILE1-1-SFILE2-x-SFILE3-\n");
    struct Page {
        LogKind kind;
        QString line;
    } pages[] = {
        {LogKind::Report, QStringLiteral("<1>Owner<2>2<3>Sara<4>01/01/2026 10:00:00<5>")},
        {LogKind::History, QStringLiteral("<0>9<1>Ali<2>10.0.0.1<3>0<4>3<5>01/01/2026 10:00:00<6>01/01/2026 "
                                          "11:00:00<7>3600<8>HDD1<9>CPU1<10>")},
    };
    for (const Page &p : pages) {
        TLogPage page(p.kind, ctx);
        page.resize(900, 400);
        page.show();
        for (const char *code : {"1", "2"}) {
            SCOPED_TRACE(code);
            language = QString::fromLatin1(code);
            page.applyLanguage();
            // Language is applied before the reply, so the rows are built with the current
            // language's texts.
            page.applyReply(head + p.line);
            ASSERT_EQ(page.rowCount(), 1);
            if (p.kind == LogKind::Report) {
                // Column 1 of a report row shows the action text for code 2 in the current
                // language.
                EXPECT_EQ(page.lvLogs->item(0, 1)->text(), actionText(QStringLiteral("2"), language));
            }
            QHeaderView *header = page.lvLogs->horizontalHeader();
            const QAbstractItemView *items = page.lvLogs;
            int last = -1; // the last column shown
            for (int c = 0; c < header->count(); ++c) {
                // Hidden columns are skipped; last ends as the rightmost shown column.
                if (header->isSectionHidden(c))
                    continue;
                last = c;
                EXPECT_GE(header->sectionSize(c), items->sizeHintForColumn(c)) << page.lvLogs->item(0, c)->text().toStdString();
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
            }
            ASSERT_GE(last, 0);
            // No empty strip at the end of the rows.
            EXPECT_GE(header->length(), page.lvLogs->viewport()->width());
        }
    }
}

TEST_F(Panel, SettingsTabsShowTheSlotsAndSendTheVisibleTab)
{
    SettingsEditor *s = manage.settingsEditor();
    // Storing a slot updates the editor's controls at once, with no FormShow call.
    store.store(23, QStringLiteral("2"));
    store.store(25, QString());
    store.store(30, QStringLiteral("1"));
    store.store(22, QStringLiteral("Hello↕↕↕world"));
    store.store(15, QStringLiteral("clNavy"));
    // Slot 23 "2" ticks MF[2], an empty slot 25 shows duration "0", and slot 30 "1" ticks CQ[1].
    EXPECT_TRUE(s->MF[2]->isChecked());
    EXPECT_EQ(s->durations[1]->text(), QStringLiteral("0"));
    EXPECT_TRUE(s->CQ[1]->isChecked());
    // The ↕↕↕ separator in slot 22 becomes a line break in the editor and is restored when the tab
    // is sent.
    EXPECT_EQ(s->txtWelcome->toPlainText(), QStringLiteral("Hello\nworld"));
    // Slot 15 "clNavy" gives the colour 0,0,0x80.
    EXPECT_EQ(s->swatch(1), room::colourFromRgb(0, 0, 0x80));
    // The emoticon groups show a picture each, each group its own.
    QList<QImage> groupPictures;
    for (QCheckBox *group : s->EG) {
        groupPictures << group->icon().pixmap(24, 24).toImage();
        EXPECT_FALSE(groupPictures.last().isNull()) << group->objectName().toStdString();
    }
    // Every pair of group pictures is compared, so no two groups share an icon.
    for (qsizetype i = 0; i < groupPictures.size(); ++i)
        for (qsizetype j = i + 1; j < groupPictures.size(); ++j)
            EXPECT_NE(groupPictures[i], groupPictures[j]) << i << " " << j;

    // Choosing a room style puts its palette on the swatches.
    s->cmbRoomStyle->setCurrentIndex(9);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the test
    // emits it by hand to apply the style.
    emit s->cmbRoomStyle->activated(9);
    EXPECT_EQ(room::htmlColour(s->swatch(1)), QStringLiteral("#0F87FF"));

    s->PTab->setCurrentIndex(SettingsEditor::Voice);
    s->MF[3]->setChecked(true);
    s->durations[4]->setText(QStringLiteral("45"));
    // Only the visible tab is sent. MF[3] goes out as "3" in field 0, and durations[4] goes out in
    // field 5.
    s->btnApplyS->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(wire::messageToken(sent[0]), QStringLiteral("**Voice(Setting)**"));
    EXPECT_EQ(wire::field(sent[0], wire::sfile, 0), QStringLiteral("3"));
    EXPECT_EQ(wire::field(sent[0], wire::sfile, 5), QStringLiteral("45"));
    EXPECT_EQ(notices.last(), QStringLiteral("Settings saved"));

    s->PTab->setCurrentIndex(SettingsEditor::Design);
    s->btnApplyS->click();
    EXPECT_EQ(wire::messageToken(sent.last()), QStringLiteral("**Design(Setting)**"));
    // The colour #0F87FF is sent as "$00FF870F": a $00 prefix, then blue, green and red.
    EXPECT_EQ(wire::field(sent.last(), wire::sfile2, 1), QStringLiteral("$00FF870F"));
    EXPECT_EQ(wire::field(sent.last(), wire::sfile2, 8), QStringLiteral("Hello↕↕↕world"));
}

TEST_F(Panel, AFailedPageSaysSoAndKeepsThePreviousList)
{
    fill();
    // The request goes to port 1 and fails, but the list state shows Loading first.
    manage.btnAccountsClick(); // nothing listens on port 1
    EXPECT_EQ(manage.listState(), panelText(PanelText::Loading, QStringLiteral("2")));
    ASSERT_TRUE(test::waitUntil([&] { return !manage.pages().isLoading(); }, 10000));
    EXPECT_EQ(manage.listState(), panelText(PanelText::LoadFailed, QStringLiteral("2")));
    // The failure keeps the five rows already shown.
    EXPECT_EQ(manage.fullModel().count(), 5);
}

TEST_F(Panel, FollowsTheChosenLanguage)
{
    fill();
    rank = QStringLiteral("6");
    // names lists texts allowed in both languages. The letters A to O are the fifteen privilege
    // column letters, and skip exempts the listed controls.
    test::LanguageOptions options;
    // Names of accounts and rooms, the owner row's fixed caption, the privilege columns'
    // letters and the preview's sample text are the same in both languages.
    options.names = {"Sara", "Omar", "Me", "Mona", "Master", "N/A", "Aa", "abc"};
    for (char c = 'A'; c <= 'O'; ++c)
        options.names << QString(QChar(c));
    options.skip = {"cmbRoomStyle", "lblExpiry", "lblStart", "lblDays"};
    for (const char *code : {"1", "2"}) {
        const bool arabic = code[0] == '1';
        SCOPED_TRACE(code);
        language = QString::fromLatin1(code);
        // Each language pass opens the panel again, so the layout direction and captions follow
        // language.
        ASSERT_TRUE(manage.openPanel());
        EXPECT_EQ(manage.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(manage.btnAccounts->text(), controlText(kManageWindow, "btnAccounts", language));
        for (const QString &page : {QStringLiteral("btnGeneral"), QStringLiteral("btnAccounts"),
                                    QStringLiteral("btnSettings"), QStringLiteral("btnBackup")}) {
            manage.showPage(page);
            options.shotName = kManageWindow + "-" + page;
            test::expectOneLanguage(&manage, arabic, options);
        }
        manage.showPage(QStringLiteral("btnSettings"));
        // Tabs 1 to 5 are checked here, and the tab is reset to 0 before the editor check and the
        // next pass.
        for (int tab = 1; tab < 6; ++tab) {
            manage.settingsEditor()->PTab->setCurrentIndex(tab);
            options.shotName = kManageWindow + "-settings-" + QString::number(tab);
            test::expectOneLanguage(&manage, arabic, options);
        }
        manage.settingsEditor()->PTab->setCurrentIndex(0);
        manage.showPage(QStringLiteral("btnAccounts"));
        manage.selectRow(rowOf("Omar"));
        manage.btnEdit->click();
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // Omar's type "2" shows as Administrator in the chosen language.
        EXPECT_EQ(editor.edtType->text(), arabic ? QStringLiteral("ادمن") : QStringLiteral("Administrator"));
        options.shotName.clear();
        test::expectOneLanguage(&editor, arabic, options);
        editor.close();
        manage.close();
    }
}

TEST_F(Panel, SettingsAndAccountCaptionsKeepTheRoomServersOwnWords)
{
    // The captions as the room's staff know them, word for word; where only one
    // language has a text, ours stands beside it in the other.
    struct Case {
        // arabic is null when only the English caption is checked.
        const char *control;
        const char *english;
        const char *arabic; // null: not checked
    };
    const Case cases[] = {
        {"Label47", "Room Style :", nullptr},
        {"Label46", "Text Style :", nullptr},
        {"Label23", "Room Title", nullptr},
        {"Label15", "Title bar color :", nullptr},
        {"MF1", "All Users", nullptr},
        {"MF2", "Members and Administrators only", nullptr},
        {"MF3", "Administrators only", nullptr},
        {"MF4", "Disable microphone", nullptr},
        {"lblDurations", "Talking Durations", nullptr},
        {"Label3", "Guests :", nullptr},
        {"Label5", "Admins :", nullptr},
        {"Label6", "Super Admins :", nullptr},
        {"Label9", "Who can publish webcam", nullptr},
        {"CF4", "Disable Webcam", nullptr},
        {"Label11", "Video quality", nullptr},
        {"Label25", "Select active emoticons groups", nullptr},
        {"EGX", "Disable Emoticons", nullptr},
        {"Label24", "Who can start private chat", nullptr},
        {"OPVT4", "Disable Private messages", nullptr},
        {"Label48", "Masters privileges", nullptr},
        {"VQ3", "Gate", nullptr},
        {"Label56", "Description : ", "الوصف : "},
        {"Label43", "Backup discription", nullptr},
    };
    // English goes first, then Arabic, and the Arabic pass skips cases without an Arabic text.
    for (const char *code : {"2", "1"}) {
        language = QString::fromLatin1(code);
        ASSERT_TRUE(manage.openPanel());
        for (const Case &c : cases) {
            if (language == QLatin1String("1") && !c.arabic)
                continue;
            // Controls are found by object name and read through their text property, so labels,
            // radio buttons and check boxes are all covered.
            QObject *control = manage.findChild<QObject *>(QString::fromLatin1(c.control));
            ASSERT_NE(control, nullptr) << c.control;
            const QString shown = control->property("text").toString();
            EXPECT_EQ(shown, QString::fromUtf8(language == QLatin1String("1") ? c.arabic : c.english)) << c.control;
        }
        manage.close();
    }
    language = QStringLiteral("2");
    ASSERT_TRUE(manage.openPanel());
    manage.showPage(QStringLiteral("btnSettings"));
    // Tab captions are compared exactly, including the trailing space in "Voice ".
    EXPECT_EQ(manage.settingsEditor()->PTab->tabText(1), QStringLiteral("Voice "));
    EXPECT_EQ(manage.settingsEditor()->PTab->tabText(5), QStringLiteral("Advanced Settings"));
    manage.showPage(QStringLiteral("btnAccounts"));
    fill();
    manage.selectRow(rowOf("Omar"));
    manage.btnEdit->click();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Username :"));
    EXPECT_EQ(editor.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("Type :"));
}

} // namespace
