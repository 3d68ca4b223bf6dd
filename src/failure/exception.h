#ifndef NAMESCORE_FAILURE_EXCEPTION_H_
#define NAMESCORE_FAILURE_EXCEPTION_H_

#include <memory>
#include <string>

namespace namescore {

// The root of the failure classes. Failures travel up the stack as pointers
// (`throw Exception*`), so raising one needs no memory; whoever catches one
// takes it into a FailurePtr, which releases it unless it is pre-made.
class Exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  virtual ~Exception() = default;

  virtual const char* ClassName() const { return "Exception"; }
  // Pre-made failures outlive every raise and are destroyed at shut-down.
  virtual bool IsPreMade() const { return false; }

  const std::string& message() const { return message_; }
  // The code address the failure was raised at.
  const void* location() const { return location_; }
  void set_location(const void* location) { location_ = location; }

 private:
  std::string message_;
  const void* location_ = nullptr;
};

class EInOutError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EInOutError"; }
};

class EHeapException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EHeapException"; }
  bool IsPreMade() const override { return true; }
};

class EOutOfMemory : public EHeapException {
 public:
  EOutOfMemory() : EHeapException("Out of memory") {}
  const char* ClassName() const override { return "EOutOfMemory"; }
};

class EInvalidPointer : public EHeapException {
 public:
  EInvalidPointer() : EHeapException("Invalid pointer operation") {}
  const char* ClassName() const override { return "EInvalidPointer"; }
};

struct ReleaseFailure {
  void operator()(Exception* failure) const {
    if (!failure->IsPreMade()) delete failure;
  }
};
using FailurePtr = std::unique_ptr<Exception, ReleaseFailure>;

// Raises `failure`, located at the code address right after this call in
// the caller.
[[noreturn]] void Raise(Exception* failure);
// Raises `failure` located at `location`.
[[noreturn]] void RaiseAt(Exception* failure, const void* location);

}  // namespace namescore

#endif  // NAMESCORE_FAILURE_EXCEPTION_H_
