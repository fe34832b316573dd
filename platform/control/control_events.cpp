/*
 * Turns a control message into a checked event, and builds such a message from fields on the
 * sender's side. decodeControlEvent parses the JSON, looks the event name up in a table of rules
 * built once on first use, checks that every other member is a text and a field the rule knows,
 * and checks that each required field is present. Only then does it pass the field map to the
 * rule's decode function, which checks each value and builds the matching ControlEvent alternative
 * or an error. The URL host, hexadecimal token and decimal number checks are written out here, so
 * the text each accepts is fixed by these functions.
 */
#include "platform/control/control_events.hpp"

#include <arpa/inet.h>
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/foundation/core/json_value.hpp"
#include "platform/foundation/core/json_writer.hpp"
#include "platform/foundation/network/url.hpp"

namespace control {
namespace {

using Fields = std::map<std::string, std::string, std::less<>>;

// The event of checked fields, or the error to answer.
using Decoded = foundation::Result<ControlEvent>;

// The error's message is the text the client is answered with.
foundation::Error refused(std::string why) {
    return foundation::Error{std::move(why)};
}

// decode runs only after decodeControlEvent has checked that every field is in required or
// optional, is a text, and that each required one is present, so decode may dereference a required
// field with *.
struct Rule {
    std::set<std::string, std::less<>> required;
    std::set<std::string, std::less<>> optional;
    std::function<Decoded(const Fields&)> decode;
};

// A copy of the field's text, or nullopt when it is absent; used as is for optional fields and
// with * for required ones.
std::optional<std::string> field(const Fields& fields, std::string_view key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// A URL the platform would make from the text, with a scheme (an opened URL is never relative).
std::optional<foundation::URL> absoluteURL(const std::string& text) {
    auto url = foundation::URL::fromString(text);
    // A parsed URL without a scheme is refused just like text that does not parse.
    if (!url || !url->scheme())
        return std::nullopt;
    return url;
}

// The value of a hexadecimal digit; -1 for any other character.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHexDigit(char c) {
    return hexDigitValue(c) >= 0;
}

// RFC 3986's unreserved characters and sub-delimiters; ':' is not among them, so isIPLiteral
// allows it separately.
bool isUnreservedOrSubDelimiter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// RFC 3986's registered name, with no escape that decodes to a control byte.
bool isRegisteredName(std::string_view host) {
    // An empty host is refused here, although RFC 3986 lets a registered name be empty.
    if (host.empty())
        return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
        if (host[i] != '%') {
            if (!isUnreservedOrSubDelimiter(host[i]))
                return false;
            continue;
        }
        // '%' must be followed by two hexadecimal digits: "a%4" and "%G1" are refused.
        if (i + 2 >= host.size() || !isHexDigit(host[i + 1]) || !isHexDigit(host[i + 2]))
            return false;
        // For example "%0A" gives 10, below 0x20, and is refused; "%41" gives 65 and passes.
        const int byte = hexDigitValue(host[i + 1]) * 16 + hexDigitValue(host[i + 2]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        // Skips the two digits just read; the loop's ++i then moves past the escape.
        i += 2;
    }
    return true;
}

// "[" IPv6 address or IPvFuture "]".
bool isIPLiteral(std::string_view host) {
    // At least one character between the brackets, so inside is never empty and inside.front() is
    // valid.
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    const std::string inside(host.substr(1, host.size() - 2));
    // IPvFuture: 'v', one or more hexadecimal digits, '.', then one or more unreserved,
    // sub-delimiter or ':' characters, e.g. "[v1.x:y]".
    if (inside.front() == 'v' || inside.front() == 'V') {
        const auto dot = inside.find('.');
        // dot == 1 means no hexadecimal digit; dot + 1 == size means nothing after the dot.
        if (dot == std::string::npos || dot == 1 || dot + 1 == inside.size())
            return false;
        for (std::size_t i = 1; i < dot; ++i) {
            if (!isHexDigit(inside[i]))
                return false;
        }
        for (std::size_t i = dot + 1; i < inside.size(); ++i) {
            if (!isUnreservedOrSubDelimiter(inside[i]) && inside[i] != ':')
                return false;
        }
        return true;
    }
    // Otherwise the inside must be an IPv6 address in text form; inet_pton returns 1 only when it
    // reads one.
    in6_addr address{};
    return ::inet_pton(AF_INET6, inside.c_str(), &address) == 1;
}

// A universal link names a real host: judged on the text as sent, since the decoded host of
// "https://%0A/x" is not empty but is no host either.
bool hasRealHost(const foundation::URL& url) {
    // The host as sent, escapes not decoded; a URL with no host fails.
    const auto host = url.percentEncodedHost();
    return host && (isRegisteredName(*host) || isIPLiteral(*host));
}

// Two digits per byte, high digit first: "0aFF" gives {0x0A, 0xFF}. Empty text, odd length, or
// more than maxControlTokenBytes bytes (512 digits) is refused before any digit is read.
std::optional<std::vector<std::uint8_t>> hexBytes(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0 || text.size() / 2 > maxControlTokenBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Where the run of decimal digits from `at` ends.
std::size_t pastDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at;
}

// Optional sign, digits with an optional fraction (or a fraction alone), optional exponent: no
// blanks, hexadecimal floats, "inf" or "nan".
bool isDecimalNumberText(std::string_view text) {
    // A leading sign is skipped; the digits before and after the point are counted together.
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t integerEnd = pastDigits(text, i);
    std::size_t mantissaDigits = integerEnd - i;
    i = integerEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = pastDigits(text, i + 1);
        mantissaDigits += fractionEnd - (i + 1);
        i = fractionEnd;
    }
    // "5." and ".5" each have one mantissa digit and pass; ".", "+" and "" have none and fail.
    if (mantissaDigits == 0)
        return false;
    // An exponent needs at least one digit after its optional sign: "1e" and "1e+" fail, "1e-3"
    // passes.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponentEnd = pastDigits(text, i);
        if (exponentEnd == i)
            return false;
        i = exponentEnd;
    }
    // Any character left over fails: "1.5 " with its blank, and "0x1p3", which stops after the
    // "0".
    return i == text.size();
}

// The nearest double of a decimal number: one too small for a double's range is a subnormal or
// zero, as stored; one too large has none. Read in the C locale, whatever the process's.
std::optional<double> finiteNumber(const std::string& text) {
    if (!isDecimalNumberText(text))
        return std::nullopt;
    // Created once and reused, so the decimal point is '.' even in a process whose locale uses
    // ','.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    const double value = ::strtod_l(text.c_str(), &end, cLocale);
    // "1e400" overflows to infinity and is refused; "1e-400" underflows to zero and passes.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keyed by event name; each rule holds its required fields, its optional fields and its decode.
const std::map<std::string, Rule, std::less<>>& rules() {
    static const std::map<std::string, Rule, std::less<>> table{
        {"open-url",
         {{"url"},
          {"sourceApplication", "form"},
          [](const Fields& f) -> Decoded {
              // "url" is required, so it has already been checked to be present.
              const std::string url = *field(f, "url");
              if (!absoluteURL(url))
                  return refused("open-url: not a URL with a scheme: " + url);
              const auto source = field(f, "sourceApplication");
              // A present but empty source is refused; an absent one stays nullopt.
              if (source && source->empty())
                  return refused("open-url: the source application is empty");
              // An absent form means "options"; any value besides "options" and "legacy" is
              // refused.
              const std::string form = field(f, "form").value_or("options");
              if (form == "legacy")
                  return ControlEvent{OpenURLEvent{url, source, OpenURLEvent::Form::Legacy}};
              if (form != "options")
                  return refused("open-url: form is \"options\" or \"legacy\", not " + form);
              return ControlEvent{OpenURLEvent{url, source, OpenURLEvent::Form::Options}};
          }}},
        {"continue-activity",
         {{"url"},
          {},
          [](const Fields& f) -> Decoded {
              const std::string url = *field(f, "url");
              auto parsed = absoluteURL(url);
              if (!parsed || !parsed->isHTTPOrHTTPSURL() || !hasRealHost(*parsed)) {
                  return refused(
                      "continue-activity: a universal link is an http or https URL with a host, not " + url);
              }
              return ControlEvent{ContinueActivityEvent{url}};
          }}},
        {"register-token",
         {{"token"},
          {},
          [](const Fields& f) -> Decoded {
              auto bytes = hexBytes(*field(f, "token"));
              if (!bytes) {
                  return refused("register-token: the token is an even number of hexadecimal digits, 1 to " +
                                 std::to_string(maxControlTokenBytes) + " bytes");
              }
              return ControlEvent{RegisterTokenEvent{std::move(*bytes)}};
          }}},
        {"register-token-error",
         {{"message"},
          {},
          [](const Fields& f) -> Decoded {
              const std::string message = *field(f, "message");
              if (message.empty())
                  return refused("register-token-error: the message is empty");
              return ControlEvent{RegisterTokenErrorEvent{message}};
          }}},
        {"push",
         {{"payload"},
          {},
          [](const Fields& f) -> Decoded {
              // The payload is JSON inside a text field, so it is parsed a second time; only an
              // object is accepted.
              auto payload = foundation::parseJsonValue(*field(f, "payload"));
              if (!payload)
                  return refused("push: the payload is not well-formed JSON: " + payload.error().message);
              if (!payload.value().isMap())
                  return refused("push: the payload is not a JSON object");
              return ControlEvent{PushEvent{std::move(payload).value()}};
          }}},
        {"become-active",
         {{}, {}, [](const Fields&) -> Decoded { return ControlEvent{BecomeActiveEvent{}}; }}},
        {"screenshot", {{}, {}, [](const Fields&) -> Decoded { return ControlEvent{ScreenshotEvent{}}; }}},
        {"capture",
         {{"state"},
          {},
          [](const Fields& f) -> Decoded {
              const std::string state = *field(f, "state");
              // Exact and case-sensitive: "ON" is refused.
              if (state != "on" && state != "off")
                  return refused("capture: on or off, not " + state);
              return ControlEvent{CaptureEvent{state == "on"}};
          }}},
        {"brightness",
         {{"value"},
          {},
          [](const Fields& f) -> Decoded {
              // value_or, not *: g++ 12 warns falsely (-Wmaybe-uninitialized) on the text read after *.
              const std::string text = field(f, "value").value_or(std::string());
              // For example "0.5" gives 0.5; "inf" and "1e400" are refused.
              auto value = finiteNumber(text);
              if (!value)
                  return refused("brightness: not a finite number: " + text);
              return ControlEvent{BrightnessEvent{*value}};
          }}},
    };
    return table;
}

}  // namespace

// Writes "event" first, then the fields in vector order; the writer replaces invalid UTF-8 instead
// of failing.
std::string encodeControlEvent(std::string_view event, const ControlFields& fields) {
    foundation::JsonWriter writer(foundation::JsonWriter::InvalidUtf8::replace);
    writer.beginObject();
    writer.key("event");
    writer.string(event);
    for (const auto& [key, value] : fields) {
        writer.key(key);
        writer.string(value);
    }
    writer.endObject();
    return std::move(writer).finish();
}

foundation::Result<ControlEvent> decodeControlEvent(std::string_view message) {
    auto parsed = foundation::parseJsonValue(message);
    if (!parsed)
        return refused("the message is not well-formed JSON: " + parsed.error().message);
    const foundation::Value& root = parsed.value();
    if (!root.isMap())
        return refused("the message is not a JSON object");
    const foundation::Value* event = root.find("event");
    // A missing "event" member, or one that is not a string (a number, say), is refused the same
    // way.
    if (event == nullptr || !event->isString())
        return refused("the message names no event");
    // The lookup is exact and case-sensitive.
    auto rule = rules().find(event->asString());
    if (rule == rules().end())
        return refused("unknown event: " + event->asString());

    Fields fields;
    // The first member that is unknown or not a text ends the check with an error naming it.
    for (const auto& [key, value] : root.asMap()) {
        if (key == "event")
            continue;
        if (!rule->second.required.contains(key) && !rule->second.optional.contains(key)) {
            return refused(event->asString() + ": unknown field " + key);
        }
        if (!value.isString())
            return refused(event->asString() + ": " + key + " is not a text");
        fields.emplace(key, value.asString());
    }
    // Runs after all members are checked, so a message with both an unknown field and a missing
    // one is refused for the unknown field.
    for (const auto& key : rule->second.required) {
        if (!fields.contains(key))
            return refused(event->asString() + ": " + key + " is missing");
    }
    // decode sees only this event's fields, without "event".
    return rule->second.decode(fields);
}

}  // namespace control
