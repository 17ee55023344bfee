#include "exchange/register.h"

namespace lum::exchange {

void registerWindows()
{
}

} // namespace lum::exchange
