/*
 * Checks that Settings merges files over what is loaded, takes single overrides by dotted key, and
 * falls back in typed reads when a value is absent or of the wrong kind. The fixture's tests start
 * from an empty store and write their own files to a temporary folder. Loading and overriding
 * report failure by returning false and filling in the error text. The last test reads the shipped
 * values instead.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Settings.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

// Works on the process-wide settings and puts the shipped file back afterwards.
class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() { settings.Clear(); }
    ~SettingsTest() override {
        settings.Clear();
        std::string error;
        settings.LoadFile(Settings::DefaultFile(), error);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        auto path = folder.Path() / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed to LoadFile.
        std::ofstream(path) << text;
        return path;
    }

    Settings& settings = Settings::Instance();
    test::TempFolder folder;
};

TEST_F(SettingsTest, LoadFileMergesOverWhatIsLoaded) {
    std::string error;
    ASSERT_TRUE(settings.LoadFile(
        Write("a.json",
              R"({"url":"http://a/","profiles":{"P":{"id":"1","name":"x"}},"list":[1,2]})"),
        error));
    // Objects merge key by key, down to the nested P, which takes the new id 2 and keeps the name
    // x from the first file.
    ASSERT_TRUE(
        settings.LoadFile(Write("b.json", R"({"profiles":{"P":{"id":"2"}},"list":[3]})"), error));
    EXPECT_EQ(settings.GetString("url"), "http://a/");
    EXPECT_EQ(settings.GetString("profiles.P.id"), "2");
    EXPECT_EQ(settings.GetString("profiles.P.name"), "x");
    EXPECT_EQ(settings.Get("list"), nlohmann::json::array({3}));  // arrays are replaced
}

TEST_F(SettingsTest, BadFilesAreRefusedAndLeaveTheSettingsAlone) {
    settings.Set("kept", "yes");
    // The first text breaks off before its value; the second is valid JSON but has an array at the
    // top instead of an object.
    const std::pair<std::string, std::string> cases[] = {
        {"broken.json", "{\"a\": "},
        {"array.json", "[1, 2]"},
    };
    for (const auto& [name, text] : cases) {
        std::string error;
        const auto path = Write(name, text);
        EXPECT_FALSE(settings.LoadFile(path, error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(settings.LoadFile(folder.Path() / "missing.json", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(settings.GetString("kept"), "yes");
    // The key a from the broken file must not be left behind, so a refused load changes nothing.
    EXPECT_EQ(settings.Get("a"), nullptr);
}

TEST_F(SettingsTest, OverridesTakeJsonOrPlainTextOnDottedKeys) {
    std::string error;
    // A value that parses as JSON is stored with that type, so 8080 is a number and the quoted URL
    // loses its quotes. One that does not parse, such as plain text or a bare URL, is kept as a
    // string.
    for (const char* assignment :
         {"port=8080", "name=plain text", "flag=true", "url=http://127.0.0.1:9/",
          "profiles.Tovask.Url=\"http://t/\"", "names=[\"a\",\"b\"]"})
        EXPECT_TRUE(settings.ApplyOverride(assignment, error)) << assignment;
    EXPECT_EQ(settings.GetInt("port"), 8080);
    EXPECT_EQ(settings.GetString("name"), "plain text");
    EXPECT_TRUE(settings.GetBool("flag"));
    EXPECT_EQ(settings.GetString("url"), "http://127.0.0.1:9/");
    EXPECT_EQ(settings.GetString("profiles.Tovask.Url"), "http://t/");
    // An index that worked as a path would give b here.
    EXPECT_EQ(settings.GetString("names.1"), "");  // arrays are values, not paths
    EXPECT_EQ(settings.Get("names"), nlohmann::json::array({"a", "b"}));

    EXPECT_FALSE(settings.ApplyOverride("no equals sign", error));
    EXPECT_FALSE(settings.ApplyOverride("=value", error));
    EXPECT_EQ(error, "settings: expected key=value, got \"=value\"");
}

TEST_F(SettingsTest, TypedReadsFallBackOnAbsentOrMistypedValues) {
    settings.Set("text", "1");
    settings.Set("number", 7);
    settings.Set("huge", int64_t{1} << 40);
    EXPECT_EQ(settings.GetString("number", "fb"), "fb");
    EXPECT_EQ(settings.GetString("absent"), "");
    EXPECT_EQ(settings.GetInt("text", -1), -1);
    // 2^40 is beyond the range GetInt returns, so the fallback comes back rather than a truncated
    // number.
    EXPECT_EQ(settings.GetInt("huge", -1), -1);
    EXPECT_EQ(settings.GetInt("number"), 7);
    // number holds 7, not an object, so a path through it counts as absent instead of failing.
    EXPECT_TRUE(settings.GetBool("number.inner", true));
    EXPECT_FALSE(settings.Has("number.inner"));
    EXPECT_TRUE(settings.Get("absent").is_null());
}

TEST(SettingsFile, ShipsEveryDeploymentKeyWithUsableValues) {
    // This test does without the fixture, whose constructor would clear the very values to be
    // checked.
    Settings& s = Settings::Instance();
    EXPECT_TRUE(std::filesystem::exists(Settings::DefaultFile()));
    const std::string scriptKey = s.GetString("scriptKey");
    EXPECT_EQ(scriptKey.size(), 16u);
    for (char c : scriptKey) EXPECT_TRUE(c > ' ' && c < 0x7F);
    EXPECT_EQ(s.GetString("testKey"), scriptKey);
    // The three parts make 4 + 7 + 5 = 16 characters, the same length as scriptKey.
    EXPECT_EQ(s.GetString("releaseKeyPrefix").size(), 4u);
    EXPECT_EQ(s.GetString("releaseKeyStored").size(), 7u);
    EXPECT_EQ(s.GetString("releaseKeySuffix").size(), 5u);
    EXPECT_FALSE(s.GetString("crashReporterUrl").empty());
    EXPECT_FALSE(s.GetString("crashReporterAppId").empty());
    EXPECT_EQ(s.GetString("updateServerUrl").back(), '/');
    for (const char* profile : {"Pellin", "Tovask"}) {
        const std::string base = std::string("appProfiles.") + profile + ".";
        for (const char* field : {"appId", "WXAppID", "Url", "appName"})
            EXPECT_FALSE(s.GetString(base + field).empty()) << base + field;
        EXPECT_EQ(s.GetString(base + "Url").back(), '/');
    }
    ASSERT_TRUE(s.Get("seasonPassNames").is_array());
    EXPECT_EQ(s.Get("seasonPassNames").size(), 2u);
}

}  // namespace
}  // namespace dh
