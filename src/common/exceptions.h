#pragma once
// The two exception classes the whole suite throws for a missing file and for
// a case an operation does not support.

#include <stdexcept>
#include <string>

class file_not_found : public std::runtime_error {
public:
    explicit file_not_found(const std::string& name)
        : std::runtime_error("Datei " + name + " nicht gefunden!") {}
};

namespace bp {

class not_implemented_exception : public std::runtime_error {
public:
    explicit not_implemented_exception(const std::string& message)
        : std::runtime_error("Not Implemented: " + message) {}
};

}  // namespace bp
