#pragma once
// The engine log: three levels, written to the console (with level and colour) and to any
// number of extra sinks. Tests read exact lines through LogCapture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dh::engine {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level;
    std::string message;
};

class Log {
  public:
    using Sink = std::function<void(const LogRecord&)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Extra sinks are called under the log's lock, in the thread that logged.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();
};

const char* LogLevelName(LogLevel level);

// Collects every record logged while it lives. Thread-safe.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> Records() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view message) const;
    // Records whose message starts with the given prefix.
    size_t CountPrefix(LogLevel level, std::string_view prefix) const;
    void Clear();

  private:
    int sinkId_;
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

}  // namespace dh::engine
