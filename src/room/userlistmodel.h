#pragma once
// The user list: one row per person in the room, the client's only model of who is
// there. Every lookup goes by nickname; when two rows carry the same nickname the one
// nearest the end of the list is the one meant (the server may send a join before the
// matching leave, and the newest row is the live one).

#include "userrecord.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tarnelo::room {

class UserListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit UserListModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const UserRecord &record(int row) const { return *m_rows.at(static_cast<size_t>(row)); }
    QString text(int row, UserColumn column) const;
    // Sets one column and repaints that row. Out-of-range rows are ignored.
    void setText(int row, UserColumn column, const QString &value);

    // The seconds the row's user has been in the room by now: Login_time as it came,
    // plus the time since it came. Anything that is no count of seconds ("-1" for no
    // end among them) is given as it is.
    QString loginSeconds(int row) const;

    // The row of a nickname: the last row whose column 0 equals it exactly
    // (case-sensitive), or -1.
    int findRow(const QString &nickname) const;
    // Every row of a nickname, first to last.
    QList<int> rowsOf(const QString &nickname) const;
    // setText on the row findRow() gives; false when the nickname is not listed.
    bool setTextFor(const QString &nickname, UserColumn column, const QString &value);

    // Appends a row and returns its number. A picture field that is neither empty nor
    // a picture address is dropped: a downloaded picture's number is something only
    // this client assigns, and taking one from the wire would show another user's picture.
    int addRow(UserRecord record);
    void removeRowAt(int row);
    // Removes the last row of the nickname; false when there is none.
    bool removeUser(const QString &nickname);
    void clear();

    // Orders the list by microphone place: a queued row goes to index place − 1 (the
    // holder "1" and a duplex speaker "-1" to the first row, the holder in front), no
    // two rows share an index and queued rows keep the order of their places; everybody
    // else fills the other rows in the order they had. Returns true when the order changed.
    bool SortNum();

    // The typing flag: set by typing, avatar and status messages, cleared by the typing
    // timer. Clearing it also clears every typing column still showing "1".
    bool typing() const { return m_typing; }
    void setTyping(bool on);

    // The ignore list, kept in step with the id_user column.
    const QStringList &ignoreList() const { return m_ignore; }
    bool isIgnored(const QString &nickname) const { return m_ignore.contains(nickname); }
    // Ignores the row's nickname, or lifts it when it is ignored: the ignore list holds
    // each name once, and id_user of every row of the name follows it. A row added for
    // an ignored name starts ignored. Returns the new state.
    bool toggleIgnore(int row);

    // Picture column. A row whose picture field holds an address not yet queued gives it
    // up here (the field becomes "White"); the caller queues the download.
    std::optional<QString> takePictureUrl(int row);
    // Every row of the nickname shows downloaded picture `index`.
    void setPictureFor(const QString &nickname, int index);
    // Every row of the nickname still waiting for a picture falls back to its avatar.
    void dropPendingPictureFor(const QString &nickname);

    // The mic column's place for ordering: 0 for the holder and the duplex speaker, p − 1
    // for a raised hand p; none for "0" and anything that is not a place.
    static std::optional<qint64> micTarget(const QString &mic);

signals:
    void countChanged(int count);

private:
    UserRecord &rec(int row) { return *m_rows[static_cast<size_t>(row)]; }
    const UserRecord &rec(int row) const { return *m_rows[static_cast<size_t>(row)]; }
    void ensureIndex() const;
    void rowChanged(int row);

    // Rows are held by pointer so that re-ordering and leaves move pointers, not records.
    std::vector<std::unique_ptr<UserRecord>> m_rows;
    mutable QHash<QString, QList<int>> m_byNickname;
    mutable bool m_indexValid = true;
    bool m_typing = false;
    QStringList m_ignore;
};

} // namespace tarnelo::room
