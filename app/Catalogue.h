// The catalogue as the main window holds it: the database list owns the
// records; every other list of records refers to them.
#pragma once

#include "catalogue/Database.h"
#include "catalogue/MidiFile.h"
#include "catalogue/MyStringList.h"

#include <vector>

namespace tcr {

using RecordList = TMidiFileList;            // owns its records
using RecordRefs = std::vector<TMidiFile*>;  // refers to records of a RecordList

} // namespace tcr
