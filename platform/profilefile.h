#pragma once

#include <QList>
#include <QString>

// Windows profile files ("ini" files): named sections of "key=value" lines,
// Windows-1250 text with CR LF line ends. Our own reader and writer with the
// behaviour of the Windows profile-file service, because the program's files
// must stay readable and byte-stable for the people who edit them by hand
// (QSettings would reorder keys and re-encode values).
//
// Reading rules:
// - Section and key names match without regard to letter case. A section
//   whose name stands more than once ("[ZUDAK]" and later "[zudak]") is one
//   section: its keys are looked up in every place, the first place first.
// - Blanks (spaces and tabs) around a section name inside its brackets, around
//   a key name and around a value are not part of them, as with the Windows
//   service: "  TOP = 120 " reads as key TOP with the value "120". A value
//   written with leading or trailing blanks therefore reads back without them.
//   Quotes are not special: a value reads back exactly as it was written.
// - The first matching section and, inside it, the first matching key count.
// - A line whose first non-blank character is ';' is a comment, a line without
//   '=' is not a key; both stay as they are when other lines are written (a
//   section replacement removes those inside its section).
// - Lines may end in CR LF or LF alone; a missing or unreadable file reads as
//   having no sections.
// - A UTF-8 byte-order mark at the start is skipped. A file that is valid
//   UTF-8 and holds letters beyond ASCII (saved by an editor that does not
//   know the code page) is read as UTF-8, and the next write puts the whole
//   file back into Windows-1250. The code page is guessed when the program
//   first reads the file, and again only when someone else has changed it
//   since: across the program's own writes a file keeps the code page it was
//   read in (a write that removes the only bytes that were not UTF-8 does not
//   turn Windows-1250 letters elsewhere into UTF-8 ones).
// - Values are returned whole, whatever their length.
//
// Writing rules:
// - Every write reads the file anew, changes only the lines it has to and
//   writes the whole file to a temporary file in the same folder that then
//   replaces the old one (replacefile.h), so a failed write never leaves half a
//   file and every other line keeps its bytes (line ends included); temporary
//   files of an interrupted earlier write are removed. New lines end in CR LF;
//   characters that Windows-1250 cannot hold are written as '?'. A line
//   written after a last line that had no line feed (none, or a bare CR)
//   starts on a line of its own: that last line gets CR LF.
// - A file that is created gets the permissions rw------- (owner only); an
//   existing file keeps its permissions.
// - A write returns false when the file could not be read (it exists but is
//   unreadable, or is a folder) or written, and when a name or value holds a
//   line break or a name holds characters that would change the line's meaning
//   ('=' in a key, ']' in a section, a leading '[' or ';', or an empty name).
//   Nothing is changed then.
namespace lum::profile {

struct Entry {
    QString key;
    QString value;
};

// The value of the key, or the default when the file, the section or the key
// is missing. A key that is present with nothing after its "=" reads as "".
QString readString(const QString &file, const QString &section, const QString &key,
                   const QString &defaultValue = QString());

// Sets one key: replaces the value of the key (its line is rewritten with the
// key name as given), or appends the key at the end of the section; creates
// the file and the section (at the end of the file) when they are missing.
bool writeString(const QString &file, const QString &section, const QString &key,
                 const QString &value);

// Replaces the section's content: every line that the section holds (keys,
// comments) is removed, and the entries are written in the given order where
// the section first stood; later places of the same section are removed whole. Blank lines at the end of the section stay, so the layout
// towards the next section does not change. Creates the file and the section
// (at the end of the file) when they are missing. Other sections are untouched.
bool writeSection(const QString &file, const QString &section, const QList<Entry> &entries);

} // namespace lum::profile
