#pragma once
// The runtime's method declarations: a method record (script name, declaration text, synchronous
// flag) and the parse of its declaration. A declaration is the method's parts separated by blanks,
// each "label:(Type)name", e.g.
//
//   "startActivity:(NSString *)data withResolver:(TRNPromiseResolveBlock)resolve
//                                   withRejecter:(TRNPromiseRejectBlock)reject"
//
// or just "start" for a method without arguments. The script name is the record's when it is not
// empty, else the declaration up to its first ":" trimmed of white space and line breaks. A method is
// a promise method when its declaration names the two promise blocks; they must then be its last two
// arguments, the resolve block before the reject block, and the method must not be synchronous.
//
// Declared types and what the script may pass: NSString * (a string; null or undefined give an absent
// text), NSNumber * (a number, or null), double / float / CGFloat / NSInteger / NSUInteger / int /
// long (a number), BOOL / bool (a boolean), NSArray * (an array), NSDictionary * (an object), id
// (anything convertible).

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/result.hpp"

namespace runtime {

// The runtime's own class-name prefix and the type names of its two promise blocks.
inline constexpr std::string_view kRuntimeClassPrefix = "TRN";
inline constexpr std::string_view kPromiseResolveBlockType = "TRNPromiseResolveBlock";
inline constexpr std::string_view kPromiseRejectBlockType = "TRNPromiseRejectBlock";

struct MethodRecord {
    std::string_view jsName;       // empty: taken from the declaration
    std::string_view declaration;  // see above
    bool isSync = false;
};

enum class ArgumentKind { Text, Number, Boolean, List, Map, Any, Resolve, Reject };

struct DeclaredArgument {
    std::string label;
    std::string type;  // as written, white space removed ("NSString*")
    std::string name;
    ArgumentKind kind = ArgumentKind::Any;
    bool acceptsNull = false;  // object types: the script may pass null
};

struct MethodSignature {
    std::string scriptName;
    std::vector<DeclaredArgument> arguments;  // every argument, promise blocks included
    bool isPromise = false;
    bool isSync = false;
    // The arguments the script passes (all but the promise blocks).
    std::size_t scriptArgumentCount() const { return arguments.size() - (isPromise ? 2 : 0); }
};

foundation::Result<MethodSignature> parseMethodDeclaration(const MethodRecord& record);

// The record's script name (the rule above), without parsing the rest.
std::string scriptNameOf(const MethodRecord& record);

const char* describeKind(ArgumentKind kind);

}  // namespace runtime
