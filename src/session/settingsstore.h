#pragma once
// The room settings slots: 53 numbered text values, filled from the settings block
// of the settings page at room entry and by the settings broadcasts. Storing a slot
// announces it; the windows that show a setting listen and apply it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace tarnelo {

class SettingsStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 53;

    explicit SettingsStore(QObject *parent = nullptr);

    QString slot(int index) const; // empty outside 0 … 52
    void store(int index, const QString &value);
    // A value from the room (the settings page or a settings broadcast): stored as it
    // comes unless the slot's box cannot use it at all (a colour or a number that
    // does not read), which leaves the slot as it was. True when stored.
    bool receive(int index, const QString &value);
    // What a slot's box can use: the room's rule, given by whoever puts the client
    // together (the settings line table lives with the room). Without one every value
    // is taken.
    using ValueRule = std::function<bool(int index, const QString &value)>;
    void setValueRule(ValueRule rule) { m_usable = std::move(rule); }
    bool usable(int index, const QString &value) const { return !m_usable || m_usable(index, value); }

    // The block between the first "GET1GET" and the first "GET2GET" of a page text;
    // empty when either marker is missing or they stand the wrong way round.
    static QString blockOf(const QString &pageText);
    // Lines of a block, numbered from 0.
    static QStringList blockLines(const QString &block);

    // `AddSetting`: receives lines 0 to 11, 44, 19, 20, 14 to 18, 21 to 43 in that order.
    void AddSetting(const QString &block);

    const QString &lastBlock() const { return m_lastBlock; }

signals:
    void slotStored(int index, const QString &value);
    void blockStored();

private:
    ValueRule m_usable;
    std::array<QString, kSlotCount> m_slots;
    QString m_lastBlock;
};

} // namespace tarnelo
