#pragma once
// The administration panel `TfrmManage`: a column of page buttons beside the pages
// (general facts, backups, member accounts, room settings, and the pages other parts
// plug in). Who may open what follows the own rank, privileges and the room's
// masters' options; list pages load without blocking the window and say when they
// are loading or failed.

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "accountlist.h"
#include "adminaccess.h"
#include "adminpages.h"
#include "session/windowtexts.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QStackedWidget;
class QTableView;
class QAction;
class QVBoxLayout;

namespace tarnelo {
class SettingsStore;
}

namespace tarnelo::admin {

class SettingsEditor;
class TfrmAddUser;

// What the panel needs from the rest of the client.
struct ManageHooks {
    std::function<QString()> ownRank;
    std::function<QString()> ownPrivileges;
    std::function<QString()> ownName;
    std::function<QString()> room;
    std::function<QString()> language; // "1" … "4"
    std::function<int()> userCount;    // users in the room's list
    std::function<bool(const QString &line)> send;
    std::function<void(const QString &text)> notify; // the notification window
    // Delete question (Yes / No); the default asks with a message box.
    std::function<bool(const QString &question)> confirm;
};

class TfrmManage : public QWidget {
    Q_OBJECT
public:
    TfrmManage(SettingsStore &settings, QNetworkAccessManager *network, const QString &webBase,
               QWidget *parent = nullptr);
    ~TfrmManage() override;

    void setHooks(ManageHooks hooks);
    // The delete question alone (tests answer it without a message box).
    void setConfirm(std::function<bool(const QString &)> confirm) { m_hooks.confirm = std::move(confirm); }
    void setEditor(TfrmAddUser *editor) { m_editor = editor; }

    // Opens the panel when the own rank allows it ("2" … "9"); false otherwise.
    bool openPanel();
    // The button rules of opening, again (after the own rank or privileges changed).
    void FormShow();
    // The page buttons for the own rank and privileges as they are now (after an
    // account answer changed them), without leaving the page shown unless it closed.
    void refreshAccess();
    void showPage(const QString &name);
    QString currentPage() const;

    // A page another part of the client brings (bans, logs, reports): its button is
    // created hidden and only shown once the page is here; `enabledBy` reads the
    // opening rules; `opened` runs when the button shows the page (e.g. to load it).
    QPushButton *addPage(const QString &buttonName, const QString &arabicCaption, const QString &englishCaption,
                         QWidget *page, std::function<bool(const PanelAccess &)> enabledBy,
                         std::function<void()> opened = {});
    AdminPageFetcher &pages() { return *m_fetcher; }
    PanelAccess access() const { return m_access; }

    void setLanguageCode(const QString &code);
    QString languageCode() const { return m_code; }

    // ---- Accounts ---------------------------------------------------------------
    void btnAccountsClick(); // loads the account list
    void showAccounts(const QStringList &lines);
    void showAccountList(AccountList list);
    const AccountList &accounts() const { return m_list; }
    AccountListModel &fullModel() { return *m_full; }
    AccountListModel &searchModel() { return *m_search; }
    bool isSearching() const;
    void setSearchShown(bool shown);
    void search(const QString &text);
    void applyFilters();
    void selectRow(int row); // in the visible list; -1 clears
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    QString listState() const; // what the state label says

    // ---- Settings ---------------------------------------------------------------
    SettingsEditor *settingsEditor() const { return m_settingsEditor; }
    void btnApplySClick();

    // Controls, named as the language tables know them.
    QLabel *lblTitle = nullptr;
    QPushButton *btnGeneral = nullptr;
    QPushButton *btnBackup = nullptr;
    QPushButton *btnAccounts = nullptr;
    QPushButton *btnSettings = nullptr;
    QStackedWidget *pages_ = nullptr;
    QHash<QString, QLabel *> generalValues; // by settings line "0" … "11", "days", "online"
    QTableView *lvAccounts = nullptr;
    QTableView *lvSearch = nullptr;
    QLabel *lblListState = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnCancelFind = nullptr;
    QLineEdit *edtFind = nullptr;
    QWidget *pnlFind = nullptr;
    std::array<QCheckBox *, 4> btnAC{};
    std::array<QLabel *, 4> counters{};
    QLabel *lblTotal = nullptr;
    QMenu *mnuAccounts = nullptr;
    QAction *Addaccount1 = nullptr;
    QAction *DelAccount = nullptr;
    QAction *EDTAccount = nullptr;

signals:
    void pageShown(const QString &name);
    void accountsShown(int rows);

private:
    QWidget *buildGeneral();
    QWidget *buildBackup();
    QWidget *buildAccounts();
    QPushButton *addPageButton(const QString &name, QWidget *page);
    void showGeneralValue(int line, const QString &value);
    void updateCounters();
    void updateRowButtons();
    const AccountRow *selectedRow(int *viewRow = nullptr) const;
    QTableView *visibleList() const;
    void setListState(const QString &text);
    QString lang() const;

    struct HostedPage {
        QPushButton *button = nullptr;
        std::function<bool(const PanelAccess &)> enabledBy;
        QString arabic, english;
    };

    SettingsStore &m_settings;
    ManageHooks m_hooks;
    AdminPageFetcher *m_fetcher = nullptr;
    AccountListModel *m_full = nullptr;
    AccountListModel *m_search = nullptr;
    AccountList m_list;
    SettingsEditor *m_settingsEditor = nullptr;
    TfrmAddUser *m_editor = nullptr;
    QVBoxLayout *m_buttonColumn = nullptr;
    QButtonGroup *m_buttons = nullptr;
    QHash<QString, QWidget *> m_pages;
    QHash<QString, HostedPage> m_hosted;
    PanelAccess m_access;
    RowButtons m_rowButtons;
    WindowTexts m_texts;
    QString m_code = QStringLiteral("2");
    QString m_stateKind; // "", "loading", "failed"
    bool m_placed = false;
};

} // namespace tarnelo::admin
