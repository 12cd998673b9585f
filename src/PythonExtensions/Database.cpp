// cStomachDB for scripts: the pattern database with the same lock and
// atomic saves as Workbench. Scripts have no log and no pattern plugin to
// give it (those arguments take only None); the database then writes its
// messages into a log that keeps nothing.
#include <memory>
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
    ScriptStomachDB() = default;
    ScriptStomachDB(const std::string& file, ILog*, bool flag, bool silent, bool exclusive)
        : DB(std::make_unique<cStomachDB>(file, &Silent, flag, silent, exclusive))
    {
    }

    // The empty database has no file of its own; writing it over another
    // file would replace that database with nothing, so it is refused.
    void Save(const std::string& file) const { open().Save(file); }
    void SaveAsJSON(const std::string& file) const { open().SaveAsJSON(file); }
    void setLog(ILog*)
    {
        if (DB)
            DB->setLog(&Silent);
    }
    void setPatPlugin(cPatPlugin*)
    {
        if (DB)
            DB->setPatPlugin(nullptr);
    }
    unsigned GetNumAnimals() const { return DB ? DB->GetNumAnimals() : 0; }

private:
    const cStomachDB& open() const
    {
        if (!DB)
            throw std::runtime_error("cStomachDB: this database has no file; open one with cStomachDB(file, ...)");
        return *DB;
    }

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
