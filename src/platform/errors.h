// Failures that reach the application's general error box. Messages are 1251 text.
#pragma once
#include <stdexcept>
#include <string>

struct AppError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct RegistryError : AppError {
  using AppError::AppError;
};
// A file that could not be opened, created or written: the message names the
// file and gives the system's reason, which `reason` also holds alone, and
// `code` as the system's error code (0 where none is known).
struct FileError : AppError {
  FileError(const std::string& message, std::string why, unsigned long error = 0)
      : AppError(message), reason(std::move(why)), code(error) {}
  std::string reason;
  unsigned long code;
};
struct FileOpenError : FileError {
  using FileError::FileError;
};
struct FileCreateError : FileError {
  using FileError::FileError;
};
// The platform's "Stream write error", with the system's reason beside it.
struct WriteError : FileError {
  using FileError::FileError;
};

// The system's text for an error code, in code page 1251, without the trailing line end.
std::string SystemErrorText(unsigned long code);
