#include "exchange/register.h"
#include "exchange/akvo.h"

namespace lum::exchange {

void registerWindows()
{
    registerPracticeSystem();
}

} // namespace lum::exchange
