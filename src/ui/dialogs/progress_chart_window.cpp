// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/progress_chart_window.h"

#include "core/error.h"
#include "core/file_io.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/progress_plot.h"
#include "ui/progress_texts.h"
#include "ui/theme.h"

#include "ui/dialogs/scroll_page.h"
#include "ui/qt_chinese.h"
#include "ui/window_fit.h"

#include <QBuffer>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace tessomir::ui {
namespace {

// Draws a client's course over the rounds as a chart with a table below it, and can save the chart
// as a PNG. The constructor computes the points once; chart, table, tooltips and clicks all read
// that one list, where round r sits at index r - 1. With too few rounds it shows a message and
// builds neither chart nor table, so saving depends on the chart view being there. Clicks on
// points and double clicks on table rows meet in one method that hands the round to the caller's
// callback.
const QString BELIEF_COLOUR = QStringLiteral("#C0392B");
const QString DEFENSE_COLOUR = QStringLiteral("#2E86C1");
const QString INSIGHT_COLOUR = QStringLiteral("#F1C40F");

// Gives the counts with a rounded percentage: 3 of 8 with a share of 0.375 reads "3 / 8（38%）", as
// lround() takes 37.5 up to 38.
QString share_text(const ProgressPoint& p) {
    // A round without a share is reported as not analysed, which keeps it apart from a real 0%.
    if (!p.weakness_share) {
        return ProgressTexts::NOT_ANALYSED;
    }
    return QStringLiteral("%1 / %2（%3%）")
        .arg(p.with_weakness)
        .arg(p.analysed)
        .arg(static_cast<int>(std::lround(*p.weakness_share * 100)));
}

// Two techniques with counts 3 and 1 read "A ×3、B ×1"; a round with none gets a dash, so its cell
// is not blank.
QString techniques_text(const ProgressPoint& p) {
    QStringList parts;
    for (const TechniqueCount& t : p.top_techniques) {
        parts << QStringLiteral("%1 ×%2").arg(t.name).arg(t.count);
    }
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral("、"));
}

QString default_choose_image(QWidget* parent, const QString& name) {
    QFileDialog dialog(parent);
    use_default_locale_dates(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ProgressTexts::IMAGE_FILTER);
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // value(0) yields an empty text if nothing is selected, which the caller treats like
    // cancelling.
    return dialog.selectedFiles().value(0);
}

}  // namespace

// The profile is read only during construction: its sessions become points_ and its name the
// title. The window thus keeps no reference to it, and rounds added later do not appear in an open
// window.
ProgressChartWindow::ProgressChartWindow(QWidget* owner, const ClientProfile& profile,
                                         std::function<void(int)> open_round, MessageBoxes& boxes)
    : QDialog(owner), points_(progress_series(profile.sessions)), open_round_(std::move(open_round)), boxes_(boxes) {
    const QString title = ProgressTexts::window_title(profile.name);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(Theme::COLOR_BG));
    // The title is copied into the function because it is called long after this constructor has
    // returned.
    choose_file_ = [title](QWidget* parent) { return default_choose_image(parent, title + QStringLiteral(".png")); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("📈 ") + title, this);
    style_label(heading, Theme::FONT_SIZE_XL, Theme::COLOR_TEXT, true);
    outer->addWidget(heading);

    // In this branch plot_ and table_ are not built; the save button below is hidden on the same
    // ground.
    if (static_cast<int>(points_.size()) < PROGRESS_MIN_ROUNDS) {
        empty_label_ = new QLabel(ProgressTexts::empty_state(static_cast<int>(points_.size())), this);
        empty_label_->setAlignment(Qt::AlignCenter);
        style_label(empty_label_, Theme::FONT_SIZE_NORMAL, Theme::COLOR_TEXT_SECONDARY);
        outer->addWidget(empty_label_, 1);
    } else {
        auto* split = new QSplitter(Qt::Vertical, this);
        split->setChildrenCollapsible(false);
        // Both builders must run before the layout code, which places the plot_ and table_ they
        // create.
        build_chart();
        build_table();
        auto* chart_box = new QWidget(split);
        auto* chart_column = new QVBoxLayout(chart_box);
        chart_column->setContentsMargins(0, 0, 0, 0);
        chart_column->setSpacing(2);
        chart_column->addWidget(plot_, 1);
        QStringList gaps;
        for (const ProgressPoint& p : points_) {
            // A round counts as a gap when both levels are missing; one with just a belief value
            // is not listed. Gaps in rounds 2 and 4 are passed on as "2、4".
            if (!p.belief && !p.defense) gaps << QString::number(p.round);
        }
        gap_label_ = new QLabel(gaps.isEmpty() ? QString() : ProgressTexts::gap_note(gaps.join(QStringLiteral("、"))), chart_box);
        style_label(gap_label_, Theme::FONT_SIZE_SMALL, Theme::COLOR_TEXT_SECONDARY);
        gap_label_->setWordWrap(true);
        gap_label_->setVisible(!gaps.isEmpty());
        chart_column->addWidget(gap_label_);
        split->addWidget(chart_box);
        split->addWidget(table_);
        split->setSizes({450, 170});
        // The plot needs its height to be read; on a short screen the two scroll instead.
        outer->addWidget(scroll_page(split, this), 1);
    }

    auto* buttons = new QHBoxLayout;
    save_button_ = new QPushButton(ProgressTexts::SAVE_IMAGE, this);
    // Nothing to save in the empty state.
    save_button_->setVisible(chart_view_ != nullptr);
    auto* close = new QPushButton(ProgressTexts::CLOSE, this);
    for (QPushButton* b : {save_button_, close}) {
        // Keeps Enter from pressing one of these buttons by way of the dialog's automatic default.
        b->setAutoDefault(false);
        b->setFixedHeight(34);
    }
    style_button(save_button_, Theme::COLOR_ACCENT, QStringLiteral("#FFFFFF"), QStringLiteral("#1A6FB0"));
    style_button(close, Theme::COLOR_SURFACE, Theme::COLOR_TEXT_SECONDARY, Theme::COLOR_BORDER, Theme::COLOR_BORDER);
    save_button_->setFixedWidth(110);
    close->setFixedWidth(80);
    buttons->addWidget(save_button_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(save_button_, &QPushButton::clicked, this, &ProgressChartWindow::save_image_interactive);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    fit_to_screen(this, QSize(860, 700));
}

void ProgressChartWindow::build_chart() {
    const int n = static_cast<int>(points_.size());
    ProgressPlotRequest request;
    request.rounds = n;
    // Every round up to a dozen; beyond that a round step (2, 5, 10, 20, 50…) on multiples of it.
    int step = 1;
    // Stops at the first step that leaves at most 12 whole intervals: 25 rounds take step 2 (25 /
    // 2 = 12), 30 rounds go on to 5, and 100 rounds pass 2 and 5 to reach 10.
    for (int i = 0; n / step > 12; ++i) {
        // The remainder picks 2, 5 or 10 and the quotient the power of ten, so i = 3 gives 2 * 10
        // = 20 and i = 4 gives 50.
        step = (i % 3 == 0 ? 2 : i % 3 == 1 ? 5 : 10) * static_cast<int>(std::pow(10, i / 3));
    }
    request.x_step = step;
    request.y_min = PROGRESS_AXIS_MIN;
    request.y_max = PROGRESS_AXIS_MAX;
    request.x_title = ProgressTexts::AXIS_ROUND;
    request.y_title = ProgressTexts::AXIS_LEVEL;
    // Small labels: at the default size the ten level labels are elided in a short chart.
    request.label_font = theme_font(Theme::FONT_SIZE_SMALL);
    request.title_font = theme_font(Theme::FONT_SIZE_SMALL, true);

    // Smaller markers on long histories, so that the points do not merge into a band.
    const qreal marker = n <= 30 ? 9 : n <= 80 ? 6 : 4;
    // One line per run of assessed rounds, so a round without a state leaves a gap; the
    // scatter series carry the legend entry, the hover and the click.
    // Defence is dashed so that it stays visible where both lines run at the same level.
    auto add_scale = [&](ProgressScale scale, const QString& name, const QString& colour,
                         ProgressMarker shape, Qt::PenStyle pen_style) {
        ProgressPlotScale plot;
        plot.name = name;
        plot.colour = plot.border = QColor(colour);
        plot.marker = shape;
        plot.marker_size = marker;
        plot.pen = pen_style;
        // Each piece becomes a separate line, which is what keeps the plot from joining points
        // across a gap.
        for (const auto& piece : progress_segments(points_, scale)) {
            plot.lines.emplace_back(piece.begin(), piece.end());
        }
        for (const ProgressPoint& p : points_) {
            const auto& v = scale == ProgressScale::Belief ? p.belief : p.defense;
            // Rounds without a value get no dot; the x value is the round number itself, which
            // hover and click later turn back into a round.
            if (v) plot.dots.append(QPointF(p.round, *v));
        }
        request.scales.push_back(std::move(plot));
    };
    add_scale(ProgressScale::Belief, ProgressTexts::BELIEF, BELIEF_COLOUR, ProgressMarker::Circle, Qt::SolidLine);
    add_scale(ProgressScale::Defense, ProgressTexts::DEFENSE, DEFENSE_COLOUR, ProgressMarker::Rectangle, Qt::DashLine);

    // Insights are stars without a connecting line, since they mark single rounds and not a level.
    ProgressPlotScale insight;
    insight.name = ProgressTexts::INSIGHT;
    insight.marker = ProgressMarker::Star;
    // Twice the size of the other markers, so 18 for up to 30 rounds, which lets a star show
    // around the belief dot it shares a position with.
    insight.marker_size = marker * 2;
    insight.colour = QColor(INSIGHT_COLOUR);
    insight.border = QColor(QStringLiteral("#B7950B"));
    for (const ProgressPoint& p : points_) {
        // The star sits on the belief value of its round, or at the top of the axis when that
        // round has none.
        if (p.insight) insight.dots.append(QPointF(p.round, p.belief.value_or(PROGRESS_AXIS_MAX)));
    }
    request.scales.push_back(std::move(insight));

    // plot_ is not set yet at this point. The handler reads it through this when a hover happens,
    // by which time the assignment below has run.
    request.hovered = [this](const QPointF& at, bool entered) {
        if (entered) {
            QToolTip::showText(QCursor::pos(), tip_for(static_cast<int>(std::lround(at.x()))), plot_);
        } else {
            QToolTip::hideText();
        }
    };
    // Coordinates are floating point, so the round is recovered by rounding; a plain cast could
    // turn 2.999 into 2.
    request.clicked = [this](const QPointF& at) { open_point(static_cast<int>(std::lround(at.x()))); };

    ProgressPlot plot = build_progress_plot(request, this);
    plot_ = plot.widget;
    chart_view_ = plot.view;
    point_series_ = std::move(plot.point_series);
}

void ProgressChartWindow::build_table() {
    table_ = new QTableWidget(static_cast<int>(points_.size()), 4, this);
    table_->setHorizontalHeaderLabels({ProgressTexts::TABLE_ROUND, ProgressTexts::TABLE_TIME,
                                       ProgressTexts::TABLE_WEAKNESS, ProgressTexts::TABLE_TECHNIQUES});
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    for (int row = 0; row < static_cast<int>(points_.size()); ++row) {
        const ProgressPoint& p = points_[static_cast<size_t>(row)];
        const QStringList cells = {QStringLiteral("第 %1 轮").arg(p.round), p.time, share_text(p), techniques_text(p)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // The first column's tip sums up the whole round; the others repeat their own text,
            // which a narrow column may cut off.
            item->setToolTip(col == 0 ? progress_tip(p) : cells[col]);
            // The table takes ownership of the item.
            table_->setItem(row, col, item);
        }
    }
    table_->resizeColumnsToContents();
    // Done after fitting to the contents, which would otherwise undo this minimum width for the
    // techniques.
    table_->setColumnWidth(3, std::max(table_->columnWidth(3), 240));
    // Rows count from 0 and rounds from 1. This holds as long as the table is not sortable, since
    // the row is taken as the position in points_.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { open_point(row + 1); });
}

// Rounds outside 1 to the number of points give an empty text, and showing an empty tooltip hides
// the current one.
QString ProgressChartWindow::tip_for(int round) const {
    if (round < 1 || round > static_cast<int>(points_.size())) {
        return {};
    }
    return progress_tip(points_[static_cast<size_t>(round - 1)]);
}

void ProgressChartWindow::open_point(int round) {
    // The range check covers both callers, and a window made without a callback simply ignores the
    // click.
    if (round < 1 || round > static_cast<int>(points_.size()) || !open_round_) {
        return;
    }
    // The callback expects a position counted from 0, so round 3 is passed as 2.
    open_round_(round - 1);
}

void ProgressChartWindow::save_image(const QString& path) const {
    // The empty state has no chart to grab, and plot_ must not be touched there.
    if (!chart_view_) {
        throw Error(QStringLiteral("没有可保存的图表"));
    }
    // The image is encoded in memory first, so a failed encoding throws before the target file is
    // touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Grabs the plot widget as it is laid out now, so the picture's size follows the window; the
    // table is not part of it.
    if (!plot_->grab().toImage().save(&buffer, "PNG")) {
        throw Error(QStringLiteral("无法生成 PNG 图片"));
    }
    write_file_atomic(path, bytes);
}

void ProgressChartWindow::save_image_interactive() {
    const QString path = choose_file_(this);
    // An empty path means the user cancelled, which ends quietly without a message.
    if (path.isEmpty()) {
        return;
    }
    try {
        save_image(path);
    } catch (const std::exception& e) {
        // The reason is decoded as UTF-8 so that its Chinese text stays readable. The return skips
        // the success message.
        boxes_.error(this, ProgressTexts::SAVE_FAILED, QString::fromUtf8(e.what()));
        return;
    }
    // Names just the file, not its full path.
    boxes_.info(this, QStringLiteral("提示"), ProgressTexts::SAVED.arg(QFileInfo(path).fileName()));
}

}  // namespace tessomir::ui
