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
struct FileOpenError : AppError {
  using AppError::AppError;
};
struct FileCreateError : AppError {
  using AppError::AppError;
};
struct WriteError : AppError {
  using AppError::AppError;
};

// The system's text for an error code, in code page 1251, without the trailing line end.
std::string SystemErrorText(unsigned long code);
