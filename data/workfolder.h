#pragma once

#include <QString>
#include <QStringList>

namespace lum::data {

// Prepares a working folder: every supplied database file that the folder
// does not hold yet is created with its schema (empty tables, as a new
// installation ships them). With sample, the invented sample data set is
// loaded into the files created, and setup.ini gets the sample workstation's
// sheet defaults unless it has them already.
//
// A file that the folder already holds is never touched, so no data is ever
// overwritten: a complete folder is left alone, and a folder that an
// interrupted run left with some of the files is completed by running again.
// Each file is made under a temporary name and takes its own name only when
// whole, so a file under its own name is always complete; a temporary file of
// an interrupted run is removed. The files made are readable by their owner
// only (they will hold patient data).
//
// Returns the empty text on success, otherwise what went wrong. created (when
// given) receives the names of the files made by this run, in order; empty
// for a folder that was complete.
QString initWorkingFolder(const QString &folder, bool sample, QStringList *created = nullptr);

// Loads the sample data set into the database files of a folder.
void loadSampleData(const QString &folder);

} // namespace lum::data
