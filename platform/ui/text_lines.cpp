#include "platform/ui/text_lines.hpp"

#include <string>
#include <string_view>

namespace ui::detail {
namespace {

// A mandatory line break that starts at `i`: its length in bytes (0: none there), and whether pango
// also ends a paragraph with it (line feed, carriage return, both, paragraph separator) or only the
// line (vertical tab, form feed, next line, line separator).
struct LineBreak {
    std::size_t length = 0;
    bool endsParagraph = false;
};

LineBreak lineBreakAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    switch (byte(0)) {
        case '\n':
            return {1, true};
        case '\r':
            return {byte(1) == '\n' ? 2u : 1u, true};
        case '\v':
        case '\f':
            return {1, false};
        case 0xC2:
            return byte(1) == 0x85 ? LineBreak{2, false} : LineBreak{};
        case 0xE2:
            if (byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) {
                return {3, byte(2) == 0xA9};
            }
            return {};
        default:
            return {};
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<TextArgument> cutAtLastLine(const std::vector<TextArgument>& runs, std::size_t lastLineStart) {
    std::string joined;
    std::vector<std::size_t> runEnds;
    for (const auto& run : runs) {
        joined += run.text;
        runEnds.push_back(joined.size());
    }
    std::vector<TextArgument> cut;
    for (const auto& run : runs) {
        cut.push_back(TextArgument{std::string{}, run.foregroundColor});
    }
    if (cut.empty()) {
        cut.push_back(TextArgument{});
    }
    // Each byte goes to the run it came from; a break that spans two runs goes to the first.
    std::size_t run = 0;
    const auto emit = [&](std::size_t at, std::string_view bytes) {
        while (run + 1 < runEnds.size() && at >= runEnds[run]) {
            ++run;
        }
        cut[run].text += bytes;
    };
    std::size_t at = 0;
    for (; at < joined.size() && at < lastLineStart;) {
        const LineBreak lineBreak = lineBreakAt(joined, at);
        if (lineBreak.endsParagraph) {
            emit(at, "\u2028");
            at += lineBreak.length;
        } else {
            emit(at, std::string_view(joined).substr(at, 1));
            ++at;
        }
    }
    std::size_t end = at;
    while (end < joined.size() && lineBreakAt(joined, end).length == 0) {
        ++end;
    }
    while (end > at && isBlank(joined[end - 1])) {
        --end;
    }
    for (; at < end; ++at) {
        emit(at, std::string_view(joined).substr(at, 1));
    }
    // The ellipsis takes the colour of the text it follows.
    emit(end > 0 ? end - 1 : 0, "\u2026");
    return cut;
}

}  // namespace ui::detail
