#pragma once
// The ban list page ("Banned Users"): the machine and address ban lists with
// unbanning, the bans of absent users from a row, the server-wide ban for the highest
// ranks, and the countries tab. A self-contained widget: it takes what it needs from
// the hooks given at construction, so that it can live in the administration panel or
// in a window of its own.

#include <QNetworkAccessManager>
#include <QWidget>
#include <functional>
#include <optional>

#include "banuserdialog.h"
#include "moderationlines.h"
#include "session/pageloader.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnelo::admin {

struct BanListHooks {
    QString webBase; // ends with "/"
    std::function<Sender()> sender;
    std::function<QString()> language; // "1" … "4"
    std::function<QString()> rank;
    std::function<QString()> privileges;
    LineSender send;
    std::function<void(const QString &)> notify;  // the notification window
    std::function<bool(const QString &)> confirm; // Yes / No
    std::function<void(const QString &)> message; // a plain message box
    // The country name shown for an id, in the interface language; empty when unknown.
    std::function<QString(const QString &id, bool arabic)> countryName;
};

enum class BanListColumn { Mid, Username, Ip, Location, BannedBy, Date, Remain, Hdd, Cpu, IdCon };

class BanListPage : public QWidget {
    Q_OBJECT
public:
    BanListPage(QNetworkAccessManager *network, BanListHooks hooks, QWidget *parent = nullptr);

    // Opens the page on its first tab and asks for the machine list.
    void open();
    // Selects a tab: 0 machines, 1 addresses, 2 countries.
    void showTab(int tab);
    // Fills the visible list from a reply's text.
    void takeReply(const QString &pageText);
    void setLanguage(const QString &code);

    BanKind kind() const { return m_tab == 1 ? BanKind::Address : BanKind::Machine; }
    // Unban of the selected row after the question; false when nothing was sent. The
    // outcome is reported once the list, asked again after kUnbanCheckMs, shows it.
    bool unbanSelected();
    static constexpr int kUnbanCheckMs = 1200;
    // The other kind of ban for the selected row's user, who need not be present.
    bool banOtherKind();
    bool serverBan();
    void updateControls();
    // The hooks can be changed later (a host that asks its own questions).
    BanListHooks &hooks() { return m_hooks; }

    QTabBar *tabs = nullptr;
    QTreeWidget *lstBans = nullptr;
    QWidget *pnlCountries = nullptr;
    QLabel *lblCountriesNote = nullptr;
    QLabel *lblListState = nullptr; // why the list is not shown
    QPushButton *btnDelete = nullptr;
    QPushButton *btnRefresh = nullptr;
    QMenu *mnuBans = nullptr;
    QAction *mnuUnban = nullptr;
    QAction *mnuOther = nullptr;  // "Block IP address" / "Ban Machine"
    QAction *mnuServer = nullptr; // "Bnd Server"

signals:
    void loaded(int rows);

private:
    void request();
    ModerationTarget selectedTarget() const;
    QString language() const;

    void reportUnban(bool lifted);

    BanListHooks m_hooks;
    PageLoader m_loader;
    int m_tab = 0;
    // An unban sent and not yet seen in the list: the row's ban id and its tab. The
    // list is asked again a moment later, and only then is the unban reported.
    struct PendingUnban {
        QString id;
        int tab = 0;
    };
    std::optional<PendingUnban> m_unban;
};

} // namespace tarnelo::admin
