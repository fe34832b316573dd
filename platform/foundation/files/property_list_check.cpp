#include "platform/foundation/files/property_list_check.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace foundation {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerBytes = 32;

Error notAPropertyList() { return Error{"not a property list"}; }
Error unusable(std::string_view why) { return Error{"not a usable property list: " + std::string(why)}; }
Error tooDeep() {
    return unusable("too deeply nested (more than " + std::to_string(kMaxPropertyListDepth) + " levels)");
}
Error tooManyNodes() {
    return unusable("its shared objects expand beyond " + std::to_string(kMaxPropertyListNodes) + " nodes");
}
Error nulInString() { return unusable("a string holds a NUL character"); }

// --- Binary ---------------------------------------------------------------------------------------

// The big-endian unsigned number of `width` bytes (1 to 8) at `at`; the caller checked the bounds.
std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// What the walk needs of one object: for a container the place and number of its references (a
// dictionary's keys, then its values), for anything else nothing.
struct ObjectShape {
    bool isContainer = false;
    std::size_t referencesAt = 0;
    std::size_t referenceCount = 0;
};

class BinaryList {
public:
    explicit BinaryList(std::string_view bytes) : bytes_(bytes) {}

    Status check() {
        if (auto trailer = readTrailer(); !trailer) return trailer;
        if (objectCount_ > kMaxPropertyListNodes) {
            // Every object a writer puts in the list is reached at least once, so the list would
            // expand beyond the budget anyway; refused before the walk allocates for each object.
            return unusable("it holds more than " + std::to_string(kMaxPropertyListNodes) + " objects");
        }
        return walk();
    }

private:
    enum class State : std::uint8_t { unseen, open, done };

    // A container being walked: how far through its references, and what its children add up to.
    struct Frame {
        std::uint64_t object;
        ObjectShape shape;
        std::size_t nextReference = 0;
        std::uint64_t nodes = 1;
        std::size_t deepestChild = 0;
    };

    Status readTrailer() {
        if (bytes_.size() < kBinaryMagic.size() + kTrailerBytes) return notAPropertyList();
        const std::size_t trailer = bytes_.size() - kTrailerBytes;
        offsetWidth_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        referenceWidth_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        objectCount_ = bigEndian(bytes_, trailer + 8, 8);
        topObject_ = bigEndian(bytes_, trailer + 16, 8);
        offsetTable_ = bigEndian(bytes_, trailer + 24, 8);
        dataEnd_ = trailer;
        const bool widthsValid = offsetWidth_ >= 1 && offsetWidth_ <= 8 && referenceWidth_ >= 1 && referenceWidth_ <= 8;
        if (!widthsValid || objectCount_ == 0 || topObject_ >= objectCount_ || offsetTable_ < kBinaryMagic.size() ||
            offsetTable_ > dataEnd_ || objectCount_ > (dataEnd_ - offsetTable_) / offsetWidth_) {
            return notAPropertyList();
        }
        return Done{};
    }

    // Where the object's bytes begin, or nothing when its offset points outside the objects.
    std::optional<std::size_t> offsetOf(std::uint64_t object) const {
        const std::uint64_t offset = bigEndian(bytes_, offsetTable_ + object * offsetWidth_, offsetWidth_);
        if (offset < kBinaryMagic.size() || offset >= dataEnd_) return std::nullopt;
        return static_cast<std::size_t>(offset);
    }

    // The count of a string, data or container object whose marker is at `at`, and where its content
    // begins: the marker's low four bits, or, when they are all set, an integer object that follows.
    std::optional<std::pair<std::uint64_t, std::size_t>> countAndContent(std::size_t at) const {
        const unsigned low = static_cast<unsigned char>(bytes_[at]) & 0x0F;
        if (low != 0x0F) return std::pair<std::uint64_t, std::size_t>{low, at + 1};
        if (at + 1 >= dataEnd_) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(bytes_[at + 1]);
        const std::size_t width = std::size_t{1} << (marker & 0x0F);
        if ((marker & 0xF0) != 0x10 || width > 8 || width > dataEnd_ - (at + 2)) return std::nullopt;
        return std::pair<std::uint64_t, std::size_t>{bigEndian(bytes_, at + 2, width), at + 2 + width};
    }

    // Reads the object far enough to know its shape; a string is checked for a NUL on the way.
    Result<ObjectShape> shapeOf(std::uint64_t object) const {
        const auto at = offsetOf(object);
        if (!at) return notAPropertyList();
        const unsigned type = static_cast<unsigned char>(bytes_[*at]) >> 4;
        const bool isString = type == 0x5 || type == 0x6;
        const bool isContainer = type == 0xA || type == 0xC || type == 0xD;
        if (!isString && !isContainer) return ObjectShape{};
        const auto counted = countAndContent(*at);
        if (!counted) return notAPropertyList();
        const auto [count, content] = *counted;
        const std::size_t room = dataEnd_ - content;
        if (type == 0x5) {
            if (count > room) return notAPropertyList();
            if (std::memchr(bytes_.data() + content, '\0', static_cast<std::size_t>(count)) != nullptr) {
                return nulInString();
            }
            return ObjectShape{};
        }
        if (type == 0x6) {
            if (count > room / 2) return notAPropertyList();
            for (std::size_t unit = 0; unit < count; ++unit) {
                if (bigEndian(bytes_, content + 2 * unit, 2) == 0) return nulInString();
            }
            return ObjectShape{};
        }
        const std::uint64_t references = type == 0xD ? count * 2 : count;
        if (count > room / referenceWidth_ || references > room / referenceWidth_) return notAPropertyList();
        return ObjectShape{true, content, static_cast<std::size_t>(references)};
    }

    std::uint64_t reference(const Frame& frame, std::size_t index) const {
        return bigEndian(bytes_, frame.shape.referencesAt + index * referenceWidth_, referenceWidth_);
    }

    // Depth-first over the object graph with an explicit stack, each object read once: what an
    // object expands to is kept, and a reference to it again adds that many nodes.
    Status walk() {
        const auto count = static_cast<std::size_t>(objectCount_);
        std::vector<State> state(count, State::unseen);
        std::vector<std::uint32_t> nodes(count, 0);  // what the object expands to, at most the budget
        std::vector<std::uint16_t> depth(count, 0);  // containers on its deepest path, itself included
        std::vector<Frame> stack;

        const auto open = [&](std::uint64_t object, const ObjectShape& shape) -> Status {
            if (stack.size() + 1 > kMaxPropertyListDepth) return tooDeep();
            state[object] = State::open;
            stack.push_back(Frame{object, shape});
            return Done{};
        };
        // Adds a finished child to the innermost open container.
        const auto add = [&](std::uint64_t childNodes, std::size_t childDepth) -> Status {
            Frame& parent = stack.back();
            parent.nodes += childNodes;
            if (parent.nodes > kMaxPropertyListNodes) return tooManyNodes();
            if (stack.size() + childDepth > kMaxPropertyListDepth) return tooDeep();
            parent.deepestChild = std::max(parent.deepestChild, childDepth);
            return Done{};
        };

        auto top = shapeOf(topObject_);
        if (!top) return top.error();
        if (!top.value().isContainer) return Done{};
        if (auto opened = open(topObject_, top.value()); !opened) return opened;

        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.nextReference == frame.shape.referenceCount) {
                const Frame finished = frame;
                stack.pop_back();
                state[finished.object] = State::done;
                nodes[finished.object] = static_cast<std::uint32_t>(finished.nodes);
                depth[finished.object] = static_cast<std::uint16_t>(finished.deepestChild + 1);
                if (stack.empty()) break;
                if (auto added = add(finished.nodes, finished.deepestChild + 1); !added) return added;
                continue;
            }
            const std::uint64_t child = reference(frame, frame.nextReference++);
            if (child >= objectCount_) return notAPropertyList();
            if (state[child] == State::open) return unusable("an object contains itself");
            if (state[child] == State::done) {
                if (auto added = add(nodes[child], depth[child]); !added) return added;
                continue;
            }
            auto shape = shapeOf(child);
            if (!shape) return shape.error();
            if (shape.value().isContainer) {
                if (auto opened = open(child, shape.value()); !opened) return opened;
                continue;
            }
            state[child] = State::done;
            nodes[child] = 1;
            if (auto added = add(1, 0); !added) return added;
        }
        return Done{};
    }

    std::string_view bytes_;
    std::size_t offsetWidth_ = 0;
    std::size_t referenceWidth_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTable_ = 0;
    std::size_t dataEnd_ = 0;
};

// --- XML ------------------------------------------------------------------------------------------

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// Where `terminator` ends after `from`, or the end of the text.
std::size_t pastTerminator(std::string_view text, std::size_t from, std::string_view terminator) {
    const std::size_t at = text.find(terminator, from);
    return at == std::string_view::npos ? text.size() : at + terminator.size();
}

// Past the '>' that closes the markup beginning at `from`, skipping quoted attribute values and,
// in a document type declaration, its bracketed internal subset.
std::size_t pastMarkup(std::string_view text, std::size_t from) {
    char quote = 0;
    int brackets = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return i + 1;
        }
    }
    return text.size();
}

bool isNameEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool namesContainer(std::string_view text, std::size_t nameAt) {
    for (const std::string_view name : {std::string_view("array"), std::string_view("dict")}) {
        if (startsWith(text, nameAt, name) && nameAt + name.size() < text.size() &&
            isNameEnd(text[nameAt + name.size()])) {
            return true;
        }
    }
    return false;
}

Status checkXml(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return unusable("it holds a NUL character");
    std::size_t depth = 0;
    std::size_t i = text.find('<');
    while (i != std::string_view::npos && i < text.size()) {
        std::size_t next;
        if (startsWith(text, i, "<!--")) {
            next = pastTerminator(text, i + 4, "-->");
        } else if (startsWith(text, i, "<![CDATA[")) {
            next = pastTerminator(text, i + 9, "]]>");
        } else if (startsWith(text, i, "<?")) {
            next = pastTerminator(text, i + 2, "?>");
        } else if (startsWith(text, i, "<!")) {
            next = pastMarkup(text, i + 2);
        } else if (startsWith(text, i, "</")) {
            if (namesContainer(text, i + 2) && depth > 0) --depth;
            next = pastMarkup(text, i + 2);
        } else {
            next = pastMarkup(text, i + 1);
            const bool selfClosing = next >= 2 && text[next - 1] == '>' && text[next - 2] == '/';
            if (!selfClosing && namesContainer(text, i + 1) && ++depth > kMaxPropertyListDepth) return tooDeep();
        }
        i = text.find('<', next);
    }
    return Done{};
}

}  // namespace

bool isBinaryPropertyList(std::string_view bytes) { return bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic; }

Status checkPropertyListBytes(std::string_view bytes) {
    if (isBinaryPropertyList(bytes)) return BinaryList(bytes).check();
    return checkXml(bytes);
}

}  // namespace foundation
