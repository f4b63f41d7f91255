#pragma once
// Builds log lines from several pieces in one shared buffer and writes them to the engine log.
//
// Piece counts follow the classic overload set: no piece gives "", one piece is returned as is,
// two to four pieces are concatenated (each followed by a line break when appendLine is true),
// five or more pieces (or an explicit list) are each followed by a space (and a line break after
// the space when appendLine is true).
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/TextOf.h"
#include "engine/core/Log.h"

namespace dh {

class LogUtility {
  public:
    template <class... A>
    static void Log(const A&... args) {
        engine::Log::Info(BuildString(args...));
    }
    template <class... A>
    static void LogWarning(const A&... args) {
        engine::Log::Warning(BuildString(args...));
    }
    template <class... A>
    static void LogError(const A&... args) {
        engine::Log::Error(BuildString(args...));
    }

    // Composite formatting: "{0}", "{1}", … replaced by the arguments' text; "{{" and "}}" are
    // literal braces.
    template <class... A>
    static void LogFormat(std::string_view str, const A&... args) {
        engine::Log::Info(Format(str, args...));
    }
    template <class... A>
    static void LogWarningFormat(std::string_view str, const A&... args) {
        engine::Log::Warning(Format(str, args...));
    }
    template <class... A>
    static void LogErrorFormat(std::string_view str, const A&... args) {
        engine::Log::Error(Format(str, args...));
    }

    // The list forms: every piece followed by a space (and a line break when appendLine).
    static std::string BuildString(std::initializer_list<std::string_view> args) {
        return BuildList(false, std::span(args.begin(), args.size()));
    }
    static std::string BuildString(bool appendLine, std::initializer_list<std::string_view> args) {
        return BuildList(appendLine, std::span(args.begin(), args.size()));
    }
    // The array form: pieces with no separator, each followed by a line break when appendLine.
    static std::string BuildString(std::span<const std::string> args, bool appendLine);

    template <class... A>
    static std::string BuildString(const A&... args) {
        if constexpr (sizeof...(A) > 0) {
            if constexpr (std::is_same_v<std::decay_t<First<A...>>, bool>)
                return BuildWithFlag(args...);
            else
                return BuildPieces(false, args...);
        } else {
            return {};
        }
    }

    template <class... A>
    static std::string Format(std::string_view str, const A&... args) {
        std::vector<std::string> texts{TextOf(args)...};
        return FormatTexts(str, texts);
    }

  private:
    template <class H, class...>
    struct FirstOf {
        using type = H;
    };
    template <class... A>
    using First = typename FirstOf<A...>::type;

    template <class... A>
    static std::string BuildWithFlag(bool appendLine, const A&... rest) {
        return BuildPieces(appendLine, rest...);
    }

    template <class... A>
    static std::string BuildPieces(bool appendLine, const A&... args) {
        constexpr size_t n = sizeof...(A);
        if constexpr (n == 0) {
            return {};
        } else if constexpr (n == 1) {
            std::string s = TextOf(args...);
            if (appendLine) s += "\n";
            return s;
        } else {
            Locked builder;
            std::string& b = builder.text;
            const char* after = n <= 4 ? (appendLine ? "\n" : "") : (appendLine ? " \n" : " ");
            ((AppendTextOf(b, args), b += after), ...);
            return b;
        }
    }

    static std::string BuildList(bool appendLine, std::span<const std::string_view> args);
    static std::string FormatTexts(std::string_view str, const std::vector<std::string>& texts);

    // The shared builder, locked and cleared for one call.
    struct Locked {
        Locked();
        ~Locked();
        std::string& text;
    };
};

}  // namespace dh
