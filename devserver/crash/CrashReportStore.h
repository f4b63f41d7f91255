#pragma once
// The dev server's crash-report endpoint: clients POST a report (a JSON object, at most
// kBodyLimit bytes) to "<path>?appId=<application id>"; it is kept as one file in the folder
// and answered 201 {"id":…}. GET "<path>" lists the stored reports (JSON array, oldest first:
// id, appId, receivedAt and the report's userId, time and cause); GET "<path><id>" answers one
// stored report ({"id","appId","receivedAt","report"}).
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dh::devserver {

class Router;
struct Request;
struct Response;

class CrashReportStore {
  public:
    static constexpr size_t kBodyLimit = 1024 * 1024;

    // Stores into `folder` (created when missing; reports already there are listed).
    explicit CrashReportStore(std::filesystem::path folder);
    CrashReportStore(const CrashReportStore&) = delete;
    CrashReportStore& operator=(const CrashReportStore&) = delete;

    // Adds the routes under `path` ("/crash/"). Mount before any prefix route that covers the
    // path (a static folder on "/"): the first matching route answers. The store must outlive
    // the server.
    void Mount(Router& router, const std::string& path);
    const std::filesystem::path& Folder() const { return folder_; }
    // The stored reports as GET "<path>" lists them.
    nlohmann::json Summaries() const;

  private:
    void Accept(const Request& request, Response& response);
    void List(Response& response) const;
    void Fetch(const std::string& id, Response& response) const;
    // A new file name "<UTC time>-<nnnn>" not taken yet (under the lock).
    std::string NewId() const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
};

// The path of the crash reporter's upload URL ("http://host:8080/crash/?x=1" → "/crash/"),
// ending in "/"; "/crash/" when the URL has no path.
std::string CrashUploadPath(std::string_view url);

}  // namespace dh::devserver
