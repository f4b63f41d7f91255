#include "session/testsupport/SelfSignedCertificate.h"

#include <cstdlib>
#include <string>

namespace dh::test {

bool SelfSignedCertificate::Make(const std::filesystem::path& folder) {
    cert = folder / "cert.pem";
    key = folder / "key.pem";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace dh::test
