/*
 * Reads and writes zip bundles in memory through libzip. Opening keeps the bytes inside the bundle
 * object, lets libzip parse them in place and builds an index from asset name to entry number;
 * lookups and reads go through that index. The writer works the other way: it collects entries in
 * a sorted map and turns them into archive bytes in one step. Much of the order here follows
 * libzip's ownership rules: a source belongs to the archive once opening or adding succeeds, and
 * to the caller when it fails.
 */
#include "engine/content/ContentBundle.h"

#include <zip.h>

namespace dh::engine {
namespace {

// 2020-01-01 00:00:00 UTC: every entry of a packed bundle carries this time.
constexpr time_t kFixedTime = 1577836800;

// Copies the message before zip_error_fini, which may free the text that zip_error_strerror
// returned. The error is finished afterwards, so call this once per error.
std::string ZipError(zip_error_t* e) {
    std::string text = zip_error_strerror(e);
    zip_error_fini(e);
    return text;
}

}  // namespace

// Runs before the members are destroyed, so bytes_ still exists while libzip lets go of it.
// archive_ is null when Open gave up early.
ContentBundle::~ContentBundle() {
    if (archive_) zip_discard(static_cast<zip_t*>(archive_));
}

std::unique_ptr<ContentBundle> ContentBundle::Open(std::string name, std::string bytes,
                                                   std::string& error) {
    if (bytes.empty()) {
        error = name + ": empty bundle";
        return nullptr;
    }
    std::unique_ptr<ContentBundle> bundle(new ContentBundle());
    // The bytes move into their final place before libzip gets a pointer to them. The 0 passed to
    // zip_source_buffer_create leaves ownership with bytes_, which must stay unchanged while the
    // archive is open.
    bundle->name_ = std::move(name);
    bundle->bytes_ = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source =
        zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &ze);
    if (!source) {
        error = bundle->name_ + ": " + ZipError(&ze);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!archive) {
        zip_source_free(source);
        error = bundle->name_ + ": not a readable bundle (" + ZipError(&ze) + ")";
        return nullptr;
    }
    zip_error_fini(&ze);
    bundle->archive_ = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!entry) continue;
        std::string entryName = entry;
        if (entryName.empty() || entryName.back() == '/') continue;  // folders
        // emplace keeps the first entry number for a repeated name, so assetNames_ has no
        // duplicates and stays in archive order.
        if (bundle->index_.emplace(entryName, i).second) bundle->assetNames_.push_back(entryName);
    }
    return bundle;
}

bool ContentBundle::Contains(std::string_view assetName) const {
    return index_.find(assetName) != index_.end();
}

std::optional<std::string> ContentBundle::Read(std::string_view assetName,
                                               std::string& error) const {
    auto it = index_.find(assetName);
    if (it == index_.end()) {
        error = name_ + ": no asset \"" + std::string(assetName) + "\"";
        return std::nullopt;
    }
    auto* archive = static_cast<zip_t*>(archive_);
    zip_stat_t st;
    // The announced size is checked before it is used for an allocation. The limit is inclusive:
    // 512 << 20 is 536870912 bytes, and an entry of exactly that size is still read.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(it->second), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxAssetSize) {
        error = name_ + ": asset \"" + it->first + "\" is unreadable or too large";
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(it->second), 0);
    if (!file) {
        error = name_ + ": cannot open asset \"" + it->first + "\": " + zip_strerror(archive);
        return std::nullopt;
    }
    std::string out(static_cast<size_t>(st.size), '\0');
    zip_int64_t n = zip_fread(file, out.data(), out.size());
    // Reading one byte more tells a short entry (or one longer than announced) from a good one.
    char extra;
    zip_int64_t more = n >= 0 ? zip_fread(file, &extra, 1) : -1;
    zip_fclose(file);
    // For an announced size of 10, a good entry gives n = 10 and more = 0. One holding 7 bytes
    // fails on n, and one holding 12 fails on more = 1.
    if (n != static_cast<zip_int64_t>(out.size()) || more != 0) {
        error = name_ + ": asset \"" + it->first + "\" is corrupt";
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> ContentBundleWriter::Finish(std::string& error) const {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!target) {
        error = ZipError(&ze);
        return std::nullopt;
    }
    // The extra reference keeps the target buffer alive after zip_close drops the archive's own
    // reference; the result is read from it below.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &ze);
    if (!archive) {
        zip_source_free(target);
        error = ZipError(&ze);
        return std::nullopt;
    }
    zip_error_fini(&ze);
    for (const auto& [name, bytes] : entries_) {
        // The data is not copied: libzip reads it during zip_close, so entries_ must stay
        // untouched until then.
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data) zip_source_free(data);
            error = std::string("cannot add ") + name + ": " + zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(target);
            return std::nullopt;
        }
        auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, i, kFixedTime, 0);
        // The upper 16 bits hold the Unix mode: 0100644 is a regular file with permissions
        // rw-r--r--.
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    // Compression and writing happen here. A failed close leaves the archive open, hence the
    // discard.
    if (zip_close(archive) != 0) {
        error = std::string("cannot write bundle: ") + zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }
    std::string out;
    zip_stat_t st;
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        out.resize(static_cast<size_t>(st.size));
        zip_int64_t n = zip_source_read(target, out.data(), out.size());
        zip_source_close(target);
        // An empty string stands for failure from here on, whether stat, open or the read went
        // wrong.
        if (n != static_cast<zip_int64_t>(out.size())) out.clear();
    }
    zip_source_free(target);
    if (out.empty()) error = "cannot read the written bundle";
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace dh::engine
