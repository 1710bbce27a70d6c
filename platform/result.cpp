// The fixed messages of the status codes.
#include "platform/result.h"

namespace floppex {

// Turns a failure code into its fixed text, which Status::text() falls back on when a failure
// carries no reason; Ok and codes it does not know reach the default and give an empty view.
std::string_view streamStatusMessage(int statusCode) {
    switch (statusCode) {
    case status::AccessError:
        return "Access error";
    case status::InitError:
        return "Cannot initialize stream";
    case status::ReadError:
        return "Read beyond end of stream";
    case status::WriteError:
        return "Cannot expand stream";
    case status::GetError:
        return "Get of unregistered object type";
    case status::PutError:
        return "Put of unregistered object type";
    default:
        return {};
    }
}

} // namespace floppex
