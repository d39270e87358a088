#pragma once
// The base data dictionaries without a window: departments (section), scan
// techniques (MR_checkjs), scan sequences (MR_checkxl), contrast agents
// (MR_zyj) and the requesting doctors (doctor), each keyed by a typed text.
#include "listeditstore.h"

#include <memory>

// The four two-column dictionaries: one key, one description each.
enum class Dictionary { Departments, ScanTechniques, ScanSequences, ContrastAgents };

// A dictionary's table, listing every row (key, description).
ListTable DictionaryTable(Dictionary which);
// The column of its description.
QString DictionaryNameColumn(Dictionary which);
// The store of a dictionary. A department given a new number carries its
// doctors along in the same transaction, or nothing changes.
std::shared_ptr<const ListTableStore> DictionaryStore(Dictionary which);

// The doctors with their department's name and number; doctors whose
// department is gone, or who have none, are listed with an empty name.
ListTable DoctorsTable();
// The departments as list entries: those numbered by a plain 32-bit decimal.
QueryResult ReadDepartmentEntries(IdEntries *entries);
// The doctor rows (dcid, dcname, ksid): every one, or those of department
// `ksid` (bound as typed).
QueryResult ReadDoctors();
QueryResult ReadDoctorsOfDepartment(const QString &ksid);
