/*
 * Wraps the option library around Workbench's command line: a constructor builds the translated
 * option description, Create declares the options and stores the parsed arguments, and HasOption
 * and GetOption then look up the stored values by long name. Only the argc/argv constructor calls
 * Create; the other two declare no options, so every query finds nothing.
 */
#include "CmdLineParams.h"

#include <stdexcept>

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/value_semantic.hpp>

#include "Translation.h"

namespace po = boost::program_options;

// Keeps at least half of the default line width for the option descriptions in the help text.
CmdLineParams::CmdLineParams()
    : Description(bp::TranslateText("Allowed options"), po::options_description::m_default_line_length,
                  po::options_description::m_default_line_length / 2) {}

CmdLineParams::CmdLineParams(int argc, char** argv) : CmdLineParams() { Create(argc, argv); }

CmdLineParams::CmdLineParams(const std::string& /*text*/) : CmdLineParams() {}

void CmdLineParams::Create(int argc, char** argv) {
    Description.add_options()
        ("setting,s", po::value<std::string>())
        ("cmndir,d", po::value<std::string>())
        ("file,f", po::value<std::string>())
        ("with-python", "enable python interface support")
        ("console,c", "display a console with status information");
    // Words that are no option are dropped: without a positional description
    // the parser keeps them apart from the options, and they are not stored.
    po::store(po::command_line_parser(argc, argv).options(Description).run(), Values);
    po::notify(Values);
}

bool CmdLineParams::HasOption(const std::string& name) const { return Values.count(name) > 0; }

std::string CmdLineParams::GetOption(const std::string& name) const {
    const auto it = Values.find(name);
    if (it == Values.end())
        throw std::runtime_error(bp::FormatTranslated("Option %s not available", name));
    return it->second.as<std::string>();
}
