// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting a conversation of 500 messages (every counsellor reply analysed) to each format,
// file write included.
#include "core/json.h"
#include "core/text.h"
#include "export/conversation_export.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessomir;

namespace {

// The system prompt takes index 0, so the loop starts at 1 and the result holds `count` messages
// for any count of at least 1. With 500, odd indices give 250 counsellor entries and even ones 249
// client entries.
std::vector<ConversationMessage> conversation_of(int count) {
    std::vector<ConversationMessage> messages = {
        {QStringLiteral("system"), QStringLiteral("你是一位来访者"), nullptr, text::now_timestamp()}};
    for (int i = 1; i < count; ++i) {
        const bool counsellor = i % 2 == 1;
        Json analysis = counsellor ? Json{{"technique", "共情与澄清"}, {"goal", "建立关系"}, {"highlight", "语气温和"},
                                         {"weakness", "提问略多"}, {"suggestion", "多给来访者一些沉默的空间"}}
                                   : Json(nullptr);
        // The counsellor speaks as "user" here, matching the Role::COUNSELOR passed to
        // conversation_entries. The text holds <, > and &, which XML must escape, and a line
        // break.
        messages.push_back({counsellor ? QStringLiteral("user") : QStringLiteral("assistant"),
                            QStringLiteral("第%1句：最近工作压力很大，晚上睡不着，总担心明天的会议 <汇报> & 同事的看法。\n"
                                           "有时候会觉得自己什么都做不好。")
                                .arg(i),
                            std::move(analysis), text::now_timestamp()});
    }
    return messages;
}

// Built on the first call and then shared, so its date and time stay the same across iterations
// and both benchmarks.
const HeadLines& header() {
    static const HeadLines h = HeadLines::make(Role::COUNSELOR, QStringLiteral("认知行为"), QDateTime::currentDateTime());
    return h;
}

void BM_ExportWord500(benchmark::State& state) {
    const auto messages = conversation_of(500);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("对话.docx"));
    for (auto _ : state) {
        // Entries are rebuilt in each iteration, so the figure covers conversion, document
        // building and saving.
        conversation_docx(header(), conversation_entries(messages, Role::COUNSELOR, true)).save(path);
    }
}
BENCHMARK(BM_ExportWord500)->Unit(benchmark::kMillisecond);

void BM_ExportPdf500(benchmark::State& state) {
    const auto messages = conversation_of(500);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("对话.pdf"));
    const PdfFont font = find_pdf_font();
    // The label records which font family was found; the loop repeats the lookup, so its cost is
    // timed too.
    state.SetLabel(font.family.toStdString());
    for (auto _ : state) {
        write_pdf(conversation_pdf_story(header(), conversation_entries(messages, Role::COUNSELOR, true)),
                  find_pdf_font(), export_text::CONVERSATION_TITLE, path);
    }
}
BENCHMARK(BM_ExportPdf500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first.
    // An unset or empty variable becomes offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
