#pragma once
#include <string>

// One table of the catalogue.
struct Table_Value {
    std::string ID;         // "_id"
    std::string Name;       // "tblname"
    std::string Boot_Value; // "tblbet_value", as the server sent it
};
