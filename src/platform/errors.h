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
// A file that could not be opened or created: the message names the file and
// gives the system's reason, which `reason` also holds alone.
struct FileError : AppError {
  FileError(const std::string& message, std::string why)
      : AppError(message), reason(std::move(why)) {}
  std::string reason;
};
struct FileOpenError : FileError {
  using FileError::FileError;
};
struct FileCreateError : FileError {
  using FileError::FileError;
};
struct WriteError : AppError {
  using AppError::AppError;
};

// The system's text for an error code, in code page 1251, without the trailing line end.
std::string SystemErrorText(unsigned long code);
