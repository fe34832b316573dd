#pragma once
// Stands for Foundation's NSLog: one line on standard error in the platform's shape,
// "YYYY-MM-DD HH:MM:SS.mmm <process name>[<pid>:<thread id>] <message>", local time, the thread id
// in decimal, written through the logging core (platform/logging), which keeps lines of threads that
// log at once whole. It takes the finished message, not a format with arguments: the system
// only ever logs fixed texts. It does not go to the unified log (see platform/oslog).

#include <string_view>

namespace foundation {

void NSLog(std::string_view message);

}  // namespace foundation
