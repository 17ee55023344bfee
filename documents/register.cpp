#include "documents/register.h"

#include "documents/notice.h"

namespace lum::documents {

void registerDocuments()
{
    registerNoticeHooks();
}

} // namespace lum::documents
