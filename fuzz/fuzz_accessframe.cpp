// Fuzz entry point of the Access reader's frames: the input is the payload
// of one frame as the reader's child process sends it (a kind, then its
// values in a QDataStream), decoded as the parent decodes it.
#include "exchange/accessdb.h"
#include "fuzz/fuzzsupport.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<lum::exchange::AccessReaderFrame> frame =
        lum::exchange::decodeAccessReaderFrame(lum::fuzz::bytes(data, size));
    (void)frame;
    return 0;
}
