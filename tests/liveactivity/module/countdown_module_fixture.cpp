/*
 * Helpers behind the countdown module fixture: jsString quotes a text as a JavaScript string
 * literal, and startedId starts an activity through the script, then pulls the new id from the
 * logged answer line.
 */
#include "tests/liveactivity/module/countdown_module_fixture.hpp"

#include <regex>

namespace tarn::testing {

std::string jsString(const std::string& text) {
    std::string out = "\"";
    // Bytes are read as unsigned so that UTF-8 bytes of 0x80 and above are copied as they are
    // instead of counting as below 0x20.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string CountdownModuleTest::startedId(const std::string& document) {
    const std::string line = answer("M.startActivity(" + jsString(document) + ")");
    std::smatch match;
    // The line holds JSON.stringify of the resolved string, so its inner quotes appear escaped.
    // The id must be upper-case hex digits and dashes, and statusCode must be 200 with no other
    // member.
    static const std::regex idPattern(R"re(^resolved "\{\\"id\\":\\"([0-9A-F-]+)\\",\\"statusCode\\":200\}"$)re");
    if (!std::regex_match(line, match, idPattern)) {
        ADD_FAILURE() << "start did not succeed: " << line;
        return "";
    }
    return match[1];
}

}  // namespace tarn::testing
