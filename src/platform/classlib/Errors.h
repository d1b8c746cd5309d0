#pragma once
// Exceptions of the class-library layer.
#include <stdexcept>
#include <string>

namespace quillmark::classlib {

// Base of every class-library exception; what() is GBK text.
class EClassLibError : public std::runtime_error {
public:
    explicit EClassLibError(const std::string &message) : std::runtime_error(message) {}
};

class EConvertError : public EClassLibError { using EClassLibError::EClassLibError; };
class EDatabaseError : public EClassLibError { using EClassLibError::EClassLibError; };
class EXmlError : public EClassLibError { using EClassLibError::EClassLibError; };
class EFileError : public EClassLibError { using EClassLibError::EClassLibError; };
class EListError : public EClassLibError { using EClassLibError::EClassLibError; };
class EComponentError : public EClassLibError { using EClassLibError::EClassLibError; };

} // namespace quillmark::classlib
