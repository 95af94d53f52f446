#pragma once

namespace velko {

// Long work lets pending window messages be handled at fixed points, so that
// timers tick and the abort button works.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    virtual void ProcessPendingMessages() = 0;
};

}  // namespace velko
