// The result vocabulary of the program: a status with its reason, a value or a status,
// and the grades of a read. Status codes are those of the object stream (0 and -1 to -6),
// which every file the program writes or reads reports in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace floppex {

/// Status codes; in a stream the first failure sticks.
namespace status {
inline constexpr int Ok = 0;
inline constexpr int AccessError = -1;
inline constexpr int InitError = -2;
inline constexpr int ReadError = -3;
inline constexpr int WriteError = -4;
inline constexpr int GetError = -5;
inline constexpr int PutError = -6;
} // namespace status

/// The fixed message of a status code ("Read beyond end of stream" for -3); empty for 0.
std::string_view streamStatusMessage(int statusCode);

/// Whether something worked and, when it did not, why.
struct [[nodiscard]] Status {
    int code = status::Ok;
    /// Names the file, the field or the system's error; empty when ok.
    std::string reason;

    bool ok() const { return code == status::Ok; }
    static Status failure(int code, std::string reason) { return {code, std::move(reason)}; }
    /// The reason, or the fixed message of the code when no reason was given.
    std::string text() const {
        return reason.empty() ? std::string(streamStatusMessage(code)) : reason;
    }
};

/// A value, or the status that explains why there is none.
template <class T> struct [[nodiscard]] Result {
    std::optional<T> value;
    Status status;

    Result(T v) : value(std::move(v)) {}
    Result(Status s) : status(std::move(s)) {
        if (status.ok()) status.code = status::AccessError;
    }
    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

/// How much of an input a reader could use: all of it; some of it, with what was read
/// before the fault kept; or none.
enum class ReadGrade { Ok, Damaged, Unreadable };

} // namespace floppex
