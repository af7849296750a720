// SPDX-License-Identifier: GPL-3.0-or-later
// The card views' scroll bar paints again only when what it shows changes, and what the window
// shows of it is always what a paint from nothing shows.
#include "shown_pixels.h"
#include "ui/steady_scroll_bar.h"
#include "ui/style_sheet.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tessomir::ui {
namespace {

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Bar {
    explicit Bar(const QString& sheet) {
        window.setStyleSheet(sheet);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new SteadyScrollBar(Qt::Vertical, &window);
        layout->addWidget(bar);
        window.resize(16, 300);
        bar->setRange(0, 100000);
        bar->setPageStep(300);
        bar->setValue(bar->maximum());
        bar->installEventFilter(&count);
        // Shown and settled: the layout's requests and the paints they cause.
        window.show();
        do {
            count.paints = 0;
            QCoreApplication::processEvents();
        } while (count.paints > 0);
    }
    // Paints of the bar caused by `change`, once the window has painted what it was told to.
    int paints_after(const std::function<void(QScrollBar&)>& change) {
        count.paints = 0;
        change(*bar);
        QCoreApplication::processEvents();
        return count.paints;
    }
    // Where the window's pixels of the bar differ from a paint of the whole window from nothing.
    std::string difference() {
        return test::shown_differs_from(*bar, [&] {
            return window.grab().toImage().copy(QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size()));
        });
    }

    QWidget window;
    SteadyScrollBar* bar = nullptr;
    PaintCount count;
};

struct Step {
    const char* what;
    std::function<void(QScrollBar&)> change;
    bool paints;
};

void run_steps(Bar& b, const std::vector<Step>& steps) {
    ASSERT_EQ(b.difference(), "") << "first paint";
    for (const Step& step : steps) {
        EXPECT_EQ(b.paints_after(step.change) > 0, step.paints) << step.what;
        EXPECT_EQ(b.difference(), "") << step.what;
    }
}

TEST(SteadyScrollBar, TheProgramsBarPaintsOnlyWhatChanged) {
    Bar b(application_style_sheet());
    run_steps(b, {
        // A line appended while the reader is at the end: the handle, at its least length,
        // stays at the end.
        {"appended at the end",
         [](QScrollBar& s) { s.setMaximum(s.maximum() + 80); s.setValue(s.maximum()); }, false},
        {"appended again",
         [](QScrollBar& s) { s.setMaximum(s.maximum() + 80); s.setValue(s.maximum()); }, false},
        {"scrolled to the middle", [](QScrollBar& s) { s.setValue(s.maximum() / 2); }, true},
        {"scrolled by less than a pixel", [](QScrollBar& s) { s.setValue(s.value() + 1); }, false},
        {"appended while reading above", [](QScrollBar& s) { s.setMaximum(s.maximum() + 80); },
         false},
        {"scrolled to the top", [](QScrollBar& s) { s.setValue(0); }, true},
        {"a short text: a longer handle", [](QScrollBar& s) { s.setMaximum(600); }, true},
        {"grown by a line", [](QScrollBar& s) { s.setMaximum(680); }, true},
        {"nothing left to scroll", [](QScrollBar& s) { s.setMaximum(0); }, true},
        {"disabled", [](QScrollBar& s) { s.setEnabled(false); }, true},
    });
}

TEST(SteadyScrollBar, AStyleWithStepButtonsRepaintsWhenAnEndIsReachedOrLeft) {
    Bar b{QString()};
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    b.bar->setStyle(fusion.get());
    b.paints_after([](QScrollBar&) {});
    run_steps(b, {
        {"left the end by less than a pixel", [](QScrollBar& s) { s.setValue(s.maximum() - 1); },
         true},
        {"back at the end", [](QScrollBar& s) { s.setValue(s.maximum()); }, true},
        {"grown while at the end, then at the end again",
         [](QScrollBar& s) { s.setMaximum(s.maximum() + 80); s.setValue(s.maximum()); }, true},
        {"in the middle, by less than a pixel",
         [](QScrollBar& s) { s.setValue(s.maximum() / 2); s.setValue(s.value() + 1); }, true},
        {"moved by less than a pixel", [](QScrollBar& s) { s.setValue(s.value() + 1); }, false},
    });
}

}  // namespace
}  // namespace tessomir::ui
