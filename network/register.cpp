#include "network/register.h"

namespace lum::network {

void registerWindows()
{
}

} // namespace lum::network
