#pragma once
// `tarn-host send [--home DIR] <event> ...`: delivers one operating-system event to the tarn-host
// running on the device home, prints its answer and exits 0, or prints the error and exits 1 (2 for
// a command line that names no event or has the wrong arguments). Events:
//   open-url URL [--source-app ID] [--legacy]   continue-activity URL
//   register-token HEX                          register-token-error MESSAGE
//   push FILE.json                              become-active
//   capture on|off                              brightness X
// The host checks what it is sent; this side only reads the push file and builds the message. A
// push file is sent as it is: one that is not valid UTF-8, is not a regular file or is larger than
// 10 KB (10,240 bytes, which fits the host's request limit however it is escaped) is refused.

namespace tarn {

// `arguments` are those after "send".
int runSendCommand(int argc, char** argv);

}  // namespace tarn
