#pragma once
// Stands for the writing half of the platform's JSONEncoder with its default settings: compact
// text (no white space), members in the order they are written, `"` and `\` escaped, the controls
// written \b \f \n \r \t and every other control below U+0020 as \u00xx in lower-case hex, every
// "/" written as "\/", everything outside ASCII written as UTF-8. It writes what it is told; it
// does not check that keys are unique or that objects are closed in order (an assertion does).
//
// A text that is not valid UTF-8 cannot be a platform text. With InvalidUtf8::fail the writer stops
// at it: nothing more is written and finish() gives the empty text. With InvalidUtf8::replace the
// bad bytes are written as U+FFFD, as the platform does when it makes a text from such bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class JsonWriter {
public:
    enum class InvalidUtf8 { fail, replace };

    explicit JsonWriter(InvalidUtf8 invalidUtf8 = InvalidUtf8::fail);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next member of the innermost object.
    void key(std::string_view name);

    void string(std::string_view text);
    void integer(std::int64_t value);
    void boolean(bool value);
    void null();

    // A member written only when the value is present.
    void optionalMember(std::string_view name, const std::optional<std::string>& text);
    void optionalMember(std::string_view name, const std::optional<std::int64_t>& value);

    bool failed() const { return failed_; }

    // The text written; the empty text when the writer failed.
    std::string finish() &&;

private:
    static constexpr int maxDepth = 64;

    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void quoted(std::string_view text);

    std::string out_;
    InvalidUtf8 invalidUtf8_;
    bool failed_ = false;
    bool afterKey_ = false;
    int depth_ = 0;
    std::uint64_t hasMembers_ = 0;  // bit d: the container at depth d has a member already
};

}  // namespace foundation
