#include "platform/Process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <atomic>
#include <string_view>

namespace libraxis::platform {
namespace {

std::atomic<ProcessLauncher*> overrideLauncher{nullptr};

QStringList toQStringList(const std::vector<std::string>& words)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(words.size()));
    for (const std::string& word : words)
        list << QString::fromStdString(word);
    return list;
}

void prepare(QProcess& process, const ProcessRequest& request)
{
    process.setProgram(QString::fromStdString(request.program));
    process.setArguments(toQStringList(request.arguments));
    if (!request.workingDirectory.empty())
        process.setWorkingDirectory(QString::fromStdString(request.workingDirectory));
    if (!request.environment.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : request.environment)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(environment);
    }
}

} // namespace

std::int64_t SystemProcessLauncher::startDetached(const ProcessRequest& request)
{
    QProcess process;
    prepare(process, request);
    qint64 pid = -1;
    return process.startDetached(&pid) ? pid : -1;
}

int SystemProcessLauncher::run(const ProcessRequest& request)
{
    QProcess process;
    prepare(process, request);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

ProcessLauncher& processLauncher()
{
    static SystemProcessLauncher systemLauncher;
    ProcessLauncher* launcher = overrideLauncher.load();
    return launcher ? *launcher : systemLauncher;
}

void setProcessLauncher(ProcessLauncher* launcher)
{
    overrideLauncher.store(launcher);
}

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < commandLine.size()
                       && std::string_view("\"`$\\").find(commandLine[i + 1]) != std::string_view::npos) {
                word += commandLine[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace libraxis::platform
