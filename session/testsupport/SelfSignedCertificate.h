#pragma once
// A self-signed certificate for 127.0.0.1 (subject alternative name IP:127.0.0.1) and its
// key, made by the openssl tool into a folder: the CA a TLS test trusts and the pair its
// server presents.
#include <filesystem>

namespace dh::test {

struct SelfSignedCertificate {
    std::filesystem::path cert, key;

    // False when openssl could not make them.
    bool Make(const std::filesystem::path& folder);
};

}  // namespace dh::test
