// Runs one conversion in a process of its own, for the tests that kill it
// or fill its disk:
//   konvertal_driver dos WORKFOLDER DOSFOLDER ROWS   (ROWS: ticked rows, e.g. 0125)
//   konvertal_driver v1 WORKFOLDER FOLDER [NOW]        (NOW: the clock, yyyyMMddHHmmss)
//   konvertal_driver access WORKFOLDER READER   (the start's conversion of Access files; READER: the program
//                                                that reads them)
// Prints the closing message; exits 0 when the run finished, 1 when it failed.
#include "data/database.h"
#include "exchange/accessconversion.h"
#include "exchange/accessdb.h"
#include "exchange/konvertal.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <optional>

using namespace lum::exchange;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    lum::data::setWorkingFolder(args.at(2));
    KonvResult r;
    KonvMessage m;
    if (args.at(1) == QLatin1String("dos") && args.size() == 5) {
        std::array<bool, kKonvRows> ticked{};
        for (const QChar c : args.at(4))
            ticked[c.digitValue()] = true;
        r = runDosConversion(args.at(3), ticked, {});
        m = dosRunMessage(r);
    } else if (args.at(1) == QLatin1String("v1")) {
        std::optional<lum::clock::FixedClock> clock;
        if (args.size() > 4)
            clock.emplace(QDateTime::fromString(args.at(4), QStringLiteral("yyyyMMddHHmmss")));
        r = runVersion1Conversion(args.at(3), {});
        m = version1RunMessage(r);
    } else if (args.at(1) == QLatin1String("access")) {
        setAccessReaderProgram(args.at(3));
        const QList<ConversionReport> reports = convertAccessFilesOfWorkingFolder();
        lum::data::closeAll();
        QTextStream(stdout) << conversionMessage(reports) << '\n';
        const bool converted =
            std::all_of(reports.begin(), reports.end(), [](const ConversionReport &c) { return c.converted(); });
        return converted ? 0 : 1;
    } else {
        return 2;
    }
    lum::data::closeAll();
    QTextStream(stdout) << m.text << '\n';
    return r.failed ? 1 : 0;
}
