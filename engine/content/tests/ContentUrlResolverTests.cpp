/*
 * Checks how a bundle URL is built: placeholders are filled in first, then the override changes
 * the result, while an unknown placeholder or an unclosed brace stays as written.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentUrlResolver.h"

using namespace dh::engine;

namespace {

TEST(ContentUrlResolverTest, OverrideSeesTheUrlWithItsPlaceholdersResolved) {
    ContentUrlResolver urls;
    urls.SetPlaceholder("Cdn", [] { return std::string("http://cdn/"); });
    std::string seen;
    urls.SetOverride([&](ContentRequest& r) {
        seen = r.url;
        r.url += "?v=1";
    });
    EXPECT_EQ(urls.RequestUrl("{Cdn}a.bundle"), "http://cdn/a.bundle?v=1");
    EXPECT_EQ(seen, "http://cdn/a.bundle");
    EXPECT_EQ(urls.ResolvePlaceholders("{Cdn}{Other}/{"), "http://cdn/{Other}/{");
}

}  // namespace
