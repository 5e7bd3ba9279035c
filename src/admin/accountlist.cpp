/*
 * Turns the service's account lines into rows and serves them to a table. Each line's fields sit
 * between the markers "<0>" … "<6>". parseAccountList always puts a fixed owner row first and
 * tallies the rows by rank type. searchRows and filterRows return positions in the row list, not
 * copies of rows. The model keeps the full row list plus a view, a list of such positions, and
 * rows are addressed by view position. setSubset installs a search or filter result as the view.
 * removeRowAt hides a row from the view only.
 */
#include "accountlist.h"

#include "privileges.h"

namespace tarnelo::admin {

namespace {

// Both markers are found by their first occurrence in the line. For "<0>12<1>ann<2>" with open
// "<0>" and close "<1>": start 0, from 3, end 5, giving "12". A missing marker, or a close that
// comes before the open ends, yields an empty string.
QString between(const QString &line, const QString &open, const QString &close)
{
    const qsizetype start = line.indexOf(open);
    const qsizetype end = line.indexOf(close);
    if (start < 0 || end < 0)
        return {};
    const qsizetype from = start + open.size();
    if (end < from)
        return {};
    return line.mid(from, end - from);
}

const QString kMarkers[7] = {QStringLiteral("<0>"), QStringLiteral("<1>"), QStringLiteral("<2>"), QStringLiteral("<3>"),
                             QStringLiteral("<4>"), QStringLiteral("<5>"), QStringLiteral("<6>")};

} // namespace

AccountRow parseAccountLine(const QString &line)
{
    AccountRow row;
    row.id = between(line, kMarkers[0], kMarkers[1]);
    row.name = between(line, kMarkers[1], kMarkers[2]);
    row.password = between(line, kMarkers[2], kMarkers[3]);
    row.type = between(line, kMarkers[3], kMarkers[4]);
    row.lock = between(line, kMarkers[4], kMarkers[5]);
    row.privileges = between(line, kMarkers[5], kMarkers[6]);
    return row;
}

AccountList parseAccountList(const QStringList &lines)
{
    AccountList list;
    list.rows.reserve(lines.size() + 1);
    list.rows.append({QStringLiteral("NOT"), QStringLiteral("Master"), QStringLiteral("NOT"), QStringLiteral("6"),
                      QStringLiteral(" "), QStringLiteral("111111111111111")});
    list.counts.masters = 1;
    list.counts.total = 1;
    // Walks the lines from last to first, so the rows after the owner row come out in reverse
    // input order.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        AccountRow row = parseAccountLine(lines.at(i));
        // Nameless lines are dropped and not counted. A type outside "1" … "6" still adds to the
        // total, though to no rank count.
        if (row.name.isEmpty())
            continue;
        const QString &t = row.type;
        if (t == QLatin1String("1"))
            ++list.counts.members;
        else if (t == QLatin1String("2"))
            ++list.counts.admins;
        else if (t == QLatin1String("3"))
            ++list.counts.superAdmins;
        else if (t == QLatin1String("4") || t == QLatin1String("5") || t == QLatin1String("6"))
            ++list.counts.masters;
        ++list.counts.total;
        list.rows.append(std::move(row));
    }
    return list;
}

// 5 becomes "[5]".
QString counterText(int n)
{
    return QLatin1Char('[') + QString::number(n) + QLatin1Char(']');
}

bool matchesFilter(const AccountRow &row, RankFilter filter)
{
    const QString &t = row.type;
    switch (filter) {
    case RankFilter::Members:
        return t == QLatin1String("1");
    case RankFilter::Admins:
        return t == QLatin1String("2");
    case RankFilter::SuperAdmins:
        return t == QLatin1String("3");
    case RankFilter::Masters:
        return t == QLatin1String("4") || t == QLatin1String("5") || t == QLatin1String("6");
    }
    return false;
}

QList<int> searchRows(const QList<AccountRow> &rows, const QString &text)
{
    QList<int> found;
    for (int i = 0; i < rows.size(); ++i)
        if (text.isEmpty() || rows.at(i).name.contains(text, Qt::CaseSensitive))
            found.append(i);
    return found;
}

std::optional<QList<int>> filterRows(const QList<AccountRow> &rows, const std::array<bool, 4> &checked)
{
    std::optional<QList<int>> result;
    // Each checked filter overwrites the previous result, so only the last checked one in index
    // order counts. Index f is taken as RankFilter(f) in declaration order. With no filter checked
    // the result is empty (nullopt).
    for (int f = 0; f < 4; ++f) {
        if (!checked[size_t(f)])
            continue;
        QList<int> found;
        for (int i = 0; i < rows.size(); ++i)
            if (matchesFilter(rows.at(i), RankFilter(f)))
                found.append(i);
        result = std::move(found);
    }
    return result;
}

// ---- Model ---------------------------------------------------------------------

AccountListModel::AccountListModel(QObject *parent) : QAbstractTableModel(parent) {}

void AccountListModel::setLanguage(const QString &code)
{
    m_language = code;
    // The rank column's text depends on the language too, so its data is refreshed along with the
    // headers. The refresh is skipped when the view is empty, since index(-1) would be invalid.
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    if (!m_view.isEmpty())
        emit dataChanged(index(0, Rank), index(int(m_view.size()) - 1, Rank));
}

void AccountListModel::setRows(const QList<AccountRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    // Builds the identity view, 0 … n-1, so every row shows in its original order.
    m_view.resize(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        m_view[i] = i;
    endResetModel();
}

void AccountListModel::setSubset(const QList<AccountRow> &rows, const QList<int> &indices)
{
    beginResetModel();
    m_rows = rows;
    // Each index must be a position in rows; row() reads them without checking.
    m_view = indices;
    endResetModel();
}

const AccountRow *AccountListModel::row(int index) const
{
    if (index < 0 || index >= m_view.size())
        return nullptr;
    // The pointer points into m_rows and holds only until the next setRows or setSubset.
    return &m_rows.at(m_view.at(index));
}

void AccountListModel::removeRowAt(int index)
{
    if (index < 0 || index >= m_view.size())
        return;
    beginRemoveRows({}, index, index);
    // Only the view entry goes; m_rows keeps the row, so the other view entries still point at
    // their rows.
    m_view.removeAt(index);
    endRemoveRows();
}

int AccountListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_view.size());
}

int AccountListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant AccountListModel::data(const QModelIndex &index, int role) const
{
    const AccountRow *r = row(index.row());
    if (!r)
        return {};
    const int column = index.column();
    // Colour and bold come from the rank and apply to every column of the row.
    const RankLook look = rankLook(r->type, m_language);
    if (role == ColourRole)
        return look.colour;
    if (role == BoldRole)
        return look.bold;
    if (role == StateRole) {
        if (column == Lock)
            return r->locked() ? QStringLiteral("locked") : QStringLiteral("unlocked");
        if (column >= FirstPrivilege) {
            // Privilege columns are 1-based into the string. FirstPrivilege reads character 0, and
            // a column past the string's end gives no value.
            const int p = column - FirstPrivilege + 1;
            if (p > r->privileges.size())
                return {};
            const QChar c = r->privileges.at(p - 1);
            return c == QLatin1Char('1')   ? QStringLiteral("granted")
                   : c == QLatin1Char('0') ? QStringLiteral("denied")
                                           : QString();
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Name:
        return r->name;
    case Rank:
        return look.name;
    case Lock:
        // The lock column shows no text; its state comes through StateRole.
        return QString();
    case Privileges:
        return r->privileges;
    default:
        return {};
    }
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const bool arabic = m_language == QLatin1String("1");
    switch (section) {
    case Name:
        return arabic ? QStringLiteral("الاسم") : QStringLiteral("Name");
    case Rank:
        return arabic ? QStringLiteral("الرتبة") : QStringLiteral("Rank");
    case Lock:
        return arabic ? QStringLiteral("قفل") : QStringLiteral("Lock");
    case Privileges:
        return arabic ? QStringLiteral("الصلاحيات") : QStringLiteral("Privileges");
    default:
        // Privilege columns are headed with letters: FirstPrivilege gets "A", the next one "B",
        // and so on.
        return QString(QChar(u'A' + (section - FirstPrivilege)));
    }
}

} // namespace tarnelo::admin
