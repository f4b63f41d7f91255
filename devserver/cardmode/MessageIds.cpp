/*
 * Parses a two-column text table into a pair of maps, one from name to id and one from id to name,
 * and answers lookups from them. Load reads the whole file and hands the text to Parse, then puts
 * the file name before any error that comes back. Parse fills both maps row by row and finally
 * checks the result against the built-in list of required names. Lookups on a table that was never
 * filled just report absence.
 */
#include "devserver/cardmode/MessageIds.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace dh::devserver {
namespace {

// Every message the server reads or writes.
constexpr const char* kSpoken[] = {
    "common.ping",
    "common.pong",
    "quorvo.req_login",
    "quorvo.rsp_login",
    "quorvo.req_disconnect",
    "quorvo.rsp_disconnect",
    "quorvo.rsp_user_data",
    "quorvo.syncSpaceActions",
    "quorvo.passTownInfos",
    "quorvo.ranktypeinfo",
    "quorvo.req_startgame",
    "quorvo.rsp_startgame",
    "quorvo.ntf_dealpokers",
    "quorvo.req_playerdealpokers",
    "quorvo.rsp_playerdealpokers",
    "quorvo.req_playerabandonpokers",
    "quorvo.rsp_playerabandonpokers",
    "quorvo.ntf_quorvoresult",
    "quorvo.req_withdrawalcash",
    "quorvo.rsp_withdrawalcash",
    "quorvo.qvTownLevelInfo",
};

// For an all-blank text the first erase removes everything; the second then starts at npos + 1,
// which wraps to 0, and has nothing left to remove.
std::string Trim(std::string text) {
    const char* space = " \t\r";
    text.erase(0, text.find_first_not_of(space));
    text.erase(text.find_last_not_of(space) + 1);
    return text;
}

}  // namespace

bool MessageIds::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the message ids " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!Parse(text.str(), error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

bool MessageIds::Parse(const std::string& text, std::string& error) {
    ids_.clear();
    names_.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = Trim(line);
        // The header is recognised on the first line only; blank lines are skipped but still
        // counted, so error messages match the file's own numbering.
        if (line.empty() || (number == 1 && line.rfind("id,", 0) == 0)) continue;
        const size_t comma = line.find(',');
        const std::string idText = Trim(line.substr(0, comma));
        const std::string name = comma == std::string::npos ? "" : Trim(line.substr(comma + 1));
        unsigned id = 0;
        const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // from_chars stops at the first non-digit, so the end check is what refuses "12x". Zero is
        // refused because Id returns it for an unknown name, and the upper limit keeps the casts
        // to uint16_t below lossless.
        if (ec != std::errc() || end != idText.data() + idText.size() || id == 0 || id > 0xFFFF ||
            name.empty()) {
            error = "line " + std::to_string(number) + ": expected \"id,message\"";
            return false;
        }
        // Checking both directions keeps the two maps exact inverses of each other.
        if (names_.count(static_cast<uint16_t>(id)) || ids_.count(name)) {
            error = "line " + std::to_string(number) + ": " + idText + " or " + name + " repeats";
            return false;
        }
        ids_[name] = static_cast<uint16_t>(id);
        names_[static_cast<uint16_t>(id)] = name;
    }
    for (const char* message : kSpoken) {
        if (!ids_.count(message)) {
            error = std::string("no id for ") + message;
            return false;
        }
    }
    return true;
}

uint16_t MessageIds::Id(const std::string& message) const {
    const auto found = ids_.find(message);
    return found == ids_.end() ? 0 : found->second;
}

std::string MessageIds::Name(uint16_t id) const {
    const auto found = names_.find(id);
    return found == names_.end() ? "" : found->second;
}

}  // namespace dh::devserver
