/*
 * Holds the 53 room setting slots and fills them from a settings page. blockOf cuts out the text
 * between the GET1GET and GET2GET markers. blockLines splits it, and AddSetting passes chosen
 * lines through receive. receive applies the optional value rule before store, and store emits
 * slotStored for each value it keeps.
 */
#include "settingsstore.h"

#include <QRegularExpression>

namespace tarnelo {

SettingsStore::SettingsStore(QObject *parent) : QObject(parent) {}

QString SettingsStore::slot(int index) const
{
    if (index < 0 || index >= kSlotCount)
        return {};
    return m_slots[size_t(index)];
}

void SettingsStore::store(int index, const QString &value)
{
    if (index < 0 || index >= kSlotCount)
        return;
    m_slots[size_t(index)] = value;
    // The signal is emitted even when the value is unchanged.
    emit slotStored(index, value);
}

bool SettingsStore::receive(int index, const QString &value)
{
    if (!usable(index, value))
        return false;
    store(index, value);
    return true;
}

QString SettingsStore::blockOf(const QString &pageText)
{
    const qsizetype open = pageText.indexOf(QLatin1String("GET1GET"));
    const qsizetype close = pageText.indexOf(QLatin1String("GET2GET"));
    // 7 is the length of "GET1GET". A close marker that starts inside or before the opening one
    // gives an empty block.
    if (open < 0 || close < 0 || close < open + 7)
        return {};
    return pageText.mid(open + 7, close - open - 7);
}

QStringList SettingsStore::blockLines(const QString &block)
{
    // "\r\n" is tried first so that a Windows line end counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return block.split(breaks);
}

void SettingsStore::AddSetting(const QString &block)
{
    m_lastBlock = block;
    const QStringList lines = blockLines(block);
    // A line past the end of the block reads as an empty string, which the value rule may still
    // accept.
    auto put = [&](int line) { receive(line, lines.value(line)); };
    for (int i = 0; i <= 11; ++i)
        put(i);
    put(44);
    put(19);
    put(20);
    for (int i = 14; i <= 18; ++i)
        put(i);
    for (int i = 21; i <= 43; ++i)
        put(i);
    // Emitted once, after every slot of the block has been received.
    emit blockStored();
}

} // namespace tarnelo
