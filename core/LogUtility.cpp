/*
 * Joins text pieces into one string and fills numbered placeholders in a format string. The
 * joining functions borrow one process-wide string through a Locked object, which holds the mutex
 * until the result has been copied out. FormatTexts builds in a string of its own and takes no
 * lock.
 */
#include "core/LogUtility.h"

namespace dh {
namespace {

struct SharedBuilder {
    std::mutex mutex;
    std::string text;
    SharedBuilder() { text.reserve(4096); }
};

SharedBuilder& Shared() {
    static SharedBuilder builder;
    return builder;
}

}  // namespace

// Only the reference is bound before the lock; the string itself is touched after it. The mutex is
// not recursive, so a thread holding one Locked must not create another.
LogUtility::Locked::Locked() : text(Shared().text) {
    Shared().mutex.lock();
    text.clear();
}

LogUtility::Locked::~Locked() {
    Shared().mutex.unlock();
}

std::string LogUtility::BuildList(bool appendLine, std::span<const std::string_view> args) {
    Locked builder;
    for (std::string_view a : args) {
        builder.text += a;
        builder.text += appendLine ? " \n" : " ";
    }
    return builder.text;
}

std::string LogUtility::BuildString(std::span<const std::string> args, bool appendLine) {
    Locked builder;
    for (const std::string& a : args) {
        builder.text += a;
        if (appendLine) builder.text += "\n";
    }
    return builder.text;
}

std::string LogUtility::FormatTexts(std::string_view str, const std::vector<std::string>& texts) {
    std::string out;
    out.reserve(str.size() + 16);
    for (size_t i = 0; i < str.size(); ++i) {
        char c = str[i];
        if (c == '{' && i + 1 < str.size() && str[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < str.size() && str[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            size_t close = str.find('}', i);
            std::string_view inner = close == std::string_view::npos
                                         ? std::string_view{}
                                         : str.substr(i + 1, close - i - 1);
            size_t index = 0;
            size_t digits = 0;
            while (digits < inner.size() && inner[digits] >= '0' && inner[digits] <= '9')
                index = index * 10 + (inner[digits++] - '0');
            // With two texts, "{1}" gives the second, while "{2}" and "{x}" stay as written.
            if (digits == 0 || index >= texts.size()) {
                out += c;  // not a placeholder we can fill: keep it literally
                continue;
            }
            out += texts[index];
            // Jumps to the closing brace, dropping whatever follows the digits: "{0:x}" gives just
            // texts[0].
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace dh
