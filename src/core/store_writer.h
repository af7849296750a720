#pragma once
// Pretty writer of the two store files straight from the records: the bytes of
// dump_pretty(to_dict …) without building the tree, into one reserved buffer.
#include "core/records.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace tessomir {

QByteArray write_client_profiles(const std::vector<std::shared_ptr<ClientProfile>>& profiles);
QByteArray write_sessions(const std::vector<std::shared_ptr<Session>>& sessions);

}  // namespace tessomir
