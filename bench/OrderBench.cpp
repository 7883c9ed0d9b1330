// The order page's list with 1,000 pictures, on the offscreen platform: each way of moving pictures
// as one step of the model and the view, the view repainted at once, as a person sees the answer to
// an action. Goal: every action under 50 ms. The rows name no files, so no thumbnail is read.
#include "PictureListModel.h"
#include "PictureListView.h"
#include "PictureMoves.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

namespace {

using namespace zanto;

constexpr int Rows = 1000;

struct OrderList {
    OrderList()
        : model(QSize(32, 24), nullptr,
                [](const QString &, QSize, const DecodeStop &) { return DecodedPicture(); }),
          view(nullptr) {
        QList<PictureRow> rows;
        for (int i = 0; i < Rows; ++i)
            rows.append(
                {QStringLiteral("Screenshot_2026-01-05_13-45-%1 holiday.png").arg(i, 4, 10, QLatin1Char('0')),
                 {}});
        model.SetRows(QStringLiteral("/nonexistent/"), rows);
        view.SetPictures(&model);
        view.setIconSize(QSize(32, 24));
        view.resize(244, 144);
        view.show();
    }
    // Selects the rows and moves them as the order page does, then repaints the view.
    void Apply(const RowOrder &order) {
        model.Reorder(order);
        const QList<int> selected = view.SelectedRows();
        if (!selected.isEmpty()) {
            view.selectionModel()->setCurrentIndex(model.index(selected.first()),
                                                   QItemSelectionModel::NoUpdate);
            view.scrollTo(model.index(selected.first()));
        }
        view.viewport()->repaint();
    }
    void Select(const std::vector<int> &rows) {
        QItemSelection selection;
        for (const int row : rows)
            selection.select(model.index(row), model.index(row));
        view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    PictureListModel model;
    PictureListView view;
};

OrderList &List() {
    static OrderList list;
    return list;
}

// The last picture to the top (End, Ctrl+Home).
void LastToTop(benchmark::State &state) {
    OrderList &list = List();
    for (auto _ : state) {
        list.Select({Rows - 1});
        list.Apply(MovedTo(list.view.SelectionFlags(), 0));
    }
}
BENCHMARK(LastToTop)->Unit(benchmark::kMillisecond);

// One picture one place down (Ctrl+Down).
void OneDown(benchmark::State &state) {
    OrderList &list = List();
    list.Select({500});
    for (auto _ : state)
        list.Apply(MovedDown(list.view.SelectionFlags()));
}
BENCHMARK(OneDown)->Unit(benchmark::kMillisecond);

// Half the pictures, every second one, dropped in the middle.
void HalfDroppedInTheMiddle(benchmark::State &state) {
    OrderList &list = List();
    std::vector<int> every;
    for (int row = 0; row < Rows; row += 2)
        every.push_back(row);
    for (auto _ : state) {
        list.Select(every);
        list.Apply(DroppedBefore(list.view.SelectionFlags(), Rows / 2));
    }
}
BENCHMARK(HalfDroppedInTheMiddle)->Unit(benchmark::kMillisecond);

// Picture 700 to place 300 and back, as the place field moves them (a far place in the middle).
void FarPictureToAFarPlace(benchmark::State &state) {
    OrderList &list = List();
    bool there = false;
    for (auto _ : state) {
        list.Select({there ? 299 : 699});
        list.Apply(MovedTo(list.view.SelectionFlags(), there ? 699 : 299));
        there = !there;
    }
}
BENCHMARK(FarPictureToAFarPlace)->Unit(benchmark::kMillisecond);

// Typing in the list, at its slowest: a text that no name holds, so every name is read for its start
// and then for the part. Each round is a new text, as after a pause in the typing.
void TypedTextNoNameHolds(benchmark::State &state) {
    OrderList &list = List();
    list.Select({0});
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(-1);
    for (auto _ : state) {
        list.view.keyboardSearch(QStringLiteral("summer 0x"));
        list.view.viewport()->repaint();
    }
    QApplication::setKeyboardInputInterval(interval);
}
BENCHMARK(TypedTextNoNameHolds)->Unit(benchmark::kMillisecond);

// A whole new order at once, as a sort gives it.
void WholeNewOrder(benchmark::State &state) {
    OrderList &list = List();
    RowOrder order(Rows);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    list.Select({0});
    for (auto _ : state)
        list.Apply(order);
}
BENCHMARK(WholeNewOrder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
