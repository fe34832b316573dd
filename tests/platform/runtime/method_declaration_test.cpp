/*
 * Table-driven tests for runtime::parseMethodDeclaration, which takes a record of script name,
 * declaration text and a synchronous flag and returns either a parsed signature or an error.
 * Accepted rows check the script name, whether the method is a promise, and how many arguments the
 * script passes. A single test checks each argument's kind, nullability, label, type and name.
 * Refused rows check that the error message names what is wrong. Each row's name field becomes the
 * generated test's name.
 */
#include "platform/runtime/method_declaration.hpp"

#include <gmock/gmock.h>

namespace {

using runtime::ArgumentKind;

// One accepted declaration. An empty jsName means the script name comes from the first selector
// part; scriptArguments counts only what the script passes, leaving out the resolver and rejecter
// blocks.
struct Declared {
    const char* name;
    const char* jsName;
    const char* declaration;
    const char* scriptName;
    bool isPromise;
    std::size_t scriptArguments;
};

class Declarations : public ::testing::TestWithParam<Declared> {};

TEST_P(Declarations, GiveScriptNameAndPromiseShape) {
    const auto& c = GetParam();
    // The last field is the synchronous flag, so every accepted row is parsed as an asynchronous
    // method.
    auto parsed = runtime::parseMethodDeclaration({c.jsName, c.declaration, false});
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed.value().scriptName, c.scriptName);
    EXPECT_EQ(parsed.value().isPromise, c.isPromise);
    // Promise blocks are not counted: "textsAndBlocks" declares five arguments, but two are
    // blocks, so the script passes three.
    EXPECT_EQ(parsed.value().scriptArgumentCount(), c.scriptArguments);
}

// "recordNameWins" shows that a non-empty record name ("go") replaces the selector name ("start").
// "unlabelledPart" shows that a part with no label still counts as an argument. The whitespace row
// shows that line breaks, tabs and the nonnull qualifier do not change the result.
INSTANTIATE_TEST_SUITE_P(
    Table, Declarations,
    ::testing::Values(
        Declared{"noArguments", "", "start", "start", false, 0},
        Declared{"promiseOnly", "",
                 "listAllActivities:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject",
                 "listAllActivities", true, 0},
        Declared{"textsAndBlocks", "",
                 "updateActivity:(NSString *)id withData:(NSString *)data useAlert:(NSString *)useAlert "
                 "withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject",
                 "updateActivity", true, 3},
        Declared{"whiteSpaceAndLineBreaks", "",
                 " \n\tdownloadImage \n:(nonnull NSString *)urlString\n   withResolver:(TRNPromiseResolveBlock)resolve\n"
                 "   withRejecter:(TRNPromiseRejectBlock)reject\n",
                 "downloadImage", true, 1},
        Declared{"recordNameWins", "go", "start:(double)speed", "go", false, 1},
        Declared{"unlabelledPart", "", "pair:(id)a :(id)b", "pair", false, 2}),
    [](const auto& param) { return std::string(param.param.name); });

// A BOOL argument is not nullable, while an NSNumber pointer accepts null. Label, type text and
// argument name are each kept separately.
TEST(Declarations, ArgumentsKeepLabelTypeNameAndKind) {
    auto parsed = runtime::parseMethodDeclaration(
        {"", "kinds:(BOOL)flag list:(NSArray *)list map:(NSDictionary *)map number:(NSNumber *)n text:(NSString*)t", false});
    ASSERT_TRUE(parsed.ok());
    const auto& args = parsed.value().arguments;
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0].kind, ArgumentKind::Boolean);
    EXPECT_FALSE(args[0].acceptsNull);
    EXPECT_EQ(args[1].kind, ArgumentKind::List);
    EXPECT_EQ(args[2].kind, ArgumentKind::Map);
    EXPECT_EQ(args[3].kind, ArgumentKind::Number);
    EXPECT_TRUE(args[3].acceptsNull);
    EXPECT_EQ(args[4].label, "text");
    EXPECT_EQ(args[4].type, "NSString*");
    EXPECT_EQ(args[4].name, "t");
}

// One refused declaration. isSync lets a row mark a promise method as synchronous, which must be
// refused.
struct Refused {
    const char* name;
    const char* declaration;
    bool isSync;
    const char* why;
};

class RefusedDeclarations : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedDeclarations, NameWhatIsWrong) {
    const auto& c = GetParam();
    auto parsed = runtime::parseMethodDeclaration({"", c.declaration, c.isSync});
    ASSERT_FALSE(parsed.ok());
    EXPECT_THAT(parsed.error().message, ::testing::HasSubstr(c.why));
}

// The three block rows show the rule. Both blocks must be present, must be last, and must be
// resolver then rejecter. The unknownType row shows that the reported type has its space removed:
// "(NSDate *)" becomes "NSDate*".
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedDeclarations,
    ::testing::Values(
        Refused{"blocksFirst",
                "go:(TRNPromiseResolveBlock)resolve reject:(TRNPromiseRejectBlock)reject then:(NSString *)x", false,
                "the promise blocks must be the last two arguments"},
        Refused{"blocksSwapped", "go:(TRNPromiseRejectBlock)reject resolve:(TRNPromiseResolveBlock)resolve", false,
                "the promise blocks must be the last two arguments"},
        Refused{"resolveOnly", "go:(NSString *)x resolve:(TRNPromiseResolveBlock)resolve", false,
                "the promise blocks must be the last two arguments"},
        Refused{"syncPromise", "go:(TRNPromiseResolveBlock)resolve reject:(TRNPromiseRejectBlock)reject", true,
                "a synchronous method cannot"},
        Refused{"unknownType", "go:(NSDate *)when", false, "unsupported argument type \"NSDate*\""},
        Refused{"noName", ":(id)x", false, "no method name"},
        Refused{"missingType", "go:x", false, "expected \"(Type)\""},
        Refused{"unclosed", "go:(NSString *x", false, "unclosed"},
        Refused{"twoWords", "go away", false, "is not a name"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
