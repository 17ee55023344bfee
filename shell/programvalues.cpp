#include "shell/programvalues.h"

#include "platform/mounts.h"

namespace lum::shell {
namespace {
bool g_attunesBe = false;
lum::mounts::FixedFolder g_kimenetiUtvonal;
} // namespace

bool attunesBe() { return g_attunesBe; }
void setAttunesBe(bool on) { g_attunesBe = on; }

QString kimenetiUtvonal() { return g_kimenetiUtvonal.path; }
void setKimenetiUtvonal(const QString &folder) { g_kimenetiUtvonal = lum::mounts::FixedFolder(folder); }
lum::mounts::FixedFolder fixedOutputFolder() { return g_kimenetiUtvonal; }

QString defaultOutputFolder()
{
    // From the mount table, asking only the media themselves and each with
    // a time limit: another mount that does not answer never holds the window.
    const QString root = lum::mounts::firstRemovableMedium(lum::mounts::mountTable());
    if (root.isEmpty())
        return {};
    return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

} // namespace lum::shell
