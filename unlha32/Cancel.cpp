/*
 * One process-wide atomic flag, set or cleared by SetCancel, is read by both checks and stays set
 * until cleared.
 */
#include "Cancel.h"

#include <atomic>

#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

std::atomic<bool> cancelled = false;

}  // namespace

void SetCancel(bool cancel) {
    cancelled = cancel;
}

bool CancelRequested() {
    return cancelled;
}

void ThrowIfCancelled() {
    if (cancelled) throw UnlhaError(UNLHA_ERROR_CANCELLED, "", "cancelled");
}

}  // namespace unlha
