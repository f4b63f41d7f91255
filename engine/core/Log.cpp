/*
 * Passes each message to the console, if enabled, and then to the registered sinks, all under one
 * process-wide mutex. Adding and removing sinks takes the same mutex, so a sink is not running
 * once RemoveSink has returned from another thread. The mutex is not recursive: a sink must not
 * log, add or remove sinks itself. LogCapture is such a sink, copying records into a vector under
 * its own mutex.
 */
#include "engine/core/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <map>

namespace dh::engine {
namespace {

// The console: stderr, the level in colour when stderr is a terminal. Not registered with
// spdlog's registry, so nothing tears it down before the last log line at exit.
std::shared_ptr<spdlog::logger> MakeConsole() {
    // The single-threaded sink has no lock of its own; it relies on Write holding the log's mutex.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    auto logger = std::make_shared<spdlog::logger>("deckhand", std::move(sink));
    logger->set_pattern("%^[%l]%$ %v");
    logger->set_level(spdlog::level::info);
    return logger;
}

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    // Atomic so that it can be switched and read without taking the mutex.
    std::atomic<bool> console{true};
    std::shared_ptr<spdlog::logger> consoleLogger = MakeConsole();
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may run at exit
    return *state;
}

spdlog::level::level_enum SpdlogLevel(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.console.load(std::memory_order_relaxed)) {
        // This overload takes plain text, so braces in a message are not read as format fields,
        // and the explicit length means no terminating null is needed.
        s.consoleLogger->log(SpdlogLevel(level),
                             spdlog::string_view_t(message.data(), message.size()));
    }
    if (s.sinks.empty()) return;
    LogRecord record{level, std::string(message)};
    // The map is ordered by id, so sinks run in the order they were added.
    for (auto& [id, sink] : s.sinks) sink(record);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids are not reused after a removal, so a stale one does not hit a newer sink.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}
bool Log::ConsoleEnabled() {
    return State().console;
}

LogCapture::LogCapture()
    : sinkId_(Log::AddSink([this](const LogRecord& r) {
          std::lock_guard lock(mutex_);
          records_.push_back(r);
      })) {}

LogCapture::~LogCapture() {
    // Done before the members are destroyed: RemoveSink waits for a Write in progress, so the
    // lambda cannot touch a dead capture.
    Log::RemoveSink(sinkId_);
}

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
    // The sink stays registered, so later messages are still collected.
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace dh::engine
