// Failures of the component layer and of the programs built on it. Every failure the program
// raises derives from Exception; the run loop shows the message of any that escapes a handler.
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The silent failure: it ends a handler and the run loop drops it without a word.
class EAbort : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// An operation that the component cannot carry out in its present state.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// A window, or a part of one (its class, its menu), that the system did not make: the one failure
// every backend raises for it.
class EWindowCreationError : public Exception {
 public:
  explicit EWindowCreationError(std::string message = "Error creating window")
      : Exception(std::move(message)) {}
};

// Failures of file access.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
