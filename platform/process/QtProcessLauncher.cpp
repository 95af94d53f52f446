#include "QtProcessLauncher.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace velko {
namespace {

QString FromBytes(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

QStringList ToArguments(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list << FromBytes(argument);
    return list;
}

}  // namespace

bool QtProcessLauncher::Start(const std::string& program,
                              const std::vector<std::string>& arguments) {
    // Detached: the child is handed to the system, which reaps it.
    return QProcess::startDetached(FromBytes(program), ToArguments(arguments));
}

bool QtProcessLauncher::StartAndWait(const std::string& program,
                                     const std::vector<std::string>& arguments) {
    QProcess process;
    process.setProgram(FromBytes(program));
    process.setArguments(ToArguments(arguments));
    // Captured output that nobody reads would block the child once the pipe is full.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1)) return false;

    // Not QEventLoop::exec: once the program is asked to quit, exec returns at
    // once and the wait would spin. A quit so takes effect after the child ends.
    QEventLoop loop;
    while (process.state() != QProcess::NotRunning) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace velko
