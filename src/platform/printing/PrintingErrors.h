#pragma once
// Exceptions of the printing layer; what() is GBK text.
#include <stdexcept>
#include <string>

namespace quillmark::printing {

class EPrintingError : public std::runtime_error {
public:
    explicit EPrintingError(const std::string &message) : std::runtime_error(message) {}
};

// The print server cannot be reached or gave no answer in time.
class EPrintServerError : public EPrintingError { using EPrintingError::EPrintingError; };
// No printer is selected, or the named printer does not exist.
class EPrinterNotFound : public EPrintingError { using EPrintingError::EPrintingError; };
// The print server refused a job (or a document of it).
class EPrintJobError : public EPrintingError { using EPrintingError::EPrintingError; };

} // namespace quillmark::printing
