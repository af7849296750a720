// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/progress_plot.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace tessomir::ui {
namespace {

// Turns a request with ready-made points, colours and axis limits into a Qt Charts view. Two value
// axes come first, then for every scale its line pieces and after them a scatter series with the
// dots, so the dots lie over their own lines. The scatter series are collected in request order,
// wired to the request's callbacks and returned with the view. The view owns the chart, and the
// chart owns axes and series, so the returned pointers live no longer than the view.
QScatterSeries::MarkerShape shape_of(ProgressMarker marker) {
    switch (marker) {
    case ProgressMarker::Rectangle: return QScatterSeries::MarkerShapeRectangle;
    case ProgressMarker::Star: return QScatterSeries::MarkerShapeStar;
    case ProgressMarker::Circle: break;
    }
    return QScatterSeries::MarkerShapeCircle;
}

}  // namespace

ProgressPlot build_progress_plot(const ProgressPlotRequest& request, QWidget* parent) {
    ProgressPlot out;
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(8);

    auto* x = new QValueAxis;
    // Half a unit of room at both ends keeps the outer dots off the frame: 5 rounds give 0.5 to
    // 5.5.
    x->setRange(0.5, request.rounds + 0.5);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks sit at anchor plus multiples of the interval. Step 1 starts at 1; step 5
    // anchored at 0 labels 5, 10, 15 rather than 1, 6, 11.
    x->setTickAnchor(request.x_step == 1 ? 1 : 0);
    x->setTickInterval(request.x_step);
    x->setTitleText(request.x_title);
    x->setGridLineVisible(false);
    auto* y = new QValueAxis;
    y->setRange(request.y_min - 0.5, request.y_max + 0.5);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(request.y_min);
    y->setTickInterval(1);
    y->setTitleText(request.y_title);
    for (QValueAxis* axis : {x, y}) {
        axis->setLabelsFont(request.label_font);
        axis->setTitleFont(request.title_font);
    }
    chart->setMargins(QMargins(6, 6, 6, 6));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    auto attach = [&](QAbstractSeries* s) {
        // The series must be in the chart before an axis can be attached to it.
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    };
    for (const auto& scale : request.scales) {
        for (const auto& piece : scale.lines) {
            auto* line = new QLineSeries;
            line->setPen(QPen(scale.colour, 2, scale.pen));
            line->append(piece);
            attach(line);
            // Legend markers exist once attach() has added the series, so hiding them has to come
            // after it.
            for (QLegendMarker* m : chart->legend()->markers(line)) {
                m->setVisible(false);
            }
        }
        auto* dots = new QScatterSeries;
        dots->setName(scale.name);
        dots->setMarkerShape(shape_of(scale.marker));
        dots->setMarkerSize(scale.marker_size);
        dots->setColor(scale.colour);
        dots->setBorderColor(scale.border);
        dots->append(scale.dots);
        attach(dots);
        out.point_series.push_back(dots);
    }

    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(320);
    for (QScatterSeries* s : out.point_series) {
        // The callback is captured by value because the request may be gone when the signal fires.
        // It may also be empty, hence the test.
        QObject::connect(s, &QScatterSeries::hovered, view, [hovered = request.hovered](const QPointF& at, bool entered) {
            if (hovered) hovered(at, entered);
        });
        QObject::connect(s, &QScatterSeries::clicked, view, [clicked = request.clicked](const QPointF& at) {
            if (clicked) clicked(at);
        });
    }
    out.widget = view;
    out.view = view;
    return out;
}

}  // namespace tessomir::ui
