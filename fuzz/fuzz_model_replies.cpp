// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the readers of the model's replies: the summary parser and the analysis
// salvage cascade. Whatever the reply, the summary parser returns a state within range and the
// cascade returns a JSON value that can be written out again (a direct parse may legitimately
// give a bare string, number or array); neither crashes.
#include "core/json.h"
#include "services/json_salvage.h"
#include "services/summary_parser.h"

#include <QString>
#include <cstdlib>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto [summary, state] = tessomir::parse_summary_response(reply);
    const int belief = state.at("belief_intensity").get<int>();
    const int defense = state.at("defense_level").get<int>();
    if (belief < 1 || belief > 10 || defense < 1 || defense > 10 || !state.at("insight_gained").is_boolean()) {
        std::abort();
    }
    (void)summary;

    const tessomir::Json analysis = tessomir::extract_json_from_text(reply);
    (void)tessomir::dump_line(analysis);
    return 0;
}
