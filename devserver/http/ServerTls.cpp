/*
 * Builds the TLS server context from the certificate and key files. Each step that fails returns
 * null with a message naming the file, so a caller gets either a complete context or a reason.
 */
#include "devserver/http/ServerTls.h"

#include <openssl/ssl.h>

namespace dh::devserver {
namespace ssl = boost::asio::ssl;

std::shared_ptr<ssl::context> MakeServerTls(const std::filesystem::path& certChain,
                                            const std::filesystem::path& key, std::string& error) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    boost::system::error_code ec;
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    context->set_options(ssl::context::default_workarounds | ssl::context::single_dh_use, ec);
    // The file must begin with the server's own certificate, followed by its intermediates.
    if (context->use_certificate_chain_file(certChain.string(), ec)) {
        error = "cannot use the certificate " + certChain.string() + ": " + ec.message();
        return nullptr;
    }
    if (context->use_private_key_file(key.string(), ssl::context::pem, ec)) {
        error = "cannot use the private key " + key.string() + ": " + ec.message();
        return nullptr;
    }
    // Confirms that the loaded pair belongs together while the error can still name both files.
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        error = "the private key " + key.string() + " does not belong to the certificate " +
                certChain.string();
        return nullptr;
    }
    return context;
}

}  // namespace dh::devserver
