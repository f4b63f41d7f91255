/*
 * Walks a folder tree and reports as JSON the version manifests and catalogs in it, and whether
 * the bundles on disk still agree with their catalogs. DescribeServedContent collects and sorts
 * the files, then hands each catalog to DescribeCatalog, which has DescribeBundle hash the file
 * beside it for each bundle entry. A missing or malformed file turns into an empty string, a null
 * or a skipped entry, so one bad file does not hide the others. Nothing is cached: each call reads
 * and hashes the bundles again.
 */
#include "devserver/admin/ServedContent.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

namespace dh::devserver {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

json ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // With exceptions off, a missing or malformed file gives a discarded value whose is_object()
    // is false; callers test that before they look up members.
    return json::parse(in, nullptr, false);
}

std::string ReadWord(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string word;
    in >> word;
    return word;
}

// The fallback covers both an absent key and a value that does not convert, such as a string where
// a number is wanted.
template <typename T>
T Member(const json& object, const char* key, T fallback) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    try {
        return found->get<T>();
    } catch (const json::exception&) {
        return fallback;
    }
}

// Lower-case hex SHA-256 of a file's bytes; nullopt when it cannot be read.
std::optional<std::string> FileSha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    std::vector<char> chunk(64 * 1024);
    // The last read fails for want of a full chunk yet still delivers bytes, so gcount() decides:
    // a 100,000-byte file is hashed as 65,536 and then 34,464 bytes.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        EVP_DigestUpdate(context, chunk.data(), static_cast<size_t>(in.gcount()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    // A read error also ends the loop; the test of bad() keeps the digest of a partly read file
    // from being returned.
    return in.bad() ? std::nullopt : std::optional<std::string>(hex);
}

json DescribeBundle(const json& bundle, const fs::path& folder) {
    const std::string name = Member<std::string>(bundle, "name", "");
    json out = {{"name", name},
                {"size", Member<uint64_t>(bundle, "size", 0)},
                {"sha256", Member<std::string>(bundle, "sha256", "")}};
    // Bundle names come from the catalog: only a plain file name is looked up beside it.
    const fs::path file = folder / name;
    std::error_code ec;
    // For "sub/a.bundle" filename() is "a.bundle", which differs from the name, so it is not
    // looked up; ".." is its own filename and needs its own test.
    const bool plain = !name.empty() && fs::path(name).filename() == name && name != ".." &&
                       fs::is_regular_file(file, ec);
    const auto digest = plain ? FileSha256(file) : std::nullopt;
    out["servedSize"] = plain ? json(fs::file_size(file, ec)) : json(nullptr);
    out["servedSha256"] = digest ? json(*digest) : json(nullptr);
    // The digests are compared as text, so the catalog has to give lower-case hex.
    out["matches"] = digest && *digest == out["sha256"] && out["servedSize"] == out["size"];
    return out;
}

json DescribeCatalog(const fs::path& file, const fs::path& root) {
    const json catalog = ReadJson(file);
    fs::path hash = file, sig = file;
    hash.replace_extension(".hash");
    sig.replace_extension(".sig");
    std::error_code ec;
    json bundles = json::array();
    if (catalog.is_object() && catalog.contains("bundles") && catalog["bundles"].is_array())
        for (const json& bundle : catalog["bundles"])
            if (bundle.is_object()) bundles.push_back(DescribeBundle(bundle, file.parent_path()));
    return {{"path", fs::relative(file, root, ec).generic_string()},
            {"catalogId", catalog.is_object() ? Member<std::string>(catalog, "catalogId", "") : ""},
            {"hash", ReadWord(hash)},
            {"signed", fs::exists(sig, ec)},
            {"bundles", std::move(bundles)}};
}

}  // namespace

json DescribeServedContent(const fs::path& root) {
    json versions = json::array(), catalogs = json::array();
    std::error_code ec;
    std::vector<fs::path> files;
    // The error_code forms do not throw: with a missing root the loop never starts and both lists
    // stay empty.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path());
    // Directory iteration has no fixed order; sorting keeps the report the same from call to call.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (file.filename() == "VersionInfo.json") {
            const json manifest = ReadJson(file);
            if (!manifest.is_object()) continue;
            versions.push_back(
                {{"path", fs::relative(file, root, ec).generic_string()},
                 {"version", Member<std::string>(manifest, "version", "")},
                 {"luaBundleName", Member<std::string>(manifest, "luaBundleName", "")}});
        } else if (file.filename().string().starts_with("catalog")) {
            catalogs.push_back(DescribeCatalog(file, root));
        }
    }
    return {{"versions", std::move(versions)}, {"catalogs", std::move(catalogs)}};
}

}  // namespace dh::devserver
