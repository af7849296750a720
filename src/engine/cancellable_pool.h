// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's jobs on the worker pool, each inside a CancelScope of one shared token: at the
// engine's end every job still waiting on the network or in a retry pause stops at once, so
// closing the window never waits for a request.
#include "engine/scheduler.h"
#include "services/cancel_token.h"

#include <memory>

namespace tessomir {

class CancellablePool final : public WorkerPool {
public:
    explicit CancellablePool(WorkerPool& inner) : inner_(inner), token_(std::make_shared<CancelToken>()) {}
    void submit(std::function<void()> job) override;
    // Cancels every job submitted so far or later.
    void cancel_all() { token_->cancel(); }
    std::shared_ptr<const CancelToken> token() const { return token_; }

private:
    WorkerPool& inner_;
    std::shared_ptr<CancelToken> token_;
};

}  // namespace tessomir
