#pragma once
// The crash reporter: keeps its settings (upload endpoint, application id), scene data
// (key → value), a user id and the last log lines, and once installed writes a report into the
// persistent data folder ("crash-reports/<time>-<pid>.json") when the process dies of a fatal
// signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) or an uncaught exception. The process then
// dies of the signal as it would have without the reporter. At the next start the pending
// reports are uploaded to the endpoint and removed once the server accepted them.
//
//   auto& reporter = CrashReporter::Instance();
//   reporter.SetUploadUrl(url);
//   reporter.SetAppId(appId);
//   reporter.SetSceneData("RevisionHash", revision);
//   if (!reporter.Install(error)) Log::Warning(error);
//   reporter.UploadPendingReports();
//
// A report is one JSON object: "format" (kReportFormat), "appId", "uploadUrl", "userId",
// "sceneData" (object), "pid", "time" (UTC, yyyy-MM-ddTHH:mm:ssZ), "cause" ({"kind":"signal",
// "signal":"SIGSEGV","number":11}, {"kind":"exception","type":…,"what":…} or
// {"kind":"terminate"}), "log" (the last lines, oldest first, "[level] message") and
// "backtrace" (one symbol line per frame, innermost first).
//
// The handlers allocate nothing: everything but the crash's own facts is rendered beforehand
// (the head at each change, the log lines as they are logged) and written with write(2).
// One reporter of the process is installed at a time, the last one Install() was called on.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/platform/CrashReporterLogRing.h"

namespace dh::engine {

class CrashReporter {
  public:
    static constexpr const char* kReportFormat = "deckhand-crash-report/1";
    static constexpr const char* kFolderName = "crash-reports";

    // The current engine's reporter.
    static CrashReporter& Instance();
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    void SetUploadUrl(std::string url);
    void SetAppId(std::string appId);
    // Adds or replaces one entry.
    void SetSceneData(std::string key, std::string value);
    void SetUserId(std::string userId);
    const std::string& UploadUrl() const { return uploadUrl_; }
    const std::string& AppId() const { return appId_; }
    const std::map<std::string, std::string>& SceneData() const { return sceneData_; }
    const std::string& UserId() const { return userId_; }
    const CrashReporterLogRing& LogLines() const { return *logLines_; }

    // Makes this the process's reporter: creates the report folder and installs the signal
    // and terminate handlers. False with `error` set when the folder cannot be created.
    bool Install(std::string& error);
    // Gives the handlers back (also done when the reporter dies).
    void Uninstall();
    bool IsInstalled() const;
    // "<persistent data folder>/crash-reports" (fixed at Install).
    std::filesystem::path ReportFolder() const;

    // Writes a report now, the way the handlers do; `causeJson` is the text of the "cause"
    // object. The report's path, empty when it could not be written. Not for signal handlers.
    std::filesystem::path WriteReport(std::string_view causeJson);

    // Reports of earlier runs waiting in the report folder, oldest first.
    std::vector<std::filesystem::path> PendingReports() const;
    // Posts every pending report (JSON, its back-trace demangled) to the upload URL with
    // "appId=<application id>" added to the query, and removes each one the server accepted;
    // a report that fails stays for the next start. The operation completes when every
    // upload has finished.
    AsyncOperationPtr UploadPendingReports();

    // A back-trace line with its C++ symbol demangled: "prog(_ZN2dh1fEv+0x1) [0x2]" →
    // "prog(dh::f()+0x1) [0x2]"; other lines unchanged.
    static std::string DemangleFrame(std::string_view line);

  private:
    friend class Services;
    CrashReporter();

    void RenderHead();
    // The signal-safe writer behind WriteReport and the handlers: the report's final path is
    // put into `path` (a buffer of `capacity` bytes). False when nothing could be written.
    bool WriteReportFile(std::string_view causeJson, char* path, size_t capacity) const;
    // The log lines and the back-trace, closing the report.
    void WriteBody(int fd) const;
    static void OnFatalSignal(int signal);
    [[noreturn]] static void OnTerminate();

    std::string uploadUrl_;
    std::string appId_;
    std::map<std::string, std::string> sceneData_;
    std::string userId_;
    std::unique_ptr<CrashReporterLogRing> logLines_;
    int logSink_ = 0;

    // The pre-rendered head (the members above as JSON fields, without braces). Two buffers:
    // a change renders into the one the handlers do not read, then switches.
    std::string heads_[2];
    std::atomic<int> head_{0};
    std::string folder_;  // the report folder, fixed at Install
};

}  // namespace dh::engine
