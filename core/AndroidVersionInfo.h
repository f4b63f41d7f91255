#pragma once
// Build stamps written by the build: the source revision (9 hex digits) and the local build time
// (yyyy-MM-ddTHH:mm:ss). Only reported to the crash reporter.
namespace dh {

struct AndroidVersionInfo {
    static const char* const RevisionHash;
    static const char* const BuildTime;
};

}  // namespace dh
