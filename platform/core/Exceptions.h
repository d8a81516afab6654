// The class-library exception family that the program raises and catches.
// Each carries only its message. EAbort is the silent abort: the default
// exception report shows nothing for it.
#pragma once

#include <exception>
#include <string>

namespace tcr {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }

private:
    std::string message_;
};

#define TCR_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {            \
    public:                               \
        using Base::Base;                 \
    };

// Silent abort: stops a batch without a report.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

TCR_DECLARE_EXCEPTION(EConvertError, Exception)
TCR_DECLARE_EXCEPTION(EStreamError, Exception)
TCR_DECLARE_EXCEPTION(EInOutError, Exception)
// Files that cannot be opened or created by the stream and list classes.
TCR_DECLARE_EXCEPTION(EFOpenError, EStreamError)
TCR_DECLARE_EXCEPTION(EFCreateError, EStreamError)
// An index outside a list.
TCR_DECLARE_EXCEPTION(EListError, Exception)
TCR_DECLARE_EXCEPTION(EStringListError, Exception)

} // namespace tcr
