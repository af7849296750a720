// libFuzzer target for the store reader's two ways through a document: whatever the bytes,
// reading the top-level elements apart on several threads gives the records, or the failure
// and its text, of the reading in one pass. The seeds are stores in the layout the stores
// write, so that the mutations keep finding elements to read apart.
// Built with -DTESSOMIR_FUZZ=ON under clang (see fuzz/CMakeLists.txt).
#include "core/error.h"
#include "core/store_reader.h"

#include <QByteArray>
#include <cstdlib>
#include <optional>

namespace {

using namespace tessomir;

// A session or message without a timestamp gets the time of reading, which may tick between
// the two readings: those are taken over from the first before comparing.
void same_clock(Session& session, const Session& from) {
    session.timestamp = from.timestamp;
    for (size_t i = 0; i < session.messages.size() && i < from.messages.size(); ++i) {
        session.messages[i].timestamp = from.messages[i].timestamp;
    }
}
void same_clock(ClientProfile& profile, const ClientProfile& from) {
    for (size_t i = 0; i < profile.sessions.size() && i < from.sessions.size(); ++i) {
        same_clock(profile.sessions[i], from.sessions[i]);
    }
}

template <typename Record, typename Parse>
void compare_ways(const QByteArray& bytes, Parse parse) {
    const auto read = [&](StoreReadWay way, int threads) {
        std::optional<std::vector<Record>> records;
        QString error;
        StoreReadOptions options;
        options.way = way;
        options.threads = threads;
        try {
            records.emplace();
            for (const auto& r : parse(bytes, options)) {
                records->push_back(*r);
            }
        } catch (const Error& e) {
            records.reset();
            error = e.text();
        }
        return std::make_pair(records, error);
    };
    const auto whole = read(StoreReadWay::Whole, 0);
    auto elements = read(StoreReadWay::Elements, 3);
    if (whole.first.has_value() != elements.first.has_value() || whole.second != elements.second) {
        std::abort();
    }
    if (whole.first) {
        if (whole.first->size() != elements.first->size()) {
            std::abort();
        }
        for (size_t i = 0; i < whole.first->size(); ++i) {
            same_clock((*elements.first)[i], (*whole.first)[i]);
            if (!((*elements.first)[i] == (*whole.first)[i])) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    compare_ways<ClientProfile>(bytes, [](const QByteArray& b, const StoreReadOptions& o) {
        return parse_client_profiles(b, o);
    });
    compare_ways<Session>(bytes, [](const QByteArray& b, const StoreReadOptions& o) { return parse_sessions(b, o); });
    return 0;
}
