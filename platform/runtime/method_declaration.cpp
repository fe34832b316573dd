/*
 * Parses a method declaration into its script name and typed arguments. normaliseType reduces each
 * "(Type)" to a bare spelling, and kindOf looks that spelling up in kTypes to get the argument
 * kind and whether null is accepted. parseMethodDeclaration walks the label:(Type)name parts, then
 * checks where the promise blocks sit. Any problem ends the parse with an Error that quotes the
 * whole declaration.
 */
#include "platform/runtime/method_declaration.hpp"

#include <cctype>
#include <optional>

namespace runtime {
namespace {

// The casts to unsigned char keep bytes above 127 in the range the <cctype> functions accept.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The type as written without white space, nullability words and the pointer star.
std::string normaliseType(std::string_view written) {
    std::string type;
    std::string word;
    // A finished word is dropped when it is a nullability word or "const" and kept otherwise; only
    // whole words are dropped, so "constant" stays.
    auto flush = [&] {
        if (word != "nonnull" && word != "nullable" && word != "_Nonnull" && word != "_Nullable" &&
            word != "const") {
            type += word;
        }
        word.clear();
    };
    for (char c : written) {
        if (isNameChar(c)) {
            word += c;
        } else {
            flush();
            // Punctuation such as "*" is kept and white space is dropped: "const NSString *
            // _Nullable" becomes "NSString*".
            if (!isBlank(c)) type += c;
        }
    }
    flush();
    return type;
}

struct KindOfType {
    std::string_view type;
    ArgumentKind kind;
    bool acceptsNull;
};

// Lookup is by exact match on the normalised spelling, so "NSString" without a star, or "unsigned
// int" (normalised to "unsignedint"), is not found and the declaration is refused.
constexpr KindOfType kTypes[] = {
    {"NSString*", ArgumentKind::Text, true},
    {"NSNumber*", ArgumentKind::Number, true},
    {"double", ArgumentKind::Number, false},
    {"float", ArgumentKind::Number, false},
    {"CGFloat", ArgumentKind::Number, false},
    {"NSInteger", ArgumentKind::Number, false},
    {"NSUInteger", ArgumentKind::Number, false},
    {"int", ArgumentKind::Number, false},
    {"long", ArgumentKind::Number, false},
    {"BOOL", ArgumentKind::Boolean, false},
    {"bool", ArgumentKind::Boolean, false},
    {"NSArray*", ArgumentKind::List, true},
    {"NSDictionary*", ArgumentKind::Map, true},
    {"id", ArgumentKind::Any, true},
    {kPromiseResolveBlockType, ArgumentKind::Resolve, false},
    {kPromiseRejectBlockType, ArgumentKind::Reject, false},
};

std::optional<KindOfType> kindOf(const std::string& type) {
    for (const auto& entry : kTypes) {
        if (entry.type == type) return entry;
    }
    return std::nullopt;
}

}  // namespace

const char* describeKind(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::Text: return "a text";
        case ArgumentKind::Number: return "a number";
        case ArgumentKind::Boolean: return "a boolean";
        case ArgumentKind::List: return "an array";
        case ArgumentKind::Map: return "an object";
        case ArgumentKind::Any: return "a value";
        case ArgumentKind::Resolve: return "a resolve block";
        case ArgumentKind::Reject: return "a reject block";
    }
    // Reached only for a value outside the enumerators.
    return "a value";
}

std::string scriptNameOf(const MethodRecord& record) {
    if (!record.jsName.empty()) {
        return std::string(record.jsName);
    }
    // Without a colon, find gives npos and the whole trimmed declaration is the name, as with
    // "start".
    auto colon = record.declaration.find(':');
    return std::string(trim(record.declaration.substr(0, colon)));
}

foundation::Result<MethodSignature> parseMethodDeclaration(const MethodRecord& record) {
    const std::string_view text = record.declaration;
    auto fail = [&](const std::string& why) {
        return foundation::Error{"method declaration \"" + std::string(text) + "\": " + why};
    };

    MethodSignature signature;
    signature.scriptName = scriptNameOf(record);
    signature.isSync = record.isSync;
    if (signature.scriptName.empty()) {
        return fail("no method name");
    }
    // The name may hold only letters, digits and "_", so a name such as "do it" or "a-b" is
    // refused.
    for (char c : signature.scriptName) {
        if (!isNameChar(c)) return fail("the method name \"" + signature.scriptName + "\" is not a name");
    }

    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && isBlank(text[at])) ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        // label
        std::size_t labelStart = at;
        while (at < text.size() && isNameChar(text[at])) ++at;
        std::string label(text.substr(labelStart, at - labelStart));
        skipBlanks();
        if (at >= text.size()) {
            // A bare word at the very end is allowed only as the whole declaration; "run:(int)x
            // later" fails here because an argument was already read.
            if (signature.arguments.empty()) break;  // "start": a method without arguments
            return fail("a part without a colon: \"" + label + "\"");
        }
        if (text[at] != ':') return fail("expected \":\" after \"" + label + "\"");
        ++at;
        skipBlanks();
        if (at >= text.size() || text[at] != '(') return fail("expected \"(Type)\" after \"" + label + ":\"");
        // The type runs to the first ")" after "(", so a type cannot contain a ")" of its own.
        auto close = text.find(')', at);
        if (close == std::string_view::npos) return fail("unclosed \"(\"");
        std::string type = normaliseType(text.substr(at + 1, close - at - 1));
        at = close + 1;
        skipBlanks();
        std::size_t nameStart = at;
        while (at < text.size() && isNameChar(text[at])) ++at;
        std::string name(text.substr(nameStart, at - nameStart));
        if (name.empty()) return fail("the argument of \"" + label + ":\" has no name");
        auto kind = kindOf(type);
        if (!kind) return fail("unsupported argument type \"" + type + "\" of \"" + name + "\"");
        // Arguments keep declaration order, which checkModuleClass matches position by position
        // against the function's parameter kinds.
        signature.arguments.push_back({label, type, name, kind->kind, kind->acceptsNull});
        skipBlanks();
    }

    const auto& args = signature.arguments;
    std::size_t blocks = 0;
    for (const auto& arg : args) {
        if (arg.kind == ArgumentKind::Resolve || arg.kind == ArgumentKind::Reject) ++blocks;
    }
    // E.g. "run:(NSString *)s r:(TRNPromiseResolveBlock)a j:(TRNPromiseRejectBlock)b" passes with
    // three arguments, one of them passed by the script; a lone resolve block, or two resolve
    // blocks, fails.
    if (blocks > 0) {
        bool wellPlaced = blocks == 2 && args.size() >= 2 && args[args.size() - 2].kind == ArgumentKind::Resolve &&
                          args.back().kind == ArgumentKind::Reject;
        if (!wellPlaced) {
            return fail(std::string("the promise blocks must be the last two arguments, ") +
                        std::string(kPromiseResolveBlockType) + " second to last and " +
                        std::string(kPromiseRejectBlockType) + " last");
        }
        if (record.isSync) return fail("a synchronous method cannot answer through promise blocks");
        signature.isPromise = true;
    }
    return signature;
}

}  // namespace runtime
