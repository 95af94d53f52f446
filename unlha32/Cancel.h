#pragma once
// A stop asked for from outside the command (UnlhaSetCancel), by the thread
// that waits for it: the command running now, and every later one until the
// stop is lifted, ends at its next entry or within the file it reads, and
// commits nothing.

namespace unlha {

void SetCancel(bool cancel);
// Throws the command's failure UNLHA_ERROR_CANCELLED when a stop was asked for.
void ThrowIfCancelled();
bool CancelRequested();

}  // namespace unlha
