#pragma once

#include <QString>

namespace lum::data {

// Prepares a fresh working folder: every supplied database file created with
// its schema (empty tables, as a new installation ships them). With sample,
// the invented sample data set is loaded too, with a setup.ini of its own.
// Refuses a folder that already holds any of the database files, so that no
// data is ever overwritten.
// Returns the empty text on success, otherwise what went wrong.
QString initWorkingFolder(const QString &folder, bool sample);

// Loads the sample data set into the database files of a folder.
void loadSampleData(const QString &folder);

} // namespace lum::data
