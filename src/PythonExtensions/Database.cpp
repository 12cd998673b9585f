// cStomachDB for scripts: the pattern database with the same lock and
// atomic saves as Workbench. Scripts have no log and no pattern plugin to
// give it (those arguments take only None); the database then writes its
// messages into a log that keeps nothing.
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/python.hpp>

#include "ILog.h"
#include "Log.h"
#include "PatPlugin.h"
#include "Registrations.h"
#include "StomachDB.h"

namespace py = boost::python;

namespace bellyprint {

class ScriptStomachDB {
public:
    // The empty database: no animals and no file.
    ScriptStomachDB() : DB(std::make_unique<cStomachDB>()) { DB->setLog(&Silent); }
    ScriptStomachDB(const std::string& file, ILog*, bool flag, bool silent, bool exclusive)
        : DB(std::make_unique<cStomachDB>(file, &Silent, flag, silent, exclusive))
    {
    }

    // The empty database is written to the file the script names; it has
    // no file of its own to save to.
    void Save(const std::string& file) const
    {
        if (file.empty() && DB->GetFileName().empty())
            throw std::runtime_error("cStomachDB: this database has no file; name the file to save it to");
        DB->Save(file);
    }
    void SaveAsJSON(const std::string& file) const { DB->SaveAsJSON(file); }
    void setLog(ILog*) { DB->setLog(&Silent); }
    void setPatPlugin(cPatPlugin*) { DB->setPatPlugin(nullptr); }
    unsigned GetNumAnimals() const { return DB->GetNumAnimals(); }

private:
    cSilentLog Silent;  // declared first: the database logs until its end
    std::unique_ptr<cStomachDB> DB;
};

}  // namespace bellyprint

void bellyprint::RegisterDatabase()
{
    py::class_<ScriptStomachDB, boost::noncopyable>("cStomachDB")
        .def(py::init<std::string, ILog*, bool, bool, bool>())
        .def("Save", &ScriptStomachDB::Save)
        .def("SaveAsJSON", &ScriptStomachDB::SaveAsJSON)
        .def("setLog", &ScriptStomachDB::setLog)
        .def("setPatPlugin", &ScriptStomachDB::setPatPlugin)
        .def("GetNumAnimals", &ScriptStomachDB::GetNumAnimals);
}
