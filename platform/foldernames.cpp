/*
 * Lists a folder's entries other than folders whose names match one or more wildcards. It reads
 * the directory with POSIX calls, tests each name with wildcardMatches, and sorts the result
 * ignoring case. The matcher stands alone and is used on its own too.
 */
#include "platform/foldernames.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace lum::files {

bool wildcardMatches(QStringView wildcard, QStringView name, Qt::CaseSensitivity cs)
{
    const auto same = [cs](QChar a, QChar b) {
        return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
    };
    // On a mismatch after a '*', that star takes one character more; an
    // earlier star never needs to, so the match stays linear in practice.
    qsizetype w = 0, n = 0, star = -1, starName = 0;
    // Example: "*.txt" against "a.txt". The star is noted, then 'a' fails against '.', so the star
    // takes 'a' and matching resumes at ".txt", ending with w at the wildcard's end. An empty name
    // matches only an empty wildcard or one made of stars.
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard[w] == u'*') {
            star = w++;
            starName = n;
        } else if (w < wildcard.size() && (wildcard[w] == u'?' || same(wildcard[w], name[n]))) {
            ++w;
            ++n;
        } else if (star >= 0) {
            w = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard[w] == u'*')
        ++w;
    return w == wildcard.size();
}

QStringList filesMatching(const QString &folder, QStringView wildcard)
{
    return filesMatching(folder, QStringList{wildcard.toString()});
}

QStringList filesMatching(const QString &folder, const QStringList &wildcards)
{
    QStringList names;
    // An empty folder name reads the process's current directory.
    DIR *dir = ::opendir(folder.isEmpty() ? "." : QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (std::none_of(wildcards.begin(), wildcards.end(),
                         [&](const QString &wildcard) { return wildcardMatches(wildcard, name); }))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Links, and file systems that give no type, are asked with fstatat, which follows links.
        // A link to a folder is skipped and a dangling link is listed. The "." and ".." entries
        // are folders, so they are never listed.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isFolder)
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Ties in the case-ignoring order are broken by exact comparison, so "A.txt" and "a.txt"
        // always come in the same order.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace lum::files
