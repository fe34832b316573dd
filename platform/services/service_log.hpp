#pragma once
// The record the platform-service stand-ins keep. On a phone the vendor clients talk to their
// servers; here each stand-in writes one line per call it receives, so the order of a launch and of
// every routed event can be read back. Secrets never reach a line: the callers leave them out or
// hash them first.
//
// Line format (one line per call, fields separated by one blank):
//   service=<service> op=<operation> [<key>=<value>]...
// A value is written bare when it is non-empty and holds only printable ASCII other than blank,
// '"', '\\' and '='; otherwise it is quoted, with \" \\ \n \r \t and \xHH (other control bytes)
// escaped. Failures carry an `error=` field. Lines go to standard error unless a sink is set.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct LogField {
    std::string_view key;
    std::string value;
};

class ServiceLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Formats and hands one line to the sink. Safe from any thread; lines are never interleaved.
    static void write(std::string_view service, std::string_view operation, const std::vector<LogField>& fields = {});

    static std::string formatLine(std::string_view service, std::string_view operation,
                                  const std::vector<LogField>& fields);

    // Replaces the sink (an empty one means standard error) and gives back the previous one.
    static Sink setSink(Sink sink);
};

// For tests: collects every line written while it lives, instead of standard error.
class ScopedServiceLogCapture {
public:
    ScopedServiceLogCapture();
    ~ScopedServiceLogCapture();
    ScopedServiceLogCapture(const ScopedServiceLogCapture&) = delete;
    ScopedServiceLogCapture& operator=(const ScopedServiceLogCapture&) = delete;

    std::vector<std::string> lines() const;
    // The lines whose service field is `service`, in order.
    std::vector<std::string> linesOf(std::string_view service) const;

private:
    struct State;
    std::shared_ptr<State> state_;
    ServiceLog::Sink previous_;
};

}  // namespace services
