#pragma once
// Workbench's command line: declares the options, parses the program's
// arguments and answers which options were given. Arguments are taken as
// they come (UTF-8 here), so paths outside ASCII stay whole.

#include <string>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

class CmdLineParams {
public:
    CmdLineParams();
    CmdLineParams(int argc, char** argv);
    // The same empty parser as the default constructor; the text is unused.
    explicit CmdLineParams(const std::string& text);

    // Declares the options and parses the arguments (argv[0] is the program).
    // Throws the option library's errors, which name the option.
    void Create(int argc, char** argv);

    // By long name ("setting", "console", ...).
    bool HasOption(const std::string& name) const;
    bool HasSettingsFile() const { return HasOption("setting"); }
    bool HasCmnDataDir() const { return HasOption("cmndir"); }
    bool HasImageFile() const { return HasOption("file"); }

    // The value; a switch yields "". Throws std::runtime_error
    // "Option <name> not available" when the option was not given.
    std::string GetOption(const std::string& name) const;
    std::string GetSettingsFile() const { return GetOption("setting"); }
    std::string GetCmnDataDir() const { return GetOption("cmndir"); }
    std::string GetImageFile() const { return GetOption("file"); }

private:
    boost::program_options::options_description Description;
    boost::program_options::variables_map Values;
};
