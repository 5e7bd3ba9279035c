#pragma once
#include <QString>
#include <QStringList>

namespace tarnelo::directory {

// The favourite rooms: "fav.dat", plain text, one room number per line, kept in
// the user's data folder. The list keeps duplicates as they are in the file; a room
// stops being a favourite only when every line with its number is gone.
class Favourites {
public:
    explicit Favourites(QString path = {});

    static QString defaultPath(); // <AppDataLocation>/fav.dat

    // A missing or unreadable file gives an empty list.
    void load();
    // Written whole and atomically: a crash or a full disk leaves the old file.
    bool save() const;

    const QStringList &numbers() const { return m_numbers; }
    bool contains(const QString &number) const { return m_numbers.contains(number); }
    const QString &path() const { return m_path; }

    void append(const QString &number);
    void removeAll(const QString &number);

private:
    QString m_path;
    QStringList m_numbers;
};

} // namespace tarnelo::directory
