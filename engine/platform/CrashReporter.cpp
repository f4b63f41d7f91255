/*
 * Turns a fatal signal or an uncaught exception into a JSON report on disk and uploads the stored
 * reports when asked. Install() puts the handlers in place and fixes the folder, without which no
 * report is written. The setters render their data to text in advance, because a signal handler
 * must not allocate; the handler claims the report, adds cause, log and back-trace to that text
 * and renames the finished file into place. UploadPendingReports() reads the folder, posts each
 * report and deletes it after success. Globals hold what the handlers share, so one reporter is
 * active at a time.
 */
#include "engine/platform/CrashReporter.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Device.h"

namespace dh::engine {
namespace fs = std::filesystem;
namespace {

struct FatalSignal {
    int number;
    const char* name;
};
// The position in this table is also the index into g_previousActions, so Install() and
// Uninstall() have to walk both in the same order.
constexpr FatalSignal kFatalSignals[] = {{SIGSEGV, "SIGSEGV"},
                                         {SIGABRT, "SIGABRT"},
                                         {SIGBUS, "SIGBUS"},
                                         {SIGFPE, "SIGFPE"},
                                         {SIGILL, "SIGILL"}};
constexpr size_t kSignalCount = std::size(kFatalSignals);
// Deeper stacks are cut off here. The frame array lies on the handler's own stack.
constexpr int kMaxFrames = 64;
// Serves as both the requested pipe size and the size of g_symbols, so what the pipe was asked to
// hold fits into the buffer.
constexpr size_t kSymbolBytes = 256 * 1024;
// Has to hold the handler's local buffers as well, among them two for paths of about 4 KiB each
// and one of 2 KiB for encoded text.
constexpr size_t kAltStackBytes = 64 * 1024;

// What the handlers use; set up before they are installed, so they only read it.
std::atomic<CrashReporter*> g_active{nullptr};
std::atomic<bool> g_reporting{false};  // the first fatal error writes; later ones only die
std::atomic<pid_t> g_writer{0};        // the thread writing the report
std::atomic<bool> g_written{false};

// Claims the report for this thread. A fatal error of another thread while the report is being
// written waits (up to two seconds) for it to be complete, so that its own default action does
// not end the process with half a report; one of the writer itself dies at once.
bool ClaimReport() {
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    // exchange() returns the old value, so of several threads arriving together exactly one sees
    // false and becomes the writer.
    if (!g_reporting.exchange(true)) {
        g_writer = self;
        return true;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    // 200 pauses of 10 ms make the two seconds. When the writer itself fails again, its own id
    // ends the loop before the first pause.
    for (int i = 0; i < 200 && g_writer.load() != self && !g_written.load(); ++i)
        nanosleep(&pause, nullptr);
    return false;
}
struct sigaction g_previousActions[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
stack_t g_previousAltStack{};
alignas(16) char g_altStack[kAltStackBytes];
// Static because 256 KiB would not fit on the 64 KiB alternate stack, and the heap may be unusable
// after a crash.
char g_symbols[kSymbolBytes];  // the back-trace's symbol lines, read back from a pipe

// Text built in a fixed buffer without allocating; what does not fit is dropped.
class FixedText {
  public:
    // The buffer belongs to the caller and must outlive this object. The capacity has to be at
    // least 1, for the closing zero.
    FixedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
        buffer_[0] = '\0';
    }
    FixedText& Add(std::string_view text) {
        // One byte is kept for the closing zero: with a capacity of 8 and 5 bytes used, at most 2
        // more are taken. length_ therefore stays below capacity_ and the subtraction cannot wrap.
        const size_t n = std::min(text.size(), capacity_ - 1 - length_);
        std::memcpy(buffer_ + length_, text.data(), n);
        length_ += n;
        buffer_[length_] = '\0';
        return *this;
    }
    // Decimal, left-padded with zeros to `width` digits.
    FixedText& Number(uint64_t value, int width = 1) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n < width) digits[n++] = '0';
        char ordered[24];
        for (int i = 0; i < n; ++i) ordered[i] = digits[n - 1 - i];
        return Add(std::string_view(ordered, static_cast<size_t>(n)));
    }
    // Fills the buffer from its end, so nothing needs reversing: 31 gives "0x1f" and 0 gives
    // "0x0". The array fits the prefix and two digits for each byte.
    FixedText& Hex(uintptr_t value) {
        static const char kHex[] = "0123456789abcdef";
        char digits[2 + 2 * sizeof value];
        size_t n = sizeof digits;
        do {
            digits[--n] = kHex[value & 0xF];
            value >>= 4;
        } while (value != 0);
        digits[--n] = 'x';
        digits[--n] = '0';
        return Add(std::string_view(digits + n, sizeof digits - n));
    }
    std::string_view View() const { return std::string_view(buffer_, length_); }
    const char* CString() const { return buffer_; }

  private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

// write(2) until everything is out or the file refuses.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Encodes into a buffer on the stack, whose size is passed as the limit, so one long line needs no
// heap memory.
void WriteJsonString(int fd, std::string_view text) {
    char encoded[2048];
    WriteAll(fd, std::string_view(encoded, EncodeJsonString(text, encoded, sizeof encoded)));
}

struct UtcTime {
    uint64_t year, month, day, hour, minute, second;
};

// Unix seconds → UTC calendar time, by arithmetic alone (gmtime_r may lock).
UtcTime ToUtc(uint64_t unixSeconds) {
    const uint64_t days = unixSeconds / 86400, rest = unixSeconds % 86400;
    const uint64_t z = days + 719468, era = z / 146097, dayOfEra = z - era * 146097;
    const uint64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const uint64_t mp = (5 * dayOfYear + 2) / 153;
    const uint64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February. These belong to the
    // next calendar year, hence the 1 added below.
    const uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    const uint64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, rest / 3600, rest % 3600 / 60, rest % 60};
}

uint64_t UnixNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A clock set before 1970 gives 0, so the cast cannot turn a negative time into a huge one.
    return now.tv_sec > 0 ? static_cast<uint64_t>(now.tv_sec) : 0;
}

// The symbol lines of the current back-trace, one per frame, in g_symbols; empty when no pipe
// could be made (then the caller writes bare addresses). The pipe's write end does not block:
// lines that do not fit are lost rather than hanging the handler.
std::string_view SymbolLines(void* const* frames, int count) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    // The kernel may refuse this size; the pipe then keeps its old one and fewer lines fit.
    fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kSymbolBytes));
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    // Unlike backtrace_symbols, this variant writes straight to the descriptor and does not call
    // malloc.
    backtrace_symbols_fd(frames, count, ends[1]);
    // Must come before the reading: while a write end is open, read() on the emptied pipe would
    // wait instead of reporting the end.
    close(ends[1]);
    size_t length = 0;
    while (length < kSymbolBytes) {
        const ssize_t n = read(ends[0], g_symbols + length, kSymbolBytes - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += static_cast<size_t>(n);
    }
    close(ends[0]);
    return std::string_view(g_symbols, length);
}

void WriteBacktrace(int fd) {
    void* frames[kMaxFrames];
    // The trace starts in this function, so the reporter's own frames come before those of the
    // crash.
    const int count = backtrace(frames, kMaxFrames);
    std::string_view lines = SymbolLines(frames, count);
    bool first = true;
    const auto entry = [&](std::string_view line) {
        WriteAll(fd, first ? "\n" : ",\n");
        first = false;
        WriteJsonString(fd, line);
    };
    if (lines.empty()) {
        for (int i = 0; i < count; ++i) {
            char buffer[32];
            entry(FixedText(buffer, sizeof buffer)
                      .Hex(reinterpret_cast<uintptr_t>(frames[i]))
                      .View());
        }
        return;
    }
    while (!lines.empty()) {
        // A last line without a line break is taken whole: substr stops at the end of the text,
        // and the rest is then removed.
        const size_t end = lines.find('\n');
        entry(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
}

// The demangled name comes from malloc, hence free as its deleter. A name that cannot be demangled
// is returned as it was. This allocates, so it serves the terminate handler and the upload but not
// the signal handler.
std::string Demangled(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// The "cause" of an uncaught exception (or of a terminate without one).
std::string TerminateCause() {
    nlohmann::json cause = {{"kind", "terminate"}};
    if (std::exception_ptr current = std::current_exception()) {
        cause["kind"] = "exception";
        try {
            // Throwing it again is how the handler gets at the exception object. Catching by
            // reference keeps the dynamic type, so typeid names the derived class.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            cause["type"] = Demangled(typeid(e).name());
            cause["what"] = e.what();
        } catch (...) {
            cause["type"] = "unknown";
        }
    }
    // what() may hold bytes that are not valid UTF-8. They are replaced, because dump() would
    // otherwise throw inside the terminate handler.
    return cause.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string PercentEncoded(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned because isalnum must not get a negative value and the shift below needs 0
    // to 255. A space becomes %20.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string WithAppId(const std::string& url, const std::string& appId) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") +
           "appId=" + PercentEncoded(appId);
}

// The report as uploaded: the file's JSON with its back-trace demangled; null when the file
// is no report.
std::optional<std::string> UploadBody(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // With exceptions turned off, unreadable or broken input gives a discarded value, which is not
    // an object and so ends in nullopt below.
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (!report.is_object() || !report.contains("format") ||
        report["format"] != CrashReporter::kReportFormat)
        return std::nullopt;
    if (report.contains("backtrace") && report["backtrace"].is_array())
        for (auto& frame : report["backtrace"])
            if (frame.is_string()) frame = CrashReporter::DemangleFrame(frame.get<std::string>());
    return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "<time>-<pid>[-n].json" → (time, n, name): the order in which a run wrote its reports.
std::tuple<std::string, unsigned long, std::string> WrittenOrder(const fs::path& report) {
    const std::string stem = report.stem().string();
    const size_t pid = stem.find('-');
    const size_t sequence = pid == std::string::npos ? pid : stem.find('-', pid + 1);
    const unsigned long n =
        sequence == std::string::npos ? 0 : std::strtoul(stem.c_str() + sequence + 1, nullptr, 10);
    return {stem.substr(0, pid), n, stem};
}

void SetAside(const fs::path& file) {
    std::error_code ec;
    // The new extension is ".damaged", so PendingReports() no longer finds the file and it is not
    // tried at each start.
    fs::rename(file, fs::path(file).concat(".damaged"), ec);
    Log::Warning("CrashReporter: " + file.filename().string() +
                 " is not a crash report; moved aside");
}

}  // namespace

CrashReporter& CrashReporter::Instance() {
    return Services::Current().Get<CrashReporter>();
}

CrashReporter::CrashReporter() : logLines_(std::make_unique<CrashReporterLogRing>()) {
    // The sink holds a plain pointer to the ring, which stays valid because the destructor removes
    // the sink before the ring is freed.
    logSink_ = Log::AddSink(
        [ring = logLines_.get()](const LogRecord& r) { ring->Push(r.level, r.message); });
    // Gives heads_ its first text, so a report written before any setter call still has its
    // fields.
    RenderHead();
}

CrashReporter::~CrashReporter() {
    // The handlers go first, so that none can reach this object while it is being taken apart.
    Uninstall();
    Log::RemoveSink(logSink_);
}

// Like the other setters, it renders the head again at once, since a handler cannot build the JSON
// itself.
void CrashReporter::SetUploadUrl(std::string url) {
    uploadUrl_ = std::move(url);
    RenderHead();
}

void CrashReporter::SetAppId(std::string appId) {
    appId_ = std::move(appId);
    RenderHead();
}

void CrashReporter::SetSceneData(std::string key, std::string value) {
    sceneData_[std::move(key)] = std::move(value);
    RenderHead();
}

void CrashReporter::SetUserId(std::string userId) {
    userId_ = std::move(userId);
    RenderHead();
}

void CrashReporter::RenderHead() {
    const nlohmann::json head = {{"format", kReportFormat},
                                 {"appId", appId_},
                                 {"uploadUrl", uploadUrl_},
                                 {"userId", userId_},
                                 {"sceneData", sceneData_}};
    const std::string text = head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // head_ is 0 or 1 and names the text in use. The other one is filled and then published by the
    // store, so a crash in the middle of an update still finds the previous text complete.
    const int spare = 1 - head_.load();
    heads_[spare] = text.substr(1, text.size() - 2);  // the fields without the braces
    head_.store(spare);
}

fs::path CrashReporter::ReportFolder() const {
    // Before Install() the folder is worked out from the data path, so reports can be listed and
    // uploaded without the handlers.
    return folder_.empty() ? fs::path(Device::PersistentDataPath()) / kFolderName
                           : fs::path(folder_);
}

bool CrashReporter::IsInstalled() const {
    return g_active.load() == this;
}

// The folder comes first: if it cannot be made, `error` is set and neither folder_ nor the
// handlers change. An existing folder is not an error.
bool CrashReporter::Install(std::string& error) {
    const fs::path folder = fs::path(Device::PersistentDataPath()) / kFolderName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "CrashReporter: cannot create the report folder " + folder.string() + ": " +
                ec.message();
        return false;
    }
    folder_ = folder.string();
    void* warmUp[1];
    backtrace(warmUp, 1);  // loads the unwinder now: the first call may allocate
    // This reporter has taken over even if another was active. The handlers look up g_active when
    // they run, and saving the previous actions again would record our own as the ones to restore.
    if (g_active.exchange(this) != nullptr) return true;  // the handlers are in place already
    g_reporting = false;
    g_written = false;
    stack_t altStack{};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    sigaltstack(&altStack, &g_previousAltStack);  // a stack overflow still gets its report
    struct sigaction action {};
    action.sa_handler = &CrashReporter::OnFatalSignal;
    // SA_ONSTACK runs the handler on the alternate stack. SA_RESETHAND lets the raise() at its end
    // kill the process instead of calling the handler again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    // With an empty mask a different fatal signal during the writing is handled rather than held
    // back; it finds the report claimed and ends the process.
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i].number, &action, &g_previousActions[i]);
    g_previousTerminate = std::set_terminate(&CrashReporter::OnTerminate);
    return true;
}

void CrashReporter::Uninstall() {
    CrashReporter* self = this;
    // Acts only for the active reporter, so a second call or one that was replaced changes
    // nothing. The exchange overwrites its first argument on failure, hence the local copy of
    // `this`.
    if (!g_active.compare_exchange_strong(self, nullptr)) return;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i].number, &g_previousActions[i], nullptr);
    std::set_terminate(g_previousTerminate);
    sigaltstack(&g_previousAltStack, nullptr);
}

void CrashReporter::OnFatalSignal(int signal) {
    CrashReporter* reporter = g_active.load();
    if (reporter && ClaimReport()) {
        const char* name = "?";
        for (const FatalSignal& s : kFatalSignals)
            if (s.number == signal) name = s.name;
        char buffer[128];
        // Built by hand in a stack buffer, for instance
        // {"kind":"signal","signal":"SIGSEGV","number":11}, because a JSON library would allocate.
        FixedText cause(buffer, sizeof buffer);
        cause.Add("{\"kind\":\"signal\",\"signal\":\"")
            .Add(name)
            .Add("\",\"number\":")
            .Number(static_cast<uint64_t>(signal))
            .Add("}");
        char path[4096];
        reporter->WriteReportFile(cause.View(), path, sizeof path);
        // Ends the wait of other threads in ClaimReport(). Set even when the writing failed, as
        // there is nothing more to wait for.
        g_written = true;
    }
    // SA_RESETHAND put the default action back: the signal, pending until this handler
    // returns, then ends the process as a crash.
    raise(signal);
}

void CrashReporter::OnTerminate() {
    CrashReporter* reporter = g_active.load();
    if (reporter && ClaimReport()) {
        // This is not a signal handler, so strings and the JSON library may be used here.
        const std::string cause = TerminateCause();
        char path[4096];
        reporter->WriteReportFile(cause, path, sizeof path);
        g_written = true;
    }
    std::abort();  // the abort handler sees the report written and only re-raises
}

// Writes a report on request, without claiming it, so a later crash can still write its own.
// `causeJson` goes into the file unchanged and has to be a complete JSON value. An empty path
// means failure.
fs::path CrashReporter::WriteReport(std::string_view causeJson) {
    char path[4096];
    if (!WriteReportFile(causeJson, path, sizeof path)) return {};
    return fs::path(path);
}

bool CrashReporter::WriteReportFile(std::string_view causeJson, char* path, size_t capacity) const {
    if (folder_.empty()) return false;
    const uint64_t now = UnixNow();
    const UtcTime t = ToUtc(now);
    // "<folder>/20261224T153000Z-<pid>[-n].json", the first name not taken.
    FixedText name(path, capacity);
    // Several reports can fall into the same second of one process; the first has no suffix, the
    // next ones get -1, -2 and so on.
    for (uint64_t n = 0; n < 100; ++n) {
        name = FixedText(path, capacity);
        name.Add(folder_).Add("/").Number(t.year, 4).Number(t.month, 2).Number(t.day, 2).Add("T");
        name.Number(t.hour, 2)
            .Number(t.minute, 2)
            .Number(t.second, 2)
            .Add("Z-")
            .Number(static_cast<uint64_t>(getpid()));
        if (n > 0) name.Add("-").Number(n);
        name.Add(".json");
        if (access(path, F_OK) != 0) break;
    }
    // 64 bytes more than the path buffers of the callers, which leaves room for the suffix.
    // PendingReports() skips such files because their extension is not ".json".
    char partBuffer[4160];
    FixedText part(partBuffer, sizeof partBuffer);
    part.Add(name.View()).Add(".part");  // renamed into place once complete
    const int fd = open(part.CString(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;

    char timeBuffer[32];
    FixedText time(timeBuffer, sizeof timeBuffer);
    time.Number(t.year, 4).Add("-").Number(t.month, 2).Add("-").Number(t.day, 2).Add("T");
    time.Number(t.hour, 2).Add(":").Number(t.minute, 2).Add(":").Number(t.second, 2).Add("Z");
    char factsBuffer[128];
    FixedText facts(factsBuffer, sizeof factsBuffer);
    // Begins with a comma because it follows the head, which was stored without its braces; the
    // opening brace is written separately.
    facts.Add(",\"pid\":")
        .Number(static_cast<uint64_t>(getpid()))
        .Add(",\"time\":\"")
        .Add(time.View())
        .Add("\"");

    WriteAll(fd, "{");
    WriteAll(fd, heads_[head_.load()]);
    WriteAll(fd, facts.View());
    WriteAll(fd, ",\n\"cause\":");
    WriteAll(fd, causeJson);
    WriteBody(fd);
    // Brings the content to disk before the rename, so that the final name does not appear for a
    // file whose data could still be lost.
    fsync(fd);
    close(fd);
    return rename(part.CString(), path) == 0;
}

// Continues the object begun by the caller: it starts with a comma and writes the closing brace.
void CrashReporter::WriteBody(int fd) const {
    WriteAll(fd, ",\n\"log\":[");
    const size_t lines = logLines_->Size();
    for (size_t i = 0; i < lines; ++i) {
        WriteAll(fd, i == 0 ? "\n" : ",\n");
        // The ring holds the lines already encoded, so they are copied as they are, without
        // quoting.
        WriteAll(fd, logLines_->Encoded(i));
    }
    WriteAll(fd, "],\n\"backtrace\":[");
    WriteBacktrace(fd);
    WriteAll(fd, "]}\n");
}

std::vector<fs::path> CrashReporter::PendingReports() const {
    std::vector<fs::path> reports;
    std::error_code ec;
    // A missing folder sets `ec` and gives an empty range, so the result is an empty list and not
    // an exception.
    for (const auto& entry : fs::directory_iterator(ReportFolder(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            reports.push_back(entry.path());
    std::sort(reports.begin(), reports.end(), [](const fs::path& a, const fs::path& b) {
        return WrittenOrder(a) < WrittenOrder(b);
    });
    return reports;
}

// The returned operation finishes when each report has been dealt with, whether uploaded, set
// aside or failed. With no reports or no URL it is finished on return.
AsyncOperationPtr CrashReporter::UploadPendingReports() {
    auto done = std::make_shared<ManualOperation>();
    const std::vector<fs::path> reports = PendingReports();
    if (reports.empty()) {
        done->Finish();
        return done;
    }
    if (uploadUrl_.empty()) {
        Log::Warning("CrashReporter: no upload URL; " + std::to_string(reports.size()) +
                     " crash report(s) kept for the next start");
        done->Finish();
        return done;
    }
    // Set to the full number before the loop, since a request may complete inside Send(). Counting
    // up on the way could finish the operation after the first of three. It is shared because the
    // callbacks outlive this function.
    auto remaining = std::make_shared<size_t>(reports.size());
    const auto finishOne = [done, remaining] {
        if (--*remaining == 0) done->Finish();
    };
    for (const fs::path& file : reports) {
        std::optional<std::string> body = UploadBody(file);
        if (!body) {
            SetAside(file);
            finishOne();
            continue;
        }
        auto request =
            HttpRequest::Post(WithAppId(uploadUrl_, appId_), std::move(*body), "application/json");
        request->SetTimeout(30);
        // `file` is copied, as the list is gone when the answer comes, and `this` is not captured,
        // so the callback does not depend on the reporter.
        request->OnCompleted([file, finishOne](AsyncOperation& operation) {
            const auto& answer = static_cast<const HttpRequest&>(operation);
            if (answer.Result() == HttpResult::Success) {
                std::error_code ec;
                // Deleted only after success, so a failed upload can be repeated from the same
                // file.
                fs::remove(file, ec);
                Log::Info("CrashReporter: crash report " + file.filename().string() + " uploaded");
            } else {
                Log::Warning("CrashReporter: upload of crash report " + file.filename().string() +
                             " failed (" + answer.Error() + "); kept for the next start");
            }
            finishOne();
        });
        request->Send();
    }
    return done;
}

// Expects lines such as "game(_Z3foov+0x1f) [0x4011]" and replaces the part between the
// parenthesis and the "+", giving "game(foo()+0x1f) [0x4011]". A line of another shape is returned
// unchanged.
std::string CrashReporter::DemangleFrame(std::string_view line) {
    const size_t open = line.find('(');
    if (open == std::string_view::npos) return std::string(line);
    const size_t end = line.find_first_of("+)", open + 1);
    if (end == std::string_view::npos) return std::string(line);
    const std::string symbol(line.substr(open + 1, end - open - 1));
    // The demangler also accepts bare type codes, so a plain C function called "i" would turn into
    // "int" without this check. It also covers an empty symbol, as in "(+0x12)".
    if (!symbol.starts_with("_Z")) return std::string(line);
    return std::string(line.substr(0, open + 1)) + Demangled(symbol.c_str()) +
           std::string(line.substr(end));
}

}  // namespace dh::engine
