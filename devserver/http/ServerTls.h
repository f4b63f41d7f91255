#pragma once
// The TLS side of the dev server: a server context from a PEM certificate chain and its PEM
// private key (TLS 1.2 at least), checked before the server starts.
#include <boost/asio/ssl/context.hpp>
#include <filesystem>
#include <memory>
#include <string>

namespace dh::devserver {

// Null with `error` (naming the file) when either file cannot be used or they do not match.
std::shared_ptr<boost::asio::ssl::context> MakeServerTls(const std::filesystem::path& certChain,
                                                         const std::filesystem::path& key,
                                                         std::string& error);

}  // namespace dh::devserver
