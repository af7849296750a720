// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "core/record_reading.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessomir {
namespace member_rules {

// Builds the errors for broken member rules and converts the persisted records to and from JSON
// trees. Reading goes from from_dict to from_tree, which lets schema::read_record pull values out
// of a TreeSource into a default-constructed record and throws the fault it returns. Writing goes
// from to_dict to to_tree, which walks the schema's members and recurses into lists of records, so
// a profile carries its sessions and they carry their messages. The value constructors and
// ClientProfile::constructed fill in missing values and clamp ranges.
Error not_text(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为文本").arg(QString::fromUtf8(key)));
}

Error not_number(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为数字").arg(QString::fromUtf8(key)));
}

Error not_array(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为数组").arg(QString::fromUtf8(key)));
}

Error not_object(const char* what) {
    return Error(QStringLiteral("%1应为 JSON 对象").arg(QString::fromUtf8(what)));
}

Error unknown_member(const char* what, const QString& key) {
    return Error(QStringLiteral("%1含未知成员 \"%2\"").arg(QString::fromUtf8(what), key));
}

Error missing_member(const char* key) {
    return Error(QStringLiteral("消息缺少成员 \"%1\"").arg(QString::fromUtf8(key)));
}

// A JSON number as an int, saturated at the int range (a fraction is cut off).
int saturated_int(const Json& value) {
    if (value.is_number_integer()) {
        // is_number_integer is true for unsigned values too, so they are split off first: one
        // above the int64 range would turn negative if it were read as signed.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            // The comparison is made in 64 bits before narrowing, so 3000000000 gives 2147483647
            // instead of wrapping.
            return v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                       ? std::numeric_limits<int>::max()
                       : static_cast<int>(v);
        }
        // Negative integers come here, and -3000000000 gives -2147483648.
        const auto v = value.get<std::int64_t>();
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    // Truncation goes towards zero, so -2.9 becomes -2. The clamp has to come before the cast,
    // because converting a double outside the int range is undefined behaviour; 1e20 ends as
    // 2147483647.
    const double v = std::trunc(value.get<double>());
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

Error not_mapping(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为 JSON 对象").arg(QString::fromUtf8(key)));
}

}  // namespace member_rules

namespace {

// A JSON tree as a source of values for read_record: parse_json has checked its syntax and depth.
struct TreeSource : schema::SpareLists {
    using Value = const Json;
    static schema::Type type(const Json& v) {
        // Integer, unsigned and floating values all reach the default branch and become Number.
        // Any other kind left over is reported as Null.
        switch (v.type()) {
        case Json::value_t::null: return schema::Type::Null;
        case Json::value_t::boolean: return schema::Type::Boolean;
        case Json::value_t::string: return schema::Type::Text;
        case Json::value_t::array: return schema::Type::Array;
        case Json::value_t::object: return schema::Type::Object;
        default: return v.is_number() ? schema::Type::Number : schema::Type::Null;
        }
    }
    static void null(const Json&) {}
    // get_ref reads the string in place and throws if the value is not a string, so type() must
    // have answered Text before this is called.
    static QString text(const Json& v) { return to_qstring(v.get_ref<const std::string&>()); }
    static int integer(const Json& v) { return member_rules::saturated_int(v); }
    // Copies the whole subtree, so the record does not depend on the lifetime of the tree it was
    // read from.
    static Json tree(const Json& v, int) { return v; }
    static void skip(const Json&, int) {}
    template <typename Each>
    static void members(const Json& v, int, Each&& each) {
        // The key is handed over as a view into the tree, which must outlive any use of it.
        for (const auto& item : v.items()) {
            each(std::string_view(item.key()), item.value());
        }
    }
    template <typename Each>
    static void elements(const Json& v, int, Each&& each) {
        for (const auto& element : v) {
            each(element);
        }
    }
};

template <typename Record>
Record from_tree(const Json& object) {
    TreeSource source;
    Record record;
    // The fault comes back as a value and is thrown here, so a half-filled record never reaches
    // the caller.
    if (auto fault = schema::read_record(source, object, 0, record)) {
        throw std::move(*fault);
    }
    return record;
}

template <typename Record>
Json to_tree(const Record& record) {
    Json out = Json::object();
    // The branch is chosen at compile time from the field's C++ type. Whatever is not text, int or
    // Json is taken as a list of records, so a new field of another type needs its own branch.
    schema::for_each_member<Record>([&](std::size_t, const auto& member) {
        const auto& field = record.*member.field;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<T, QString>) {
            out[member.name.data()] = to_std(field);
        } else if constexpr (std::is_same_v<T, int>) {
            out[member.name.data()] = field;
        } else if constexpr (std::is_same_v<T, Json>) {
            // Only members marked NullWrittenEmpty turn null into {}; other Json members keep null
            // in the output.
            out[member.name.data()] = (member.rules & schema::NullWrittenEmpty) && field.is_null() ? Json::object() : field;
        } else {
            // An empty list is still written, as [], so the member is present in the tree.
            Json list = Json::array();
            for (const auto& element : field) {
                list.push_back(to_tree(element));
            }
            out[member.name.data()] = std::move(list);
        }
    });
    return out;
}

}  // namespace

// ---- SessionMessage ----

SessionMessage::SessionMessage(QString speaker_, QString content_, Json analysis_, QString timestamp_)
    : speaker(std::move(speaker_)),
      content(std::move(content_)),
      analysis(std::move(analysis_)),
      timestamp(timestamp_.isEmpty() ? text::now_timestamp() : std::move(timestamp_)) {}

SessionMessage SessionMessage::from_dict(const Json& object) {
    return from_tree<SessionMessage>(object);
}

Json SessionMessage::to_dict() const {
    return to_tree(*this);
}

// ---- Session ----

Session::Session(int round_, QString timestamp_, std::vector<SessionMessage> messages_,
                 QString summary_, Json state_after_)
    : round(round_),
      timestamp(timestamp_.isEmpty() ? text::now_timestamp() : std::move(timestamp_)),
      messages(std::move(messages_)),
      summary(std::move(summary_)),
      state_after(state_after_.is_null() ? Json::object() : std::move(state_after_)) {}

Session Session::from_dict(const Json& object) {
    return from_tree<Session>(object);
}

Json Session::to_dict() const {
    return to_tree(*this);
}

// ---- ClientProfile ----

ClientProfile ClientProfile::constructed(ClientProfile fields) {
    // Works on its own copy of the fields: age 0 becomes 1 and 200 becomes 120, while a
    // belief_intensity of 12 becomes 10. insight_count is left as given.
    fields.age = std::clamp(fields.age, 1, 120);
    fields.belief_intensity = std::clamp(fields.belief_intensity, 1, 10);
    fields.defense_level = std::clamp(fields.defense_level, 1, 10);
    return fields;
}

ClientProfile ClientProfile::from_dict(const Json& object) {
    return from_tree<ClientProfile>(object);
}

Json ClientProfile::to_dict() const {
    return to_tree(*this);
}

}  // namespace tessomir
