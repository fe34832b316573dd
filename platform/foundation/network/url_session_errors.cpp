/*
 * Turns the URL session's failures into NSError values in NSURLErrorDomain, each carrying the
 * platform's fixed description and the failing URL. `descriptionOf` gives the text for a code and
 * `urlError` builds the error from it. `urlErrorForCurlCode` folds curl's many result codes onto
 * the smaller set of platform codes and then goes through `urlError`. A curl result with no
 * counterpart becomes Unknown, but keeps curl's own message in its description. Only this file
 * needs curl's header, because callers pass the curl code as a plain int.
 */
#include "platform/foundation/network/url_session_errors.hpp"

#include <curl/curl.h>

namespace foundation {
namespace {

// Codes outside the listed cases, Unknown among them, leave the switch and get "unknown error".
const char* descriptionOf(URLErrorCode code) {
    switch (code) {
    case URLErrorCode::Cancelled: return "cancelled";
    case URLErrorCode::BadURL: return "bad URL";
    case URLErrorCode::TimedOut: return "The request timed out.";
    case URLErrorCode::UnsupportedURL: return "unsupported URL";
    case URLErrorCode::CannotFindHost: return "A server with the specified hostname could not be found.";
    case URLErrorCode::CannotConnectToHost: return "Could not connect to the server.";
    case URLErrorCode::NetworkConnectionLost: return "The network connection was lost.";
    case URLErrorCode::HTTPTooManyRedirects: return "too many HTTP redirects";
    case URLErrorCode::BadServerResponse: return "bad server response";
    case URLErrorCode::CannotParseResponse: return "cannot parse response";
    case URLErrorCode::DataLengthExceedsMaximum: return "resource exceeds maximum size";
    case URLErrorCode::SecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case URLErrorCode::ServerCertificateUntrusted: return "The certificate for this server is invalid.";
    case URLErrorCode::CannotCreateFile: return "cannot create file";
    case URLErrorCode::CannotWriteToFile: return "cannot write file";
    case URLErrorCode::Unknown: break;
    }
    return "unknown error";
}

}  // namespace

// The enum's value becomes the NSError code as it stands, so TimedOut yields code -1001 with "The
// request timed out." in NSURLErrorDomain; the last field is left empty.
NSError urlError(URLErrorCode code, const std::string& failingURL) {
    return NSError{NSURLErrorDomain, static_cast<long>(code), descriptionOf(code), failingURL, std::nullopt};
}

NSError urlErrorForCurlCode(int curlCode, const std::string& curlText, const std::string& failingURL) {
    // The int is cast back to CURLcode so the cases can name curl's constants; any number with no
    // case here, CURLE_OK included, reaches the default.
    switch (static_cast<CURLcode>(curlCode)) {
    // This is how the header's "unsupported URL" arises when curl refuses a scheme, including one
    // met on a redirect.
    case CURLE_UNSUPPORTED_PROTOCOL: return urlError(URLErrorCode::UnsupportedURL, failingURL);
    case CURLE_URL_MALFORMAT: return urlError(URLErrorCode::BadURL, failingURL);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return urlError(URLErrorCode::CannotFindHost, failingURL);
    case CURLE_COULDNT_CONNECT: return urlError(URLErrorCode::CannotConnectToHost, failingURL);
    case CURLE_OPERATION_TIMEDOUT: return urlError(URLErrorCode::TimedOut, failingURL);
    // These results mean the connection broke after it was made, so they share
    // NetworkConnectionLost.
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM: return urlError(URLErrorCode::NetworkConnectionLost, failingURL);
    case CURLE_TOO_MANY_REDIRECTS: return urlError(URLErrorCode::HTTPTooManyRedirects, failingURL);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2: return urlError(URLErrorCode::CannotParseResponse, failingURL);
    case CURLE_FILESIZE_EXCEEDED: return urlError(URLErrorCode::DataLengthExceedsMaximum, failingURL);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED: return urlError(URLErrorCode::SecureConnectionFailed, failingURL);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return urlError(URLErrorCode::ServerCertificateUntrusted, failingURL);
    case CURLE_WRITE_ERROR: return urlError(URLErrorCode::CannotWriteToFile, failingURL);
    // A transfer that a curl callback stopped reports Cancelled, the "cancelled" error the session
    // uses for transfers it ends.
    case CURLE_ABORTED_BY_CALLBACK: return urlError(URLErrorCode::Cancelled, failingURL);
    default: break;
    }
    // No platform counterpart: keep curl's own words so the failure stays explainable.
    NSError error = urlError(URLErrorCode::Unknown, failingURL);
    // The whole description is replaced, so a curlText of "X" yields "The operation couldn’t be
    // completed. (X)" while the code stays -1.
    error.description = "The operation couldn\u2019t be completed. (" + curlText + ")";
    return error;
}

}  // namespace foundation
