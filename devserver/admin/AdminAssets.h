#pragma once
// The admin page's files, built into the server so that it needs no data folder: the page,
// its style and its script (no inline script: the page's policy allows its own files only).
namespace dh::devserver::AdminAssets {

extern const char* const kPage;
extern const char* const kStyle;
extern const char* const kScript;

}  // namespace dh::devserver::AdminAssets
