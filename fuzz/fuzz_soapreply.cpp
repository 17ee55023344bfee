// Fuzz entry point of the reply reader: the input is the answer of the
// service; the result record is looked for where descriptions put it, and its
// fields are read as the online check reads them.
#include "fuzz/fuzzsupport.h"
#include "network/soapmessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lum::network;
    const SoapReply reply = readReply(lum::fuzz::bytes(data, size));
    if (reply.kind != SoapReply::Body)
        return 0;
    const QList<QStringList> paths = {
        {QString()},
        {QString(), QStringLiteral("result")},
        {QString(), QStringLiteral("return")},
        {QStringLiteral("getTajInfoResponseElement"), QStringLiteral("result")},
        {QString(), QString(), QString()},
    };
    for (const QStringList &path : paths) {
        const XmlNode *result = elementAt(reply.body, path);
        if (!result)
            continue;
        for (const char *field : {"user", "tranKod", "hibaSzoveg", "vizitdijKot", "hibakod", "jogviszony"})
            (void)childText(reply.body, *result, QString::fromLatin1(field));
    }
    return 0;
}
