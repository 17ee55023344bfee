// Runs one report in a process of its own, for the tests that kill it:
//   report_driver weekly|regular|correction|eu WORKFOLDER OUTFOLDER [TAG]
// The date is fixed (2010.02.22) and the archiver is a stand-in whose archive
// is made of the report's bytes (and TAG: two runs of the same report then
// differ in their archives alone, as a real archiver's dates make them). Exits 0 when the run delivered its report,
// 1 when it did not (its messages on the standard output).
#include "data/database.h"
#include "fundreport/eureport.h"
#include "fundreport/regular.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/mounts.h"
#include "platform/process.h"
#include "sickpay/weekly.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    // The output folder fixed first, as the report window fixes it when it
    // opens: what lies there is known before the run touches a file.
    const lum::mounts::FixedFolder out(args.at(3) + u'/');
    lum::data::setWorkingFolder(args.at(2));
    const QString kind = args.at(1);
    const QByteArray tag = args.value(4).toUtf8();
    const lum::clock::FixedClock clock(QDateTime(QDate(2010, 2, 22), QTime(9, 0)));
    lum::ui::Script script;
    const lum::process::StarterOverride archiver([tag](const lum::process::StartRequest &r) {
        if (r.arguments.value(0) != u"a")
            return r.arguments.value(0) == u"t";
        QFile report(QDir(r.workingDirectory).filePath(r.arguments.value(5)));
        QFile archive(QDir(r.workingDirectory).filePath(r.arguments.value(4)));
        return report.open(QIODevice::ReadOnly) && archive.open(QIODevice::WriteOnly)
               && archive.write("ARJ " + tag + report.readAll()) > 0;
    });
    bool delivered = false;
    if (kind == u"weekly") {
        const lum::sickpay::Checked checked = lum::sickpay::checkInput(
            {QStringLiteral("0"), QStringLiteral("120101001"), QStringLiteral("12345"), QString(),
             QStringLiteral("2010"), QStringLiteral("07")});
        if (!checked.input)
            return 2;
        const lum::sickpay::RunResult r = lum::sickpay::runReport(*checked.input, out, QDate(2010, 2, 22));
        delivered = r.end == lum::sickpay::RunEnd::Done;
        QTextStream(stdout) << r.message << '\n';
    } else if (kind == u"eu") {
        const lum::fundreport::EuRunResult r = lum::fundreport::runEuReport(QStringLiteral("2010.01"), out, {});
        delivered = r.end == lum::fundreport::RunEnd::Delivered;
    } else {
        const QString month = QStringLiteral("2010.01");
        const lum::fundreport::RunResult r =
            kind == u"correction"
                ? lum::fundreport::runCorrectionReport(month, month, QStringLiteral("2010.02"), out, {})
                : lum::fundreport::runRegularReport(month, month, out, {});
        delivered = r.end == lum::fundreport::RunEnd::Delivered;
    }
    lum::data::closeAll();
    QTextStream(stdout) << script.texts().join(u'\n') << '\n';
    return delivered ? 0 : 1;
}
