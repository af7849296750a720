// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cancellable_pool.h"

namespace tessomir {

void CancellablePool::submit(std::function<void()> job) {
    std::shared_ptr<const CancelToken> token = token_;
    inner_.submit([token = std::move(token), job = std::move(job)] {
        if (token->cancelled()) return;   // submitted, or reached, after the end
        CancelScope scope(token);
        job();
    });
}

}  // namespace tessomir
