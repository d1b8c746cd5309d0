#pragma once
// Exceptions of the report pack. what() is GBK text.
#include <stdexcept>
#include <string>

namespace quillmark::pack {

class ERaveError : public std::runtime_error {
public:
    explicit ERaveError(const std::string &message) : std::runtime_error(message) {}
};

// A component name that is not an identifier or is taken (also a connection name in use).
class ERaveNameError : public ERaveError { using ERaveError::ERaveError; };
// A component of the wrong kind where a certain kind is required (parent loops included).
class ERaveClassError : public ERaveError { using ERaveError::ERaveError; };
// A template file that cannot be read, parsed or understood; the message names the file.
class ERaveTemplateError : public ERaveError { using ERaveError::ERaveError; };
// A picture file that cannot be loaded.
class ERaveImageError : public ERaveError { using ERaveError::ERaveError; };
// Project state errors (no open project, unknown report ...).
class ERaveProjectError : public ERaveError { using ERaveError::ERaveError; };

} // namespace quillmark::pack
