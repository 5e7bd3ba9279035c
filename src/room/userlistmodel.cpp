#include "userlistmodel.h"

#include <algorithm>
#include <vector>

namespace tarnelo::room {

namespace {
const QString kZero = QStringLiteral("0");
const QString kOne = QStringLiteral("1");
const QString kQueued = QStringLiteral("White");
const QString kHttp = QStringLiteral("http");
} // namespace

UserListModel::UserListModel(QObject *parent) : QAbstractItemModel(parent) {}

QModelIndex UserListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= count() || column < 0 || column >= kUserColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex UserListModel::parent(const QModelIndex &) const
{
    return {};
}

int UserListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int UserListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kUserColumnCount;
}

QVariant UserListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return rec(index.row()).at(index.column());
    return {};
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return userColumnCaption(section);
    return {};
}

Qt::ItemFlags UserListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString UserListModel::text(int row, UserColumn column) const
{
    if (row < 0 || row >= count())
        return {};
    return rec(row)[column];
}

void UserListModel::rowChanged(int row)
{
    emit dataChanged(createIndex(row, 0), createIndex(row, kUserColumnCount - 1));
}

void UserListModel::setText(int row, UserColumn column, const QString &value)
{
    if (row < 0 || row >= count())
        return;
    QString &slot = rec(row)[column];
    if (column == UserColumn::LoginTime)
        rec(row).loginTimeTaken = std::chrono::steady_clock::now();
    if (slot == value)
        return;
    if (column == UserColumn::Nickname)
        m_indexValid = false;
    slot = value;
    rowChanged(row);
}

void UserListModel::ensureIndex() const
{
    if (m_indexValid)
        return;
    m_byNickname.clear();
    m_byNickname.reserve(m_rows.size());
    for (int r = 0; r < count(); ++r)
        m_byNickname[rec(r)[UserColumn::Nickname]].append(r);
    m_indexValid = true;
}

QString UserListModel::loginSeconds(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const QString &given = rec(row)[UserColumn::LoginTime];
    bool ok = false;
    const qint64 seconds = given.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return given;
    const auto since = std::chrono::steady_clock::now() - rec(row).loginTimeTaken;
    return QString::number(seconds + std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

int UserListModel::findRow(const QString &nickname) const
{
    ensureIndex();
    const auto it = m_byNickname.constFind(nickname);
    if (it == m_byNickname.cend() || it->isEmpty())
        return -1;
    return it->constLast();
}

QList<int> UserListModel::rowsOf(const QString &nickname) const
{
    ensureIndex();
    return m_byNickname.value(nickname);
}

bool UserListModel::setTextFor(const QString &nickname, UserColumn column, const QString &value)
{
    const int row = findRow(nickname);
    if (row < 0)
        return false;
    setText(row, column, value);
    return true;
}

int UserListModel::addRow(UserRecord record)
{
    QString &picture = record[UserColumn::ImageUrl];
    if (!picture.isEmpty() && !picture.contains(kHttp))
        picture.clear();
    // Somebody ignored before they left is still ignored when they come back: the row
    // says so, so that the menu offers to lift it rather than to ignore them again.
    if (m_ignore.contains(record[UserColumn::Nickname]))
        record[UserColumn::IdUser] = kOne;
    record.loginTimeTaken = std::chrono::steady_clock::now();
    const int row = count();
    beginInsertRows({}, row, row);
    m_rows.push_back(std::make_unique<UserRecord>(std::move(record)));
    if (m_indexValid)
        m_byNickname[(*m_rows.back())[UserColumn::Nickname]].append(row);
    endInsertRows();
    emit countChanged(count());
    return row;
}

void UserListModel::removeRowAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    if (m_indexValid) {
        // Patch the index in place: a leave in a big room must not rebuild it.
        const auto own = m_byNickname.find(rec(row)[UserColumn::Nickname]);
        if (own != m_byNickname.end()) {
            own->removeOne(row);
            if (own->isEmpty())
                m_byNickname.erase(own);
        }
        // Rows after it move up one. A storm of joins and leaves takes the row it has
        // just appended, the last one: then nothing moves and the index is not walked.
        if (row < count() - 1)
            for (QList<int> &rows : m_byNickname)
                for (int &r : rows)
                    if (r > row)
                        --r;
    }
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    emit countChanged(count());
}

bool UserListModel::removeUser(const QString &nickname)
{
    const int row = findRow(nickname);
    if (row < 0)
        return false;
    removeRowAt(row);
    return true;
}

void UserListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_byNickname.clear();
    m_indexValid = true;
    endResetModel();
    emit countChanged(0);
}

std::optional<qint64> UserListModel::micTarget(const QString &mic)
{
    bool ok = false;
    const qint64 p = mic.toLongLong(&ok);
    if (!ok || p == 0 || p < -1)
        return std::nullopt;
    return p == -1 ? 0 : p - 1;
}

bool UserListModel::SortNum()
{
    // Every queued row belongs at index place − 1. The holder and a duplex speaker both
    // claim the first row; the holder keeps it and everyone after moves down one, so a
    // row never lands above someone whose place comes first. Rows that wait for nothing
    // fill the remaining rows in the order they had.
    struct Entry {
        qint64 key; // target × 2, plus one for the duplex speaker
        qint64 target;
        int row;
    };
    const int n = count();
    std::vector<Entry> queued;
    for (int r = 0; r < n; ++r) {
        const QString &mic = rec(r)[UserColumn::Mic];
        if (mic == kZero) // the common case, without a number conversion
            continue;
        if (const auto target = micTarget(mic))
            queued.push_back({*target * 2 + (mic.startsWith(u'-') ? 1 : 0), *target, r});
    }
    if (queued.empty())
        return false;
    std::stable_sort(queued.begin(), queued.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });

    // Places in order, each below the one before; then pulled up where the list is too
    // short for a place (a hand queued further down than there are rows).
    const int q = static_cast<int>(queued.size());
    std::vector<qint64> place(static_cast<size_t>(q));
    qint64 previous = -1;
    for (int i = 0; i < q; ++i)
        previous = place[static_cast<size_t>(i)] = std::max(queued[static_cast<size_t>(i)].target, previous + 1);
    qint64 next = n;
    for (int i = q - 1; i >= 0; --i)
        next = place[static_cast<size_t>(i)] = std::min(place[static_cast<size_t>(i)], next - 1);

    std::vector<int> order(static_cast<size_t>(n), -1); // new row -> old row
    std::vector<char> isQueued(static_cast<size_t>(n), 0);
    for (int i = 0; i < q; ++i) {
        order[static_cast<size_t>(place[static_cast<size_t>(i)])] = queued[static_cast<size_t>(i)].row;
        isQueued[static_cast<size_t>(queued[static_cast<size_t>(i)].row)] = 1;
    }
    int from = 0;
    for (int &slot : order) {
        if (slot >= 0)
            continue;
        while (isQueued[static_cast<size_t>(from)])
            ++from;
        slot = from++;
    }

    bool identity = true;
    for (int i = 0; i < n && identity; ++i)
        identity = order[static_cast<size_t>(i)] == i;
    if (identity)
        return false;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(static_cast<size_t>(n));
    std::vector<std::unique_ptr<UserRecord>> sorted;
    sorted.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        newRowOf[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
        sorted.push_back(std::move(m_rows[static_cast<size_t>(order[static_cast<size_t>(i)])]));
    }
    m_rows = std::move(sorted);
    m_indexValid = false;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(createIndex(newRowOf[static_cast<size_t>(idx.row())], idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void UserListModel::setTyping(bool on)
{
    m_typing = on;
    if (on)
        return;
    for (int r = 0; r < count(); ++r)
        if (rec(r)[UserColumn::Typing] == kOne)
            setText(r, UserColumn::Typing, kZero);
}

bool UserListModel::toggleIgnore(int row)
{
    if (row < 0 || row >= count())
        return false;
    // The ignore list decides, and holds each name once: every row of the name follows it.
    const QString nickname = rec(row)[UserColumn::Nickname];
    const bool nowIgnored = !m_ignore.contains(nickname);
    if (nowIgnored)
        m_ignore.append(nickname);
    else
        m_ignore.removeAll(nickname);
    for (const int r : rowsOf(nickname))
        setText(r, UserColumn::IdUser, nowIgnored ? kOne : kZero);
    return nowIgnored;
}

std::optional<QString> UserListModel::takePictureUrl(int row)
{
    if (row < 0 || row >= count())
        return std::nullopt;
    const QString url = rec(row)[UserColumn::ImageUrl];
    if (!url.contains(kHttp))
        return std::nullopt;
    setText(row, UserColumn::ImageUrl, kQueued);
    return url;
}

void UserListModel::setPictureFor(const QString &nickname, int index)
{
    for (const int row : rowsOf(nickname))
        setText(row, UserColumn::ImageUrl, QString::number(index));
}

void UserListModel::dropPendingPictureFor(const QString &nickname)
{
    for (const int row : rowsOf(nickname))
        if (rec(row)[UserColumn::ImageUrl] == kQueued)
            setText(row, UserColumn::ImageUrl, QString());
}

} // namespace tarnelo::room
