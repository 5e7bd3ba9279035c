#pragma once
// What the emoticon picker shows and remembers, without its window: the pages and
// which of them the room lets through, the code a pick appends to the composer, and
// the eight most recent picks kept in the settings store.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tarnelo {
class KeyStore;
}

namespace tarnelo::room {

// A page of pictures `first` … `last`: four pages of 48, pictures 1 … 192 (page 1 holds
// 1 … 48, page 2 49 … 96, page 3 97 … 144, page 4 145 … 192). The tab of page k shows
// while the room's switch of emoticon group k (room setting 30 + k) is not "0".
// Pictures past 192 are not offered; their codes still work when typed.
struct PickerPage {
    int first;
    int last;
    int group; // 0 … 3: the group switch that shows the page's tab
    int count() const { return last - first + 1; }
};
inline constexpr int kPickerPages = 4;
inline constexpr int kPickerPageSize = 48;
const std::vector<PickerPage> &pickerPages();

inline constexpr int kPickerColumns = 8;
inline constexpr int kPickerVisibleRows = 6; // a page: 48 cells in view
inline constexpr int kPickerCell = 34;
inline constexpr int kPickerWidth = 295;
inline constexpr int kPickerHeight = 268;

// ":" n "." – what a pick appends to the composer.
QString pickCode(int picture);
// The picture of a cell name "I" n (any case of "I"); none when it names no picture.
std::optional<int> pictureOfCell(const QString &cellName);
QString cellName(int picture);

// Which page tabs show: a page's group setting (read by its settings line) is anything
// but "0".
std::vector<bool> visiblePages(const std::function<QString(int line)> &setting);
// The first page whose tab shows; none when every tab is hidden.
std::optional<int> firstVisiblePage(const std::vector<bool> &visible);

// The recent page: eight cells `LS1` … `LS8`, each holding the name of the cell it was
// picked from ("I" n, empty: an empty cell), and `LSI`, the cell the next pick fills.
class RecentPicks {
public:
    static constexpr int kCells = 8;

    // `S1` … `S8` and `SS` when the key exists; unusable values leave a cell empty.
    void load(const KeyStore &store);
    // `NICKNAME`, `S1` … `S8` and `SS`.
    void save(KeyStore &store, const QString &ownName) const;

    // Fills cell `LSI` with the picture and moves `LSI` on (8 wraps to 1).
    void pick(int picture);
    // The picture of cell 1 … 8; none when empty.
    std::optional<int> picture(int cell) const;
    QString hint(int cell) const { return m_hints.at(static_cast<std::size_t>(cell - 1)); }
    int next() const { return m_next; } // `LSI`, 1 … 8

private:
    std::array<QString, kCells> m_hints;
    int m_next = 1;
};

} // namespace tarnelo::room
