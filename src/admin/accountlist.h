#pragma once
// The account list of the administration panel: rows parsed from the account list
// page, the owner row on top, the counters by rank, the search and the rank
// filters, and the table model the panel's two list views show.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tarnelo::admin {

struct AccountRow {
    QString id;
    QString name;
    QString password; // in transport encoding, as received
    QString type;     // rank code
    QString lock;     // " ": not bound to a machine
    QString privileges;
    bool isOwnerRow() const { return id == QLatin1String("NOT") && name == QLatin1String("Master"); }
    bool locked() const { return lock != QLatin1String(" "); }
};

struct AccountCounts {
    int members = 0, admins = 0, superAdmins = 0, masters = 0, total = 0;
};

struct AccountList {
    QList<AccountRow> rows; // the owner row first, then the page's lines last to first
    AccountCounts counts;
};

// One line of the page: each field is the text between the first occurrence of its
// marker ("<0>" … "<5>") and the first occurrence of the next one.
AccountRow parseAccountLine(const QString &line);
AccountList parseAccountList(const QStringList &lines);
// "[" n "]".
QString counterText(int n);

// The rank filters, in their order: members, admins, super admins, masters.
enum class RankFilter { Members = 0, Admins = 1, SuperAdmins = 2, Masters = 3 };
bool matchesFilter(const AccountRow &row, RankFilter filter);

// Rows whose name holds `text` (case-sensitive; empty: every row).
QList<int> searchRows(const QList<AccountRow> &rows, const QString &text);
// The last checked filter in the order above decides; none checked: nothing.
std::optional<QList<int>> filterRows(const QList<AccountRow> &rows, const std::array<bool, 4> &checked);

// The rows as the list views show them: name, rank name, lock, privilege string, then
// fifteen privilege columns A … O. `setRows` replaces the whole content in one reset,
// so a list of ten thousand accounts costs one layout.
class AccountListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name = 0, Rank = 1, Lock = 2, Privileges = 3, FirstPrivilege = 4 };
    static constexpr int kColumnCount = FirstPrivilege + 15;
    // Roles of the lock and privilege columns: what the view draws as icons.
    // ColourRole and BoldRole: the rank's colour ("#RRGGBB") and weight, for the view.
    enum Role { StateRole = Qt::UserRole + 1, ColourRole, BoldRole };

    explicit AccountListModel(QObject *parent = nullptr);

    void setLanguage(const QString &code);
    // All rows (`indices` empty and `all` true) or the given subset of `rows`.
    void setRows(const QList<AccountRow> &rows);
    void setSubset(const QList<AccountRow> &rows, const QList<int> &indices);
    const AccountRow *row(int index) const;
    int count() const { return int(m_view.size()); }
    void removeRowAt(int index);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<AccountRow> m_rows;
    QList<int> m_view;
    QString m_language = QStringLiteral("2");
};

} // namespace tarnelo::admin
