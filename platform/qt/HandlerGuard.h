#pragma once
// An error that reaches an event handler ends that handler and is shown in the
// general error box: the message with a full stop appended.

#include <exception>
#include <utility>

#include <QString>

#include "Dialogs.h"

namespace velko {

template <typename Handler>
void GuardHandler(Dialogs& dialogs, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        dialogs.ShowError(QString::fromUtf8(error.what()) + QStringLiteral("."));
    }
}

}  // namespace velko
