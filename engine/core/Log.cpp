#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <map>

namespace dh::engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    std::atomic<bool> console{true};
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may run at exit
    return *state;
}

const char* ColourOf(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "\033[0m";
        case LogLevel::Warning: return "\033[33m";
        case LogLevel::Error: return "\033[31m";
    }
    return "";
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.console.load(std::memory_order_relaxed)) {
        static const bool colour = isatty(fileno(stderr));
        if (colour) {
            std::fprintf(stderr, "%s[%s] %.*s\033[0m\n", ColourOf(level), LogLevelName(level),
                         static_cast<int>(message.size()), message.data());
        } else {
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level),
                         static_cast<int>(message.size()), message.data());
        }
    }
    if (s.sinks.empty()) return;
    LogRecord record{level, std::string(message)};
    for (auto& [id, sink] : s.sinks) sink(record);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }
bool Log::ConsoleEnabled() { return State().console; }

LogCapture::LogCapture()
    : sinkId_(Log::AddSink([this](const LogRecord& r) {
          std::lock_guard lock(mutex_);
          records_.push_back(r);
      })) {}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogRecord> LogCapture::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.level == level) out.push_back(r.message);
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : records_)
        if (r.level == level && r.message == message) return true;
    return false;
}

size_t LogCapture::CountPrefix(LogLevel level, std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& r : records_)
        if (r.level == level && std::string_view(r.message).starts_with(prefix)) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace dh::engine
