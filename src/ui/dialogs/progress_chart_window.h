// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "成长曲线 — {name}": belief intensity and defence level of one client over its saved rounds
// (by position, 1…n) on a 1–10 axis, insight rounds marked, a tip per point and a click that
// opens the round; below it per round the share of analysed utterances with a weakness and the
// three most used techniques. Fewer than two rounds show an empty state instead of a plot.
// The window only shows progress_series; it saves the chart as PNG.
#include "core/progress_series.h"
#include "core/records.h"

#include <QDialog>
#include <functional>
#include <vector>

class QChartView;
class QLabel;
class QPushButton;
class QScatterSeries;
class QTableWidget;

namespace tessomir::ui {

class MessageBoxes;

class ProgressChartWindow : public QDialog {
    Q_OBJECT
public:
    // open_round gets the 0-based position of a clicked round.
    ProgressChartWindow(QWidget* owner, const ClientProfile& profile, std::function<void(int index)> open_round,
                        MessageBoxes& boxes);

    const std::vector<ProgressPoint>& points() const { return points_; }
    QChartView* chart_view() const { return chart_view_; }       // null in the empty state
    QLabel* empty_label() const { return empty_label_; }          // the empty state's text; null with a chart
    QLabel* gap_label() const { return gap_label_; }             // hidden when every round has a state
    QTableWidget* table() const { return table_; }               // null in the empty state
    QPushButton* save_button() const { return save_button_; }
    // The scatter series whose points answer hover and click: belief, defence, insight.
    const std::vector<QScatterSeries*>& point_series() const { return point_series_; }

    // What a click on the point of round `round` (1-based) does, and what its tip says.
    void open_point(int round);
    QString tip_for(int round) const;

    // "" = cancelled. Tests replace the save dialog.
    using ImageFileChooser = std::function<QString(QWidget* parent)>;
    void set_image_file_chooser(ImageFileChooser chooser) { choose_file_ = std::move(chooser); }
    // Writes the chart as PNG through an atomic rewrite; throws Error.
    void save_image(const QString& path) const;
    void save_image_interactive();

private:
    void build_chart();
    void build_table();

    std::vector<ProgressPoint> points_;
    std::function<void(int)> open_round_;
    MessageBoxes& boxes_;
    ImageFileChooser choose_file_;
    QWidget* plot_ = nullptr;            // the chart view
    QChartView* chart_view_ = nullptr;
    QLabel* empty_label_ = nullptr;
    QLabel* gap_label_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* save_button_ = nullptr;
    std::vector<QScatterSeries*> point_series_;
};

}  // namespace tessomir::ui
