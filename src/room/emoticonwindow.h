#pragma once
// The emoticon picker `TfrmEmoticons`: a small borderless window above the composer
// with four pages of 48 pictures and the page of recent picks. It lives from one click
// of the emoticon button until it loses the focus.

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>
#include <vector>

#include "emoticonpicker.h"

class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tarnelo {
class KeyStore;
}

namespace tarnelo::room {

class TfrmEmoticons : public QWidget {
    Q_OBJECT
public:
    // `visible`: which page tabs the room lets through (one per page); `tabColour`:
    // the room's back colour for the tab bar, if it has one. Recent picks are read from
    // the store now and written back, with the own name, when the picker closes.
    TfrmEmoticons(KeyStore &store, QString ownName, std::vector<bool> visible, std::optional<QColor> tabColour,
                  QWidget *parent = nullptr);
    // A picker still open when the room window goes (program end) keeps its picks too.
    ~TfrmEmoticons() override;

    // Shows the first visible page at its top (none when every tab is hidden).
    void openOnFirstPage();
    // 0 … 3 the pages, kRecentPage the recent picks.
    static constexpr int kRecentPage = -2;
    void showPage(int page);
    int currentPage() const { return m_current; } // -1: none selected

    // A cell of a page (`I1Click`) and of the recent page (`LS1Click`).
    void pickCell(int picture);
    void pickRecent(int cell);

    QToolButton *cell(int picture) const;
    QToolButton *recentCell(int cell) const { return m_recentCells.value(cell - 1); }
    QToolButton *pageTab(int page) const { return m_tabs.value(page); } // `Image38` … `Image41`
    QToolButton *sImage1 = nullptr;                                     // the recent page's tab
    QScrollArea *page(int index) const { return m_pages.value(index); }
    const RecentPicks &recent() const { return m_recent; }

signals:
    // A code to append to the composer; `fromRecent`: the composer takes the focus
    // back and the picker closes.
    void picked(const QString &code, bool fromRecent);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPage(const PickerPage &page);
    void buildRecentPage();
    void showRecentCell(int cell);
    void saveOnce();

    KeyStore &m_store;
    QString m_ownName;
    std::vector<bool> m_visible;
    RecentPicks m_recent;
    QList<QToolButton *> m_tabs;
    QList<QScrollArea *> m_pages;
    QList<QToolButton *> m_recentCells;
    QWidget *m_recentPage = nullptr;
    QStackedWidget *m_stack = nullptr;
    int m_current = -1;
    bool m_saved = false;
};

} // namespace tarnelo::room
