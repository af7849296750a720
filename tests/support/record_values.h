// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records a store's list shares, copied out, so two readings can be compared by value.
#include <memory>
#include <vector>

namespace tessomir::test {

template <typename Record>
std::vector<Record> values_of(const std::vector<std::shared_ptr<Record>>& list) {
    std::vector<Record> out;
    for (const auto& r : list) {
        out.push_back(*r);
    }
    return out;
}

}  // namespace tessomir::test
