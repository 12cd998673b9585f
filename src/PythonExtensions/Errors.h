#pragma once
// Errors the module raises beyond Boost.Python's standard translation.

#include <stdexcept>
#include <string>

namespace bellyprint {

// A file that is not there: raised as bellyprint.FileNotFound, which scripts
// catch as OSError (IOError) or as RuntimeError, with the loader's text.
class missing_file : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool fileExists(const std::string& file);

// Runs a loader; when it fails because the file does not exist, its error
// becomes a missing_file with the same text.
template <class Load>
auto loadingFile(const std::string& file, Load load) -> decltype(load())
{
    try {
        return load();
    } catch (const std::runtime_error& e) {
        if (!fileExists(file))
            throw missing_file(e.what());
        throw;
    }
}

}  // namespace bellyprint
