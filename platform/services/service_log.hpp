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
// escaped. Failures carry an `error=` field. Lines go to standard error through the logging core
// (platform/logging) on the channel Service, where tests install a sink to read them.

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
  // Formats and writes one line. Safe from any thread; lines are never interleaved.
  static void write(std::string_view service, std::string_view operation,
                    const std::vector<LogField>& fields = {});

  static std::string formatLine(std::string_view service, std::string_view operation,
                                const std::vector<LogField>& fields);
};

}  // namespace services
