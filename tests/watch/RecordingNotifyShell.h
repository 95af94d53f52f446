#pragma once
// A notification shell that records every request as "add 1 7 tip", "modify ...",
// "balloon 1 title|text" or "delete 1", and can refuse adds and modifications.

#include <string>

#include <QStringList>

#include "NotifyShell.h"

namespace velko {

class RecordingNotifyShell final : public NotifyShell {
public:
    bool Add(const NotifyIconData& data) override {
        Record("add", data);
        if (refuse) return false;
        window = data.Window;
        return true;
    }
    bool Modify(const NotifyIconData& data) override {
        if (data.Flags == NIF_INFO) {
            calls << QStringLiteral("balloon %1 %2|%3")
                         .arg(data.ID)
                         .arg(QString::fromStdString(data.InfoTitle),
                              QString::fromStdString(data.Info));
        } else {
            Record("modify", data);
        }
        return !refuse;
    }
    bool Delete(const NotifyIconData& data) override {
        calls << QStringLiteral("delete %1").arg(data.ID);
        return true;
    }

    QStringList calls;
    bool refuse = false;
    TNotifyWindow* window = nullptr;  // the receiver named by the last accepted add
    QIcon lastIcon;

private:
    void Record(const char* request, const NotifyIconData& data) {
        calls << QStringLiteral("%1 %2 %3 %4")
                     .arg(QLatin1String(request))
                     .arg(data.ID)
                     .arg(data.Flags)
                     .arg(QString::fromStdString(data.Tip));
        lastIcon = data.Icon;
    }
};

}  // namespace velko
