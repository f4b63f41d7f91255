/*
 * Builds the text sent ahead of a body. The response's own headers are copied, the ones the server
 * adds are appended, and the whole list is sorted by name before it is written out, which leaves
 * the response itself unchanged.
 */
#include "devserver/http/ResponseHead.h"

#include <algorithm>
#include <boost/beast/http/status.hpp>
#include <utility>
#include <vector>

namespace dh::devserver {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NameBefore(const std::pair<std::string, std::string>& a,
                const std::pair<std::string, std::string>& b) {
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(),
                                        b.first.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

}  // namespace

const char* ReasonPhrase(int status) {
    // Codes that do not have three digits never reach the enum cast.
    if (status < 100 || status > 999) return "Unknown";
    const auto reason =
        boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
    // The phrases are string literals in Beast, so the pointer is terminated and stays valid after
    // the return.
    return reason == "<unknown-status>" ? "Unknown" : reason.data();
}

std::string ResponseHead(const Response& response, ConnectionHeader connection) {
    std::vector<std::pair<std::string, std::string>> headers = response.headers;
    headers.emplace_back("Content-Length", std::to_string(response.ContentLength()));
    if (!response.contentType.empty()) headers.emplace_back("Content-Type", response.contentType);
    if (connection == ConnectionHeader::Close) headers.emplace_back("Connection", "close");
    if (connection == ConnectionHeader::KeepAlive) headers.emplace_back("Connection", "keep-alive");
    // The sort is stable: headers of the same name, such as two Set-Cookie lines, keep the order
    // in which they were added.
    std::stable_sort(headers.begin(), headers.end(), NameBefore);
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       ReasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

}  // namespace dh::devserver
