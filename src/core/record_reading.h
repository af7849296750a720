// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a record by its member table (record_schema.h) from any source of JSON values: the
// store reader's parser and a JSON tree both go through read_record, so both accept, default
// and refuse alike.
//
// A member that breaks its rule does not stop the reading: the record is read to its end, so
// a later syntax error still wins, and a member repeated later replaces the faulty value as
// the last value of a repeated member does. The fault named is that of the first member (by
// where it first appears) whose last value is wrong, else the first required member missing.
//
// A Source provides, for its Value type:
//   Type type(Value&); void null(Value&); QString text(Value&); int integer(Value&);
//   Json tree(Value&, int depth); void skip(Value&, int depth);
//   void members(Value&, int depth, F(std::string_view key, Value& item));
//   void elements(Value&, int depth, F(Value& element));
// where depth is the nesting level of the value itself; syntax errors throw Error. A Source
// derives from SpareLists, where nested lists are read before they are kept.
#include "core/error.h"
#include "core/record_schema.h"

#include <QString>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tessomir::schema {

enum class Type { Null, Boolean, Number, Text, Array, Object };

template <typename Record>
const Record& defaults() {
    static const Record record;
    return record;
}

// One list per kind of nested record, where a record's nested list is read in place before it
// is moved to a list of its exact length: the one allocation of the kept list, none for its
// growth, and each record moved once. A kind never nests in itself, so one list per kind serves.
class SpareLists {
public:
    template <typename Record>
    std::vector<Record>& spare_list() {
        return std::get<std::vector<Record>>(lists_);
    }

private:
    std::tuple<std::vector<SessionMessage>, std::vector<Session>> lists_;
};

template <typename Source, typename Record>
std::optional<Error> read_record(Source& source, typename Source::Value& value, int depth, Record& out);

// Reads the array of records at `value` (nesting level `depth`), handing each record to
// keep(Record&) up to the first faulty one, whose fault it returns; the records after that are
// read through.
template <typename Record, typename Source, typename Keep>
std::optional<Error> read_records(Source& source, typename Source::Value& value, int depth, Keep&& keep) {
    std::optional<Error> fault;
    source.elements(value, depth, [&](typename Source::Value& element) {
        Record record;
        std::optional<Error> failed = read_record(source, element, depth + 1, record);
        if (fault) {
            return;
        }
        if (failed) {
            fault = std::move(failed);
            return;
        }
        keep(record);
    });
    return fault;
}

// Reads the array of records at `value` (nesting level `depth`) into `out` at its exact length,
// up to the first faulty record, whose fault it returns; the records after that are read through.
template <typename Record, typename Source>
std::optional<Error> read_record_list(Source& source, typename Source::Value& value, int depth,
                                      std::vector<Record>& out) {
    std::vector<Record>& read = source.template spare_list<Record>();
    read.clear();
    std::optional<Error> fault;
    source.elements(value, depth, [&](typename Source::Value& element) {
        if (fault) {
            Record through;
            read_record(source, element, depth + 1, through);
            return;
        }
        std::optional<Error> failed = read_record(source, element, depth + 1, read.emplace_back());
        if (failed) {
            fault = std::move(failed);
            read.pop_back();
        }
    });
    out.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    read.clear();
    return fault;
}

template <typename Source, typename Record, typename T>
void read_member(Source& source, typename Source::Value& item, int depth, const Member<Record, T>& member,
                 T& field, std::optional<Error>& fault) {
    const Type type = source.type(item);
    if ((member.rules & NullIsMissing) && type == Type::Null) {
        source.null(item);
        return;
    }
    // A value of another type is the member's fault, read through.
    const auto refuse = [&](Type wanted, Error (*fault_of)(const char*)) {
        if (type == wanted) {
            return false;
        }
        fault = fault_of(member.name.data());
        source.skip(item, depth);
        return true;
    };
    if constexpr (std::is_same_v<T, QString>) {
        if (!refuse(Type::Text, member_rules::not_text)) {
            field = source.text(item);
        }
    } else if constexpr (std::is_same_v<T, int>) {
        if (!refuse(Type::Number, member_rules::not_number)) {
            field = source.integer(item);
        }
    } else if constexpr (std::is_same_v<T, Json>) {
        if (member.kind == Kind::Value && type == Type::Null) {   // most analyses: no tree to build
            source.null(item);
            if (!field.is_null()) {
                field = nullptr;
            }
        } else if (member.kind != Kind::Mapping || !refuse(Type::Object, member_rules::not_mapping)) {
            field = source.tree(item, depth);
        }
    } else {
        using Element = typename element_of<T>::type;
        if (!refuse(Type::Array, member_rules::not_array)) {
            fault = read_record_list<Element>(source, item, depth, field);
        }
    }
}

// Reads the record at `value` (nesting level `depth`) into `out`; the fault when it breaks a
// member rule, after reading it to its end.
template <typename Source, typename Record>
std::optional<Error> read_record(Source& source, typename Source::Value& value, int depth, Record& out) {
    using Members = std::remove_cvref_t<decltype(Table<Record>::members)>;
    constexpr std::size_t count = std::tuple_size_v<Members>;
    static_assert(count <= 32, "one bit per member");
    if (source.type(value) != Type::Object) {
        source.skip(value, depth);
        return member_rules::not_object(Table<Record>::what);
    }
    // Made at the first fault: most records have none.
    std::unique_ptr<std::array<std::optional<Error>, count>> faults;
    std::array<std::size_t, count> first_at{};
    unsigned seen = 0;
    std::optional<Error> unknown;
    std::size_t unknown_at = 0;
    std::size_t position = 0;
    source.members(value, depth, [&](std::string_view key, typename Source::Value& item) {
        const std::size_t at = position++;
        bool known = false;
        for_each_member<Record>([&](std::size_t index, const auto& member) {
            if (known || key != member.name) {
                return;
            }
            known = true;
            auto& field = out.*member.field;
            const unsigned bit = 1u << index;
            if (seen & bit) {   // repeated: the last value counts, at the first one's place
                field = defaults<Record>().*member.field;
                if (faults) {
                    (*faults)[index].reset();
                }
            } else {
                seen |= bit;
                first_at[index] = at;
            }
            std::optional<Error> failed;
            read_member(source, item, depth + 1, member, field, failed);
            if (failed) {
                if (!faults) {
                    faults = std::make_unique<std::array<std::optional<Error>, count>>();
                }
                (*faults)[index] = std::move(failed);
            }
        });
        if (!known) {
            if (Table<Record>::unknown_is_error && !unknown) {
                unknown = member_rules::unknown_member(
                    Table<Record>::what, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
                unknown_at = at;
            }
            source.skip(item, depth + 1);
        }
    });
    std::optional<Error>* first = unknown ? &unknown : nullptr;
    std::size_t first_pos = unknown_at;
    for (std::size_t i = 0; faults && i < count; ++i) {
        if ((*faults)[i] && (first == nullptr || first_at[i] < first_pos)) {
            first = &(*faults)[i];
            first_pos = first_at[i];
        }
    }
    if (first != nullptr) {
        return std::move(*first);
    }
    std::optional<Error> missing;
    for_each_member<Record>([&](std::size_t index, const auto& member) {
        if (!missing && (member.rules & Required) && !(seen & (1u << index))) {
            missing = member_rules::missing_member(member.name.data());
        }
    });
    if (missing) {
        return missing;
    }
    Table<Record>::finish(out);
    return std::nullopt;
}

}  // namespace tessomir::schema
