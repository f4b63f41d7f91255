/*
 * Keeps uploaded crash reports as one JSON file each in a folder and serves them back over HTTP.
 * Mount binds the routes to Accept, List and Fetch; Accept wraps a report with its id, application
 * id and arrival time, and the other two read those files again for each request. Nothing is
 * cached in memory, so the folder is the only state and a restarted server continues with what it
 * finds there. The mutex covers choosing an id, writing and reading, so a listing does not run
 * while a report is being stored.
 */
#include "devserver/crash/CrashReportStore.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "devserver/http/Router.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace fs = std::filesystem;
namespace {

using nlohmann::json;

// The result must fit in 31 characters plus the terminator, because strftime leaves the buffer
// unspecified when it does not. The longest format used here gives 20 characters, as in
// 2026-12-24T15:00:00Z.
std::string UtcNow(const char* format) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// Text that is not valid UTF-8 is written with replacement characters; the default handler of dump
// would throw instead.
void AnswerJson(Response& response, int status, const json& body) {
    response.status = status;
    response.SetContent(body.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json");
}

void Refuse(Response& response, int status, const std::string& error) {
    AnswerJson(response, status, {{"error", error}});
}

// Ids are file names the store made: letters, digits and "-" only, so never a path.
bool IsStoredId(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

// A missing file and a damaged one end alike: parse is told not to throw and returns a discarded
// value, which callers catch with is_object().
json ReadStored(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return json::parse(in, nullptr, false);
}

// The member's text; "" when it is missing or not a string (reports come from clients).
std::string Text(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// A listing entry: the stored facts and the report's own summary.
json Summary(const json& stored, uintmax_t size) {
    // A stored file without a report object is still listed, with empty texts for the report's
    // fields. The cause is copied as it came, whatever its type, so "cause": "segv" is listed as
    // that string.
    const auto report = stored.find("report");
    const json empty = json::object();
    const json& r = report != stored.end() && report->is_object() ? *report : empty;
    return {{"id", Text(stored, "id")},
            {"appId", Text(stored, "appId")},
            {"receivedAt", Text(stored, "receivedAt")},
            {"userId", Text(r, "userId")},
            {"time", Text(r, "time")},
            {"cause", r.contains("cause") ? r["cause"] : json::object()},
            {"size", size}};
}

}  // namespace

// A folder that cannot be created is only logged. The store still works as an object: uploads are
// then answered 500 and the listing is empty.
CrashReportStore::CrashReportStore(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        engine::Log::Error("CrashReportStore: cannot create " + folder_.string() + ": " +
                           ec.message());
}

// The exact path answers the listing, and what follows it arrives as subPath and is taken as a
// report id. The handlers hold a plain pointer to this store.
void CrashReportStore::Mount(Router& router, const std::string& path) {
    router.Post(
        path, [this](const Request& request, Response& response) { Accept(request, response); },
        kBodyLimit);
    router.Get(path, [this](const Request&, Response& response) { List(response); });
    router.GetUnder(path, [this](const Request& request, Response& response) {
        Fetch(request.subPath, response);
    });
}

void CrashReportStore::Accept(const Request& request, Response& response) {
    const auto appId = request.params.find("appId");
    if (appId == request.params.end() || appId->second.empty())
        return Refuse(response, 400, "appId missing");
    // Parsing happens before the lock is taken, so a large or malformed body does not hold up
    // other requests.
    json report = json::parse(request.body, nullptr, false);
    if (report.is_discarded() || !report.is_object())
        return Refuse(response, 400, "the report is not a JSON object");

    // The lock is held from NewId to the rename. Two uploads in the same second could otherwise
    // both find the same number free, and one would replace the other.
    std::lock_guard lock(mutex_);
    const std::string id = NewId();
    const json stored = {{"id", id},
                         {"appId", appId->second},
                         {"receivedAt", UtcNow("%Y-%m-%dT%H:%M:%SZ")},
                         {"report", std::move(report)}};
    const fs::path file = folder_ / (id + ".json");
    // The report is written under "<id>.json.part" and renamed once complete. The extension is
    // then ".part", which the listing skips, so a half-written report never appears as a stored
    // one.
    const fs::path part = fs::path(file).concat(".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << stored.dump(2, ' ', false, json::error_handler_t::replace);
        // Flushing here brings write errors such as a full disk to light before the rename. The
        // block closes the stream before the file gets its final name.
        if (!out.flush()) {
            engine::Log::Error("CrashReportStore: cannot write " + part.string());
            return Refuse(response, 500, "the report could not be stored");
        }
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) {
        engine::Log::Error("CrashReportStore: cannot store " + file.string() + ": " + ec.message());
        return Refuse(response, 500, "the report could not be stored");
    }
    engine::Log::Info("CrashReportStore: crash report " + id + " from " + appId->second +
                      " stored");
    AnswerJson(response, 201, {{"id", id}});
}

void CrashReportStore::List(Response& response) const {
    AnswerJson(response, 200, Summaries());
}

json CrashReportStore::Summaries() const {
    std::lock_guard lock(mutex_);
    std::vector<fs::path> files;
    // With the error code, a folder that cannot be opened yields an empty listing instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the ids start with the time
    json list = json::array();
    for (const fs::path& file : files) {
        const json stored = ReadStored(file);
        // Files that do not hold a JSON object are left out, so one damaged file does not spoil
        // the listing.
        if (stored.is_object()) list.push_back(Summary(stored, fs::file_size(file, ec)));
    }
    return list;
}

void CrashReportStore::Fetch(const std::string& id, Response& response) const {
    // The id is checked before it becomes part of a path: "../secret" fails on its dots and slash
    // and gets the same 404 as an unknown id.
    if (!IsStoredId(id)) return Refuse(response, 404, "no such report");
    std::lock_guard lock(mutex_);
    const json stored = ReadStored(folder_ / (id + ".json"));
    if (!stored.is_object()) return Refuse(response, 404, "no such report");
    AnswerJson(response, 200, stored);
}

// The number starts at 0001 for each second and rises until no such file exists, so a second
// report at 20261224T150000Z gets 20261224T150000Z-0002. The check looks at the folder, so ids
// from earlier runs are not reused either.
std::string CrashReportStore::NewId() const {
    const std::string time = UtcNow("%Y%m%dT%H%M%SZ");
    for (int n = 1;; ++n) {
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "%04d", n);  // ids sort in the order received
        std::string id = time + "-" + sequence;
        std::error_code ec;
        if (!fs::exists(folder_ / (id + ".json"), ec)) return id;
    }
}

std::string CrashUploadPath(std::string_view url) {
    const size_t scheme = url.find("://");
    const size_t start = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (start == std::string_view::npos) return "/crash/";
    std::string path(url.substr(start, url.find_first_of("?#", start) - start));
    if (!path.ends_with('/')) path += '/';
    return path;
}

}  // namespace dh::devserver
