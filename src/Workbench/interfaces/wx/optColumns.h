#pragma once
// Option pages whose values name columns of the external table. Every value
// a component stores goes into the column of its name, so two components
// given one column would lose one of the values without a word; before any
// page stores anything, the options dialog compares the columns these pages
// would use after OK. A page takes part by deriving from one of these
// besides optPanel; the dialog finds them with dynamic_cast.

#include <string>
#include <vector>

#include "HostVisibility.h"

class BP_VISIBLE IColumnPage {
public:
    struct ColumnUse {
        std::string AfterOK;  // what the page's field shows now
        std::string Stored;   // what the component uses now
    };

    virtual ~IColumnPage() {}
    // One entry per column the page names; empty names are the page's own
    // business and are passed over.
    virtual std::vector<ColumnUse> ColumnUses() const = 0;
};

// The connector's page: its key columns, and how its table matches a name
// to a column.
class BP_VISIBLE IKeyColumnPage : public IColumnPage {
public:
    // True when the table takes both names for one column.
    virtual bool SameColumn(const std::string& a, const std::string& b) const = 0;
};
