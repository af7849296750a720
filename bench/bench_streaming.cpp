// SPDX-License-Identifier: GPL-3.0-or-later
// Streamed replies in the real window against a loopback chat service that answers like a
// model: nothing for 600 ms, then 400 Chinese characters as 40 deltas a second (the unstreamed
// answer comes whole when the last delta would have). Speech goes to a loopback synthesis
// service with a fixed latency and a player that only notes when it is handed a file.
// Prints one JSON line (seconds):
//   ttfd                      the service's time to the first delta
//   first_paint_streamed      send to the first character of the reply painted, streamed
//   whole_paint_unstreamed    send to the whole reply painted, unstreamed
//   audio_streamed / audio_unstreamed   send to the first file handed to the player
//   stall_2000                the longest the UI thread did not run a 1 ms timer while the
//                             reply streamed into a transcript of 2000 cards
//   cpu_per_delta_2000        the UI thread's CPU time from send to the complete reply there,
//                             divided by the 40 deltas
// "--show" streams slowly (two deltas a second) into a short transcript and keeps the window
// open, to look at it; "--port-file F" writes the fake's port there.
#include "services/audio_player.h"
#include "ui/application.h"
#include "ui/card_view.h"
#include "ui/input_box.h"
#include "ui/transcript_view.h"

#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kTtfdMs = 600;
constexpr int kDeltas = 40;
constexpr int kCharsPerDelta = 10;
constexpr int kTtsLatencyMs = 200;
int g_delta_interval_ms = 1000 / 40;

// 400 characters: clauses of nine characters and a mark, so speech has pieces to cut.
std::string reply_text() {
    const char* const clause = "我听到你说最近很累";
    std::string text;
    for (int i = 0; i < kDeltas; ++i) {
        text += clause;
        text += i % 4 == 3 ? "。" : "，";
    }
    return text;
}

// The UTF-8 text cut into the 40 deltas of ten characters.
std::vector<std::string> deltas() {
    const QString all = QString::fromStdString(reply_text());
    std::vector<std::string> out;
    for (int i = 0; i < kDeltas; ++i) out.push_back(all.mid(i * kCharsPerDelta, kCharsPerDelta).toStdString());
    return out;
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

QByteArray silent_wav() {
    QByteArray wav("RIFF");
    const quint32 data = 3200;
    auto le32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xFF)); };
    auto le16 = [&](quint16 v) { wav.append(char(v & 0xFF)); wav.append(char(v >> 8)); };
    le32(36 + data);
    wav += "WAVEfmt ";
    le32(16); le16(1); le16(1); le32(16000); le32(32000); le16(2); le16(16);
    wav += "data";
    le32(data);
    wav += QByteArray(int(data), '\0');
    return wav;
}

class FakeServices {
public:
    FakeServices() {
        server_.Post("/v1/chat/completions", [](const httplib::Request& req, httplib::Response& res) {
            const bool stream = req.body.find("\"stream\":true") != std::string::npos;
            if (!stream) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kTtfdMs + (kDeltas - 1) * g_delta_interval_ms));
                res.set_content("{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":" +
                                    json_string(reply_text()) + "},\"finish_reason\":\"stop\"}]}",
                                "application/json");
                return;
            }
            auto next = std::make_shared<int>(-1);
            res.set_chunked_content_provider("text/event-stream", [next](size_t, httplib::DataSink& sink) {
                static const std::vector<std::string> pieces = deltas();
                if (*next == -1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(kTtfdMs));
                } else if (*next < kDeltas) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(g_delta_interval_ms));
                }
                ++*next;
                if (*next > kDeltas) {
                    sink.done();
                    return true;
                }
                std::string event;
                if (*next == kDeltas) {
                    event = "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n";
                } else {
                    event = "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + json_string(pieces[size_t(*next)]) +
                            "},\"finish_reason\":null}]}\n\n";
                }
                return sink.write(event.data(), event.size());
            });
        });
        server_.Post("/oauth/2.0/token", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"access_token":"bench-token","expires_in":2592000})", "application/json");
        });
        const QByteArray wav = silent_wav();
        server_.Post("/text2audio", [wav](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kTtsLatencyMs));
            res.set_content(wav.constData(), size_t(wav.size()), "audio/wav");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~FakeServices() {
        server_.stop();
        thread_.join();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    int port() const { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Notes when the first file of a reply reaches it; plays nothing.
class NotingPlayer final : public tessomir::AudioPlayer {
public:
    tessomir::PlayOutcome play(const QString&, int) override {
        std::lock_guard lock(mutex_);
        if (!first_) first_ = Clock::now();
        ++played_;
        return tessomir::PlayOutcome::played();
    }
    void reset() {
        std::lock_guard lock(mutex_);
        first_.reset();
    }
    std::optional<Clock::time_point> first() const {
        std::lock_guard lock(mutex_);
        return first_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> first_;
    int played_ = 0;
};

double thread_cpu_s() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs the event loop until the condition holds (or a minute passed), looking every 5 ms: the
// loop sleeps in between, so the UI thread's CPU time is the program's own.
bool spin_until(const std::function<bool()>& condition) {
    if (condition()) return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition() || timer.elapsed() > 60000) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return condition();
}

// Notes the time of the first paint of the transcript at which `ready` holds.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* viewport, std::function<bool()> ready) : ready_(std::move(ready)) {
        viewport->installEventFilter(this);
    }
    std::optional<Clock::time_point> when;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !when && ready_()) when = Clock::now();
        return false;
    }

private:
    std::function<bool()> ready_;
};

struct Program {
    QTemporaryDir dir;
    std::shared_ptr<NotingPlayer> player = std::make_shared<NotingPlayer>();
    std::unique_ptr<tessomir::ui::AssembledApplication> program;

    explicit Program(const FakeServices& fake) {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QFile settings(dir.filePath(QStringLiteral("data/counseling_config.json")));
        settings.open(QIODevice::WriteOnly);
        const QByteArray base = fake.base().toUtf8();
        settings.write(QByteArray(R"({"deepseek_key": "sk-bench", "baidu_app_id": "", "baidu_api_key": "bench-api", )"
                                  R"("baidu_secret_key": "bench-secret", "font_preset": "中", "pane_sashes": {}, )"
                                  R"("endpoints": {"deepseek": ")") +
                       base + R"(", "baidu_oauth": ")" + base + R"(", "baidu_tts": ")" + base + R"("}})");
        settings.close();
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        tessomir::AppContext context = tessomir::ui::default_app_context();
        context.data_dir = dir.filePath(QStringLiteral("data"));
        context.home_dir = dir.filePath(QStringLiteral("home"));
        context.key_file = dir.filePath(QStringLiteral("secret.key"));
        // The chat client's random pause before each attempt is the same in both paths and
        // would only blur the figures: the rows time the reply, not the pause.
        context.sleeper = [](double) {};
        context.audio_player = [p = player] { return p; };
        context.audio_probe = [] { return tessomir::AudioCaptureStatus::NoInputDevice; };
        context.load_in_background = false;
        program = std::make_unique<tessomir::ui::AssembledApplication>(
            std::move(context), tessomir::make_qt_scheduler(), tessomir::make_thread_pool(3));
        program->window().resize(1400, 860);
        program->window().show();
        QElapsedTimer shown;
        shown.start();
        spin_until([&] { return shown.elapsed() > 500; });
    }
    tessomir::CounselingApp& app() { return program->app(); }
    tessomir::ui::TranscriptView& transcript() { return *program->window().chat_display(); }

    // Sends a message; returns the time it was sent.
    Clock::time_point send(const QString& text) {
        program->window().clear_placeholder();   // else the send would clear the text as the placeholder
        program->window().input_entry()->setPlainText(text);
        const auto at = Clock::now();
        app().send_message();
        return at;
    }
    void wait_idle() {
        spin_until([&] { return !app().is_processing(); });
        QElapsedTimer settle;
        settle.start();
        spin_until([&] { return settle.elapsed() > 300; });
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    tessomir::ui::prepare_application(qt);
    const QStringList args = qt.arguments();
    const bool show = args.contains(QStringLiteral("--show"));
    if (show) g_delta_interval_ms = 500;
    FakeServices fake;
    if (const qsizetype at = args.indexOf(QStringLiteral("--port-file")); at >= 0 && at + 1 < args.size()) {
        QFile f(args[at + 1]);
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::number(fake.port()));
    }
    Program p(fake);

    if (show) {
        p.app().set_stream_replies(true);
        p.send(QStringLiteral("我最近总是很累，不知道怎么办。"));
        p.wait_idle();
        QElapsedTimer shown;
        shown.start();
        spin_until([&] { return shown.elapsed() > 5000; });   // the finished card, to look at
        return 0;
    }

    const int runs = 3;
    std::vector<double> first_paint, whole_paint, audio_streamed, audio_unstreamed;
    for (int run = 0; run < runs; ++run) {
        for (bool stream : {true, false}) {
            p.app().set_stream_replies(stream);
            const int before = int(p.app().messages().size());
            PaintWatch watch(p.transcript().viewport(), [&] {
                return stream ? p.transcript().growing_card_text().size() > 2
                              : int(p.app().messages().size()) > before + 1;
            });
            const auto sent = p.send(QStringLiteral("你好"));
            if (!spin_until([&] { return watch.when.has_value(); })) return 1;
            (stream ? first_paint : whole_paint).push_back(seconds(*watch.when - sent));
            p.wait_idle();
        }
    }
    p.app().set_voice_output(true);
    for (int run = 0; run < runs; ++run) {
        for (bool stream : {true, false}) {
            p.app().set_stream_replies(stream);
            p.player->reset();
            const auto sent = p.send(QStringLiteral("你好"));
            if (!spin_until([&] { return p.player->first().has_value(); })) return 1;
            (stream ? audio_streamed : audio_unstreamed).push_back(seconds(*p.player->first() - sent));
            p.wait_idle();
            // The rest of the pieces (synthesis takes a while) before the next run.
            QElapsedTimer drain;
            drain.start();
            spin_until([&] { return drain.elapsed() > 40 * kTtsLatencyMs / 4 + 1000; });
        }
    }
    p.app().set_voice_output(false);

    // 2000 cards, then one streamed reply into them.
    for (int i = 0; i < 1000; ++i) {
        p.app().add_message(QStringLiteral("user"), QStringLiteral("第%1句：最近总是睡不好，白天也提不起精神。").arg(i));
        p.app().add_message(QStringLiteral("assistant"), QStringLiteral("第%1句回答：能多说说那些夜晚吗？").arg(i));
    }
    p.wait_idle();
    p.app().set_stream_replies(true);
    double stall = 0;
    {
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        Clock::time_point last = Clock::now();
        bool streaming = false;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            if (streaming) stall = std::max(stall, seconds(now - last));
            last = now;
        });
        ticker.start(1);
        p.send(QStringLiteral("你好"));
        spin_until([&] { return p.transcript().has_growing_card() && p.transcript().growing_card_text().size() > 2; });
        last = Clock::now();
        streaming = true;
        spin_until([&] { return !p.app().is_processing(); });
        streaming = false;
        ticker.stop();
    }
    p.wait_idle();
    const double cpu_before = thread_cpu_s();
    p.send(QStringLiteral("你好"));
    spin_until([&] { return !p.app().is_processing(); });
    const double cpu = thread_cpu_s() - cpu_before;

    std::printf("{\"ttfd\": %.4f, \"first_paint_streamed\": %.4f, \"whole_paint_unstreamed\": %.4f, "
                "\"audio_streamed\": %.4f, \"audio_unstreamed\": %.4f, \"stall_2000\": %.4f, "
                "\"cpu_per_delta_2000\": %.6f}\n",
                kTtfdMs / 1000.0, median(first_paint), median(whole_paint), median(audio_streamed),
                median(audio_unstreamed), stall, cpu / kDeltas);
    std::fflush(stdout);
    return 0;
}
