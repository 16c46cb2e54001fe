#include "app/core/gridviews.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "game/settings.h"

namespace tvx::app {

namespace {

// What the header shows now, as the settings keep it.
game::GridViewSettings Shown(const QHeaderView& header, bool sorting) {
    game::GridViewSettings s;
    const int columns = header.count();
    for (int i = 0; i < columns; ++i) {
        s.Widths.push_back(header.sectionSize(i));
        s.Order.push_back(header.visualIndex(i));
    }
    if (sorting && header.isSortIndicatorShown() && header.sortIndicatorSection() >= 0 &&
        header.sortIndicatorSection() < columns) {
        s.SortBy = header.sortIndicatorSection();
        s.SortBySwap = header.sortIndicatorOrder() == Qt::DescendingOrder;
    }
    return s;
}

void Keep(QHeaderView& header, bool sorting, std::function<void(int, Qt::SortOrder)> sort,
          support::TDIniFile& ini, const std::string& section) {
    // Applying the kept values changes the header: those changes are not written back. Nor are
    // the header's changes while its columns differ from those the values were applied to (the
    // view's content is being replaced).
    auto applying = std::make_shared<bool>(false);
    auto appliedColumns = std::make_shared<int>(-1);
    auto apply = [&header, sorting, sort = std::move(sort), &ini, section, applying,
                  appliedColumns] {
        *applying = true;
        *appliedColumns = header.count();
        game::GridViewSettings s = Shown(header, sorting);
        s.Read(ini, section, [sorting](int) { return sorting; });
        const int columns = header.count();
        for (int i = 0; i < columns; ++i) {
            const int width = s.Widths[static_cast<size_t>(i)];
            if (width > 0) header.resizeSection(i, width);
        }
        // The order only when it places every column once.
        std::vector<int32_t> places = s.Order;
        std::sort(places.begin(), places.end());
        bool permutation = true;
        for (int i = 0; i < columns; ++i)
            permutation = permutation && places[static_cast<size_t>(i)] == i;
        if (permutation) {
            for (int place = 0; place < columns; ++place) {
                const auto column =
                    std::find(s.Order.begin(), s.Order.end(), place) - s.Order.begin();
                header.moveSection(header.visualIndex(static_cast<int>(column)), place);
            }
        }
        if (s.SortBy >= 0) sort(s.SortBy, s.SortBySwap ? Qt::DescendingOrder : Qt::AscendingOrder);
        *applying = false;
    };
    apply();
    // A view whose columns come with its content (the games list of a file) takes them again.
    QObject::connect(&header, &QHeaderView::sectionCountChanged, &header, apply,
                     Qt::QueuedConnection);
    auto write = [&header, &ini, section, sorting, applying, appliedColumns] {
        if (!*applying && header.count() > 0 && header.count() == *appliedColumns)
            Shown(header, sorting).Write(ini, section);
    };
    QObject::connect(&header, &QHeaderView::sectionResized, &header, write);
    QObject::connect(&header, &QHeaderView::sectionMoved, &header, write);
    QObject::connect(&header, &QHeaderView::sortIndicatorChanged, &header, write);
}

}  // namespace

void KeepGridView(QTableView& view, support::TDIniFile& ini, std::string section) {
    Keep(
        *view.horizontalHeader(), view.isSortingEnabled(),
        [&view](int column, Qt::SortOrder order) { view.sortByColumn(column, order); }, ini,
        section);
}

void KeepGridView(QTreeView& view, support::TDIniFile& ini, std::string section) {
    Keep(
        *view.header(), view.isSortingEnabled(),
        [&view](int column, Qt::SortOrder order) { view.sortByColumn(column, order); }, ini,
        section);
}

}  // namespace tvx::app
