// Fuzz entry point of the service-description reader: the input is the
// description of one document, read with the request the online check makes
// (the service, its port, Login and getTajInfo with its result record); the
// request envelopes of what it read are then made.
#include "fuzz/fuzzsupport.h"
#include "network/soapmessage.h"
#include "network/wsdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lum::network;
    WsdlRequest request;
    request.service = QStringLiteral("TAJInfo");
    request.port = QStringLiteral("TAJInfoSoapHttpPort");
    request.operations = QStringList{QStringLiteral("Login"), QStringLiteral("getTajInfo")};
    request.resultOperation = QStringLiteral("getTajInfo");
    request.resultType = QStringLiteral("TAJInfoReturn");
    QString why;
    const std::optional<WsdlService> service = readWsdl(lum::fuzz::bytes(data, size), request, &why);
    if (!service)
        return 0;
    const MyHeaders headers{QStringLiteral("dr.teszt"), QStringLiteral("jelszó")};
    for (const WsdlOperation &operation : service->operations) {
        const qsizetype inputs = operation.inputCount();
        QStringList values;
        for (qsizetype i = 0; i < qMin<qsizetype>(inputs, 15); ++i)
            values << QString::number(i);
        (void)requestEnvelope(operation, values, headers);
    }
    return 0;
}
