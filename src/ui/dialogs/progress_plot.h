// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the growth-curve window asks the plot to draw, and what it gets back: every rule of what
// is drawn stays in the window, the plot only speaks Qt Charts.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <vector>

class QChartView;
class QScatterSeries;
class QWidget;

namespace tessomir::ui {

enum class ProgressMarker { Circle, Rectangle, Star };

struct ProgressPlotScale {
    QString name;                            // the legend entry
    QColor colour;
    QColor border;
    ProgressMarker marker = ProgressMarker::Circle;
    qreal marker_size = 9;
    Qt::PenStyle pen = Qt::SolidLine;
    std::vector<QList<QPointF>> lines;       // one line per run of assessed rounds, no legend
    QList<QPointF> dots;                     // the points that answer hover and click
};

struct ProgressPlotRequest {
    int rounds = 0;
    int x_step = 1;                          // the round axis' tick interval
    double y_min = 0;
    double y_max = 0;
    QString x_title;
    QString y_title;
    QFont label_font;
    QFont title_font;
    std::vector<ProgressPlotScale> scales;   // drawn in order; each one's dots is a point series
    std::function<void(const QPointF& at, bool entered)> hovered;
    std::function<void(const QPointF& at)> clicked;
};

struct ProgressPlot {
    QWidget* widget = nullptr;               // the view as a widget, for the window's layout
    QChartView* view = nullptr;              // the same object
    std::vector<QScatterSeries*> point_series;   // one per scale, in the request's order
};

// The chart view drawing `request`, a child of `parent`.
ProgressPlot build_progress_plot(const ProgressPlotRequest& request, QWidget* parent);

}  // namespace tessomir::ui
