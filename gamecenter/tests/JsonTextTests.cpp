// Members of JSON text masked for the log, whatever their type, the escapes of their name, or
// the state of the text around them.
#include <gtest/gtest.h>

#include "gamecenter/JsonText.h"

namespace dh {
namespace {

TEST(JsonText, MaskedWhateverTheValueTheNameOrTheText) {
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {R"({"ret":200,"session":"abc"})", R"({"ret":200,"session":"***"})"},
        {R"({"ret":200,"session":730045219})", R"({"ret":200,"session":"***"})"},
        {R"({"session" : -7.5e3 , "ret":200})", R"({"session" : "***" , "ret":200})"},
        {R"({"session":true,"a":null})", R"({"session":"***","a":null})"},
        {R"({"session":{"id":"x","n":[1,"}"]},"b":2})", R"({"session":"***","b":2})"},
        {R"({"session":["a","b"]})", R"({"session":"***"})"},
        {R"({"sess\u0069on":"abc"})", R"({"sess\u0069on":"***"})"},
        {R"({"\u0073ession":12})", R"({"\u0073ession":"***"})"},
        {R"({"data":{"session":"abc"},"list":[{"session":5}]})",
         R"({"data":{"session":"***"},"list":[{"session":"***"}]})"},
        // Texts that are no member of that name keep it.
        {R"({"name":"session","sessions":"x","note":"\"session\":1"})",
         R"({"name":"session","sessions":"x","note":"\"session\":1"})"},
        // Broken answers, masked as far as they read.
        {R"({"ret":200,"session":"abc)", R"({"ret":200,"session":"***")"},
        {R"({"ret":200,"session":730045219)", R"({"ret":200,"session":"***")"},
        {R"(<html>{"session":"abc",</html>)", R"(<html>{"session":"***",</html>)"},
        {R"({"session":)", R"({"session":)"},
        {R"({"sess\u00)", R"({"sess\u00)"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskJsonMember(c.text, "session"), c.masked) << c.text;
}

TEST(JsonText, AMembersTextIsTakenAsWritten) {
    EXPECT_EQ(JsonMemberText(R"({"sign":"s","entity": {"n":1.50,"t":"a\/b"} })", "entity"),
              R"({"n":1.50,"t":"a\/b"})");
    EXPECT_EQ(JsonMemberText(R"({"a":[1,{"entity":2}],"\u0065ntity":-0.0})", "entity"), "-0.0");
    EXPECT_EQ(JsonMemberText(R"({"entity":1,"entity":"last"})", "entity"),
              R"("last")");  // as a parser keeps it
    for (const char* text :
         {R"({"entity":1)", R"([{"entity":1}])", R"({"other":1})", R"({"entity":1} x)"})
        EXPECT_FALSE(JsonMemberText(text, "entity")) << text;
}

}  // namespace
}  // namespace dh
