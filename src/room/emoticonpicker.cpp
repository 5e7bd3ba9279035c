/*
 * Window-free rules of the emoticon picker: the fixed page list, a picture's code and cell name
 * and the parse back, which tabs the room lets through, and the ring of eight recent picks. The
 * ring stores cell names and reads them back through pictureOfCell.
 */
#include "emoticonpicker.h"

#include "emoticons.h"
#include "roomsettings.h"
#include "session/keystore.h"

namespace tarnelo::room {

const std::vector<PickerPage> &pickerPages()
{
    // Built once on first call. Page p covers p*48+1 … (p+1)*48, so p = 2 gives 97 … 144.
    static const std::vector<PickerPage> pages = [] {
        std::vector<PickerPage> list;
        for (int p = 0; p < kPickerPages; ++p)
            list.push_back({p * kPickerPageSize + 1, (p + 1) * kPickerPageSize, p});
        return list;
    }();
    return pages;
}

QString pickCode(int picture)
{
    return QLatin1Char(':') + QString::number(picture) + QLatin1Char('.');
}

QString cellName(int picture)
{
    return QLatin1Char('I') + QString::number(picture);
}

std::optional<int> pictureOfCell(const QString &name)
{
    QString digits = name;
    digits.remove(QLatin1Char('I'), Qt::CaseInsensitive);
    bool ok = false;
    const int n = digits.toInt(&ok);
    // The remaining digits must be the plain decimal form of 1 … 338, so "I7" gives 7 while "I07"
    // or "I+7" give none.
    if (!ok || n < 1 || n > chat::kEmoticonCount || digits != QString::number(n))
        return std::nullopt;
    return n;
}

std::vector<bool> visiblePages(const std::function<QString(int line)> &setting)
{
    std::vector<bool> visible;
    for (const PickerPage &page : pickerPages())
        visible.push_back(setting(kEmoticonGroup1 + page.group) != QLatin1String("0"));
    return visible;
}

std::optional<int> firstVisiblePage(const std::vector<bool> &visible)
{
    for (std::size_t i = 0; i < visible.size(); ++i)
        if (visible[i])
            return static_cast<int>(i);
    return std::nullopt;
}

void RecentPicks::load(const KeyStore &store)
{
    // Reset first, so a missing store or unusable values leave the cells empty and send the next
    // pick to cell 1.
    m_next = 1;
    m_hints.fill(QString());
    if (!store.exists())
        return;
    for (int cell = 1; cell <= kCells; ++cell) {
        const QString hint = store.value(QStringLiteral("S%1").arg(cell));
        if (pictureOfCell(hint))
            m_hints[static_cast<std::size_t>(cell - 1)] = hint;
    }
    bool ok = false;
    const int next = store.value(QStringLiteral("SS")).toInt(&ok);
    if (ok && next >= 1 && next <= kCells)
        m_next = next;
}

void RecentPicks::save(KeyStore &store, const QString &ownName) const
{
    store.setValue(QStringLiteral("NICKNAME"), ownName);
    // Empty cells are written too, which clears what the store held for them.
    for (int cell = 1; cell <= kCells; ++cell)
        store.setValue(QStringLiteral("S%1").arg(cell), hint(cell));
    store.setValue(QStringLiteral("SS"), QString::number(m_next));
    store.sync();
}

void RecentPicks::pick(int picture)
{
    m_hints[static_cast<std::size_t>(m_next - 1)] = cellName(picture);
    // Wraps after the last cell: 8 gives 1, and 3 gives 4.
    m_next = m_next % kCells + 1;
}

std::optional<int> RecentPicks::picture(int cell) const
{
    // Checked before hint(), whose at() would throw for a cell outside 1 … 8.
    if (cell < 1 || cell > kCells)
        return std::nullopt;
    return pictureOfCell(hint(cell));
}

} // namespace tarnelo::room
