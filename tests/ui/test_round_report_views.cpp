// SPDX-License-Identifier: GPL-3.0-or-later
// The saved-round viewers show the round's summary and its supervisor report, and export the
// report; the growth-curve window shows the series, its empty state, opens a clicked round and
// saves its picture.
#include "core/qt_strings.h"
#include "test_dialog_support.h"

#include "core/app_config.h"
#include "core/stores.h"
#include "export/outside_readers.h"
#include "support/temp_home.h"
#include "ui/dialogs/client_card.h"
#include "ui/dialogs/client_history_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/progress_chart_window.h"
#include "ui/dialogs/session_history_dialog.h"
#include "ui/dialogs/report_panel.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using test::ScriptedBoxes;
using ui::ClientHistoryDialog;
using ui::ClientManagerDialog;
using ui::ProgressChartWindow;
using ui::SessionHistoryDialog;

const QString C = QStringLiteral("咨询师");
const QString K = QStringLiteral("来访者");

// The belief value comes first and the defence value second, so state(8, 7) means belief 8 and
// defence 7.
Json state(int belief, int defense, bool insight = false) {
    return Json{{"belief_intensity", belief}, {"defense_level", defense}, {"insight_gained", insight}};
}

// The number is also the last digit of the day, so it must stay between 1 and 9 to give a valid
// date: round 2 starts at 2025-03-02T09:00:00. Two of the three lines are the counsellor's and
// only the first carries an analysis, which is where the later "2 条，已分析 1 条" comes from.
Session analysed_round(int number, Json state_after, const QString& summary) {
    std::vector<SessionMessage> messages = {
        SessionMessage(C, QStringLiteral("你好，今天想聊些什么？"),
                       Json{{"technique", "开放式提问。"}, {"goal", "邀请来访者展开"}, {"highlight", "自然"},
                            {"weakness", "略显生硬"}, {"suggestion", "先共情再提问"}},
                       QStringLiteral("2025-03-0%1T09:00:00.000000").arg(number)),
        SessionMessage(K, QStringLiteral("我睡不着。"), nullptr, QStringLiteral("2025-03-0%1T09:00:10.000000").arg(number)),
        SessionMessage(C, QStringLiteral("嗯，能多说说吗？"), nullptr,
                       QStringLiteral("2025-03-0%1T09:00:20.000000").arg(number)),
    };
    return Session(number, QStringLiteral("2025-03-0%1T09:00:00.000000").arg(number), std::move(messages), summary,
                   std::move(state_after));
}

void select_row(QListWidget* list, int row) {
    // visualItemRect() answers in viewport coordinates, so the click has to go to the viewport and
    // not to the list. Clicking takes the same path as a user, including whatever the viewer does
    // when the selection changes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QString report_text(const ui::RoundViewerWidgets& w) {
    return w.report->view()->toPlainText();
}

class ClientModeViewer : public ::testing::Test {
protected:
    // The store's file lies in the temporary home, so home must stay declared before store:
    // members are built in declaration order and destroyed in reverse.
    ClientModeViewer() : store(home.file(QStringLiteral("client_mode_sessions.json"))) {
        store.add(std::make_shared<Session>(analysed_round(1, state(8, 7), QStringLiteral("第一轮：谈到失眠。"))));
        // The second round differs on purpose: its empty summary brings out the placeholder, its
        // belief falls from 8 to 6, its defence stays at 7, and insight appears for the first
        // time.
        store.add(std::make_shared<Session>(analysed_round(2, state(6, 7, true), QString())));
        viewer = ui::open_client_mode_history(nullptr, store, [](std::shared_ptr<Session>) {}, boxes);
    }
    ~ClientModeViewer() override {
        // The QPointer turns null if the viewer has already been deleted. This body runs before
        // the members are destroyed, so the viewer closes while the store and the message boxes
        // still exist.
        if (viewer) viewer->close();
    }
    test::TempHome home;
    ClientModeSessionStore store;
    ScriptedBoxes boxes;
    QPointer<SessionHistoryDialog> viewer;
};

TEST_F(ClientModeViewer, ShowsTheSummaryAndTheReportOfTheAICounsellorsLines) {
    ASSERT_TRUE(viewer);
    const auto& w = viewer->widgets();
    EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("对话记录"));
    EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("督导报告"));
    // With no round selected the summary line shows the same placeholder as a round whose summary
    // is empty. The empty report is what tells the two apart.
    EXPECT_EQ(w.summary->text(), QStringLiteral("📝 摘要：（无摘要）"));
    EXPECT_TRUE(report_text(w).isEmpty());

    select_row(w.list, 0);
    EXPECT_EQ(w.summary->text(), QStringLiteral("📝 摘要：第一轮：谈到失眠。"));
    const QString first = report_text(w);
    EXPECT_TRUE(first.contains(QStringLiteral("AI 咨询师发言 2 条，已分析 1 条"))) << first.toStdString();
    // The stored technique is "开放式提问。" with a full stop. The report drops the stop before listing
    // and counting it.
    EXPECT_TRUE(first.contains(QStringLiteral("观察到的技术\n· 开放式提问 × 1"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("谈话目的\n· 邀请来访者展开（第 1 条发言「你好，今天想聊些什么？」）")));
    EXPECT_TRUE(first.contains(QStringLiteral("下一步建议")));
    // This heading belongs to the trainee's report in the client history. Here the counsellor is
    // the AI, so its techniques are listed as observed.
    EXPECT_FALSE(first.contains(QStringLiteral("使用的技术")));
    EXPECT_TRUE(first.contains(QStringLiteral("核心信念强度：8（无上一轮评估）")));
    // The transcript stays as it was.
    EXPECT_TRUE(w.transcript->toPlainText().startsWith(QStringLiteral("咨询师:\n  你好，今天想聊些什么？\n\n")));

    select_row(w.list, 1);
    EXPECT_EQ(w.summary->text(), QStringLiteral("📝 摘要：（无摘要）"));
    // The comparison is with the round before: 6 after 8 gives a down arrow. Round 1 had nothing
    // before it and said so instead.
    EXPECT_TRUE(report_text(w).contains(QStringLiteral("核心信念强度：6（上一轮 8，↓）")));
    EXPECT_TRUE(report_text(w).contains(QStringLiteral("重大领悟：有（上一轮 无）")));

    viewer->reload();   // a reload shows no round, and no report
    EXPECT_TRUE(report_text(w).isEmpty());
    EXPECT_EQ(w.summary->text(), QStringLiteral("📝 摘要：（无摘要）"));
}

TEST_F(ClientModeViewer, ExportsTheShownReportToWordAndPdf) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    ASSERT_TRUE(viewer);
    QTemporaryDir dir;
    QString chosen;
    // The chooser captures the path by reference, so each later assignment to it decides what the
    // next export gets as its answer. An empty string stands for a cancelled dialog.
    viewer->set_report_file_chooser([&](QWidget*) { return chosen; });

    // The path is still empty here, and an empty path alone would produce no message. Seeing this
    // one shows that the missing selection is noticed before the chooser's answer counts.
    QTest::mouseClick(viewer->widgets().export_button, Qt::LeftButton);   // nothing shown yet
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("请先选择一轮对话。")));
    // only() expects a single recorded message, so the record is emptied before each further
    // export.
    boxes.calls.clear();

    select_row(viewer->widgets().list, 1);
    chosen.clear();   // a cancelled dialog writes nothing and says nothing
    viewer->export_selected_report();
    EXPECT_TRUE(boxes.calls.empty());

    chosen = dir.filePath(QStringLiteral("报告.docx"));
    QTest::mouseClick(viewer->widgets().export_button, Qt::LeftButton);
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("✓ 已导出: 报告.docx")));
    QStringList texts;
    // Reading the file back with another library checks that it is a real Word document, not just
    // that the export reported success.
    const Json doc = test::read_with_python_docx(chosen);
    for (const auto& p : doc["paragraphs"]) {
        texts << to_qstring(p["text"].get<std::string>());
    }
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("本轮督导报告"));
    // The second paragraph names the source of the round and its start time, cut to the minute. In
    // the client history the same place holds the client's name.
    EXPECT_EQ(texts[1], QStringLiteral("我的咨询记录 | 第 2 轮 - 2025-03-02 09:00"));
    EXPECT_TRUE(texts.contains(QStringLiteral("观察到的技术")));
    EXPECT_TRUE(texts.contains(QStringLiteral("核心信念强度：6（上一轮 8，↓）")));

    boxes.calls.clear();
    // The exporter is called the same way as for Word; only the file name's ending has changed,
    // and the result must now read as a PDF.
    chosen = dir.filePath(QStringLiteral("报告.pdf"));
    viewer->export_selected_report();
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("✓ 已导出: 报告.pdf")));
    const QString pdf = test::pdf_text(chosen);
    EXPECT_TRUE(pdf.contains(QStringLiteral("下一步建议"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("重大领悟：有（上一轮 无）"))) << pdf.toStdString();

    boxes.calls.clear();
    // The parent folders do not exist, so the file cannot be written. The failure must reach the
    // user as one error box.
    chosen = dir.filePath(QStringLiteral("no/such/dir/报告.docx"));
    viewer->export_selected_report();
    // An assertion rather than an expectation, because the next lines index the first call.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("导出失败"));
}

class ClientRounds : public ::testing::Test {
protected:
    ClientRounds() : repo(home.file(QStringLiteral("clients.json"))),
                     config(home.file(QStringLiteral("counseling_config.json")), home.key_file()) {}

    // Rounds are numbered from 1 and take their states in turn. Round 3 gets an empty object,
    // meaning no assessment, and round 4 is the only one with insight. Callers choose the count by
    // what they need: 2 rounds have no gap, 5 have a gap with points on both sides.
    void store_profile(int rounds) {
        ClientProfile p = test::profile_named(QStringLiteral("甲"));
        const Json states[] = {state(8, 7), state(7, 8), Json::object(), state(5, 6, true), state(4, 5)};
        for (int i = 0; i < rounds; ++i) {
            p.sessions.push_back(analysed_round(i + 1, states[i % 5], QStringLiteral("摘要 %1").arg(i + 1)));
        }
        repo.add(std::make_shared<ClientProfile>(p));
    }
    std::unique_ptr<ClientManagerDialog> open_manager() {
        ui::ClientManagerHooks hooks;
        // The hook captures the fixture, so the dialog must be gone before the test object is.
        // Returning it as a unique_ptr ties it to the test body.
        hooks.refresh = [this] { repo.reload(); };
        auto d = std::make_unique<ClientManagerDialog>(nullptr, repo, config, hooks, boxes);
        d->show();
        return d;
    }

    test::TempHome home;
    ClientRepository repo;
    AppConfig config;
    ScriptedBoxes boxes;
};

TEST_F(ClientRounds, TheClientHistoryShowsTheSummaryAndTheTraineesReport) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    store_profile(2);
    auto d = open_manager();
    // The history is opened for the selected client, so the selection has to come first.
    d->select(0);
    d->view_history();
    // Held in a QPointer because the test does not own this window; the pointer turns null if the
    // window is deleted.
    QPointer<ClientHistoryDialog> h = d->history();
    ASSERT_TRUE(h);
    select_row(h->widgets().list, 1);
    EXPECT_EQ(h->widgets().summary->text(), QStringLiteral("📝 摘要：摘要 2"));
    const QString text = report_text(h->widgets());
    // This text would also match the AI wording, which only puts "AI " in front. The heading 使用的技术
    // checked next is what identifies the trainee's report.
    EXPECT_TRUE(text.contains(QStringLiteral("咨询师发言 2 条，已分析 1 条"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("使用的技术\n· 开放式提问 × 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("不足\n· 略显生硬（第 1 条发言「你好，今天想聊些什么？」）")));
    EXPECT_TRUE(text.contains(QStringLiteral("防御水平：8（上一轮 7，↑）")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.docx"));
    h->set_report_file_chooser([&](QWidget*) { return path; });
    QTest::mouseClick(h->widgets().export_button, Qt::LeftButton);
    EXPECT_TRUE(boxes.has(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("✓ 已导出: r.docx")));
    const Json ps = test::read_with_python_docx(path)["paragraphs"];
    ASSERT_GE(ps.size(), 2u);
    EXPECT_EQ(to_qstring(ps[1]["text"].get<std::string>()), QStringLiteral("来访者: 甲 | 第 2 轮 - 2025-03-02 09:00"));
    h->close();
}

TEST_F(ClientRounds, ZeroOrOneRoundShowsTheEmptyStateNotAPlot) {
    // Both counts lie below the two rounds a curve needs. The label must still name the actual
    // count, 0 or 1.
    for (int rounds : {0, 1}) {
        ClientProfile p = test::profile_named(QStringLiteral("乙"));
        for (int i = 0; i < rounds; ++i) p.sessions.push_back(analysed_round(1, state(8, 7), {}));
        ProgressChartWindow w(nullptr, p, {}, boxes);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("成长曲线 — 乙"));
        EXPECT_EQ(w.chart_view(), nullptr) << rounds;
        EXPECT_EQ(w.table(), nullptr) << rounds;
        ASSERT_NE(w.empty_label(), nullptr) << rounds;
        EXPECT_EQ(w.empty_label()->text(),
                  QStringLiteral("暂时画不出成长曲线\n已保存 %1 轮咨询，至少需要 2 轮才能看到变化。").arg(rounds));
        // isHidden() is used because the window is never shown: isVisible() would be false for the
        // button in any case and prove nothing.
        EXPECT_TRUE(w.save_button()->isHidden());
    }
}

// The line pieces and the point series the window draws, read back from the chart.
TEST_F(ClientRounds, TheChartDrawsTheSeriesWithAGapAndMarksInsight) {
    store_profile(5);
    ProgressChartWindow w(nullptr, *repo.at(0), {}, boxes);
    ASSERT_NE(w.chart_view(), nullptr);
    EXPECT_EQ(w.empty_label(), nullptr);
    std::vector<QList<QPointF>> lines;
    for (QAbstractSeries* s : w.chart_view()->chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(s); line && !qobject_cast<QScatterSeries*>(s)) {
            lines.push_back(line->points());
        }
    }
    // Belief 8,7,–,5,4 and defence 7,8,–,6,5: each breaks at round 3.
    const std::vector<QList<QPointF>> expected = {
        {{1, 8}, {2, 7}}, {{4, 5}, {5, 4}}, {{1, 7}, {2, 8}}, {{4, 6}, {5, 5}}};
    // The order counts too: belief's pieces come before defence's, each from left to right, with
    // the round number as x. Five rounds with the third missing give two pieces of two points per
    // curve, and no line joins round 2 to round 4.
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(w.point_series().size(), 3u);
    EXPECT_EQ(w.point_series()[0]->name(), QStringLiteral("核心信念强度"));
    EXPECT_EQ(w.point_series()[1]->name(), QStringLiteral("防御水平"));
    EXPECT_EQ(w.point_series()[2]->name(), QStringLiteral("重大领悟"));
    // The insight mark sits on the belief curve: round 4 has belief 5 and defence 6, and the mark
    // is at (4, 5).
    EXPECT_EQ(w.point_series()[2]->points(), (QList<QPointF>{{4, 5}}));
    // The argument is the round's number, not its index, so 4 picks the fourth saved round.
    EXPECT_EQ(w.tip_for(4), QStringLiteral("第 4 轮 · 2025-03-04 09:00\n摘要 4"));
    // Hovering a point shows its round's tip.
    w.show();
    // Qt signals are public, so the test can emit the hover itself without moving a pointer. The
    // point is round 4 on the defence curve, and the tip must be the same one tip_for(4) gives.
    emit w.point_series()[1]->hovered(QPointF(4, 6), true);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("第 4 轮 · 2025-03-04 09:00\n摘要 4"));
    emit w.point_series()[1]->hovered(QPointF(4, 6), false);
    EXPECT_FALSE(w.gap_label()->isHidden());
    EXPECT_EQ(w.gap_label()->text(), QStringLiteral("第 3 轮没有状态评估，曲线在此断开"));

    ASSERT_NE(w.table(), nullptr);
    // The round without an assessment still has its row. It is missing from the curves only.
    EXPECT_EQ(w.table()->rowCount(), 5);
    EXPECT_EQ(w.table()->item(0, 2)->text(), QStringLiteral("1 / 1（100%）"));
    EXPECT_EQ(w.table()->item(0, 3)->text(), QStringLiteral("开放式提问 ×1"));
}

TEST_F(ClientRounds, AClickOnAPointOpensThatRoundInTheViewer) {
    store_profile(3);
    auto d = open_manager();
    QTest::mouseClick(d->cards()[0]->name_label(), Qt::RightButton, {}, QPoint(3, 3));
    ASSERT_TRUE(d->popup());
    QPushButton* entry = d->popup()->button(ui::ContextPopup::Entry::Progress);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("📈 成长曲线"));
    QTest::mouseClick(entry, Qt::LeftButton);
    QPointer<ProgressChartWindow> chart = d->progress();
    ASSERT_TRUE(chart);
    // The click position below is worked out from the chart's layout, so the window must be on
    // screen with its final size first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    QChartView* view = chart->chart_view();
    ASSERT_NE(view, nullptr);

    // A real click on the defence point of round 2.
    QScatterSeries* defence = chart->point_series()[1];
    // The data point (2, 8) is round 2 with defence 8. The series is passed so that its own axes
    // are used for the mapping, and the result is then turned into viewport coordinates for the
    // click.
    const QPointF scene = view->chart()->mapToPosition(QPointF(2, 8), defence);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(scene));
    // The chart was opened from the manager before any history window, so the click has to make
    // the manager open one and select the round there. Round 2 is row 1, as rows count from 0.
    QPointer<ClientHistoryDialog> h = d->history();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->widgets().list->currentRow(), 1);
    ASSERT_TRUE(h->shown_round());
    EXPECT_EQ(h->shown_round()->summary, QStringLiteral("摘要 2"));
    EXPECT_EQ(h->widgets().summary->text(), QStringLiteral("📝 摘要：摘要 2"));

    // From the history window's own button: its clicks select the round there.
    QTest::mouseClick(h->widgets().progress_button, Qt::LeftButton);
    QPointer<ProgressChartWindow> own = h->progress_window();
    ASSERT_TRUE(own);
    // Calls the handler directly with a round number: 3 must select row 2 in the history window
    // that is already open.
    own->open_point(3);
    EXPECT_EQ(h->widgets().list->currentRow(), 2);
    EXPECT_EQ(h->shown_round()->summary, QStringLiteral("摘要 3"));
    // The windows are closed from the innermost outwards, before the manager dialog is destroyed
    // at the end of the test.
    own->close();
    h->close();
    chart->close();
}

TEST_F(ClientRounds, SavesTheChartAsPng) {
    store_profile(2);
    ProgressChartWindow w(nullptr, *repo.at(0), {}, boxes);
    w.show();
    EXPECT_TRUE(w.gap_label()->isHidden());   // every round has a state
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("曲线.png"));
    w.set_image_file_chooser([&](QWidget*) { return path; });
    QTest::mouseClick(w.save_button(), Qt::LeftButton);
    EXPECT_TRUE(boxes.only(QStringLiteral("info"), QStringLiteral("提示"), QStringLiteral("✓ 已保存: 曲线.png")));
    QImage image;
    ASSERT_TRUE(image.load(path, "PNG"));
    // The picture is saved in device pixels, not logical ones: a view of 800 by 600 on a screen
    // with ratio 2 gives an image of 1600 by 1200.
    EXPECT_EQ(image.size(), w.chart_view()->size() * w.chart_view()->devicePixelRatio());
}

}  // namespace
}  // namespace tessomir
