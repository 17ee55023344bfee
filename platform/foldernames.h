#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The names in a folder that a wildcard matches, as QDir's name filters
// match them, without what QDir costs: it compiles each filter into a
// regular expression at every listing and reads every entry's details. The
// runs' bookkeeping lists its folders for its temporaries, notes and marks
// dozens of times a run.
namespace lum::files {

// Whether the name matches the wildcard: '*' any run of characters, '?' any
// one; every other character stands for itself, compared as the case says.
bool wildcardMatches(QStringView wildcard, QStringView name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// The names of the folder's entries other than folders (hidden ones,
// links, pipes and the like too) that the wildcard matches, as
// QDir::entryList({wildcard}, QDir::Files | QDir::Hidden | QDir::System)
// gives them: case ignored in the match and in the order, a link counted as
// what it points at. Nothing when the folder cannot be read.
QStringList filesMatching(const QString &folder, QStringView wildcard);
// The same for several wildcards: each name once, whichever it matches.
QStringList filesMatching(const QString &folder, const QStringList &wildcards);

} // namespace lum::files
