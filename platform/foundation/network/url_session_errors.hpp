#pragma once
// The URL session's errors in the platform's words (NSURLErrorDomain codes and their descriptions).
// Internal to the session; the curl codes come in as plain numbers so no curl header is needed here.

#include <string>

#include "platform/foundation/core/ns_error.hpp"

namespace foundation {

// NSURLError codes the session reports.
enum class URLErrorCode : long {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HTTPTooManyRedirects = -1007,
    BadServerResponse = -1011,
    CannotParseResponse = -1017,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
    CannotCreateFile = -3000,
    CannotWriteToFile = -3003,
};

NSError urlError(URLErrorCode code, const std::string& failingURL);

// The error for a curl transfer that ended with `curlCode` (not CURLE_OK).
NSError urlErrorForCurlCode(int curlCode, const std::string& curlText, const std::string& failingURL);

}  // namespace foundation
