#pragma once
// Columns of a list at least as wide as their header and their widest value in view:
// a column the user widened keeps its width, one that is too narrow for its text grows.

#include <QHeaderView>
#include <QTableView>

namespace tarnelo::admin {

inline void fitColumns(QTableView *view)
{
    QHeaderView *header = view->horizontalHeader();
    const QAbstractItemView *items = view; // the measuring is public on the base
    view->ensurePolished();
    header->ensurePolished();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int wanted = qMax(items->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (header->sectionSize(c) < wanted)
            header->resizeSection(c, wanted);
    }
}

} // namespace tarnelo::admin
