#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace lum::print {
class qcPrinter;
}

// The eight printed statistics and lists of the statistics window. Each one
// selects with SQL over the indexed columns of the working folder's files
// (typed values always bound) and composes its lines into the window's print
// document; the window previews the document afterwards.
//
// Database failures reach the caller as lum::data::DbError; runReport() turns
// them into a message and a refused preview. The lists' own messages (an
// empty selection, an unknown TAJ) go through lum::ui::msgBox.
namespace lum::statistics {

// The eleven payment categories, in the order of the category boxes.
inline const std::array<QString, 11> kCategories = {
    QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
    QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("09"), QStringLiteral("0A"),
    QStringLiteral("0D"), QStringLiteral("0E"), QStringLiteral("61"),
};
// The empty texts of the date and month masks.
inline const QString kEmptyDay = QStringLiteral("    .  .  .");
inline const QString kEmptyMonth = QStringLiteral("    .  ");

// Whether any box from..to (inclusive) is ticked.
bool ter_ell(const std::array<bool, 11> &boxes, int from, int to);
// The categories a traffic list selects: all eleven when the all-categories
// box is ticked, else those of the ticked boxes in box order; empty when none.
QStringList selectedCategories(const std::array<bool, 11> &boxes, bool allCategories);
// The day interval of the first frame: both texts real dates, from <= to.
bool intervalValid(const QString &fromDay, const QString &toDay);
// A payment category typed into the second frame (trimmed, exact case).
bool categoryCodeValid(const QString &typed);

// Fields of the first frame (modes 1 and 5): days as typed "yyyy.mm.dd.",
// the code range as typed (units in mode 1, referrers in mode 5).
struct DaySelection {
    QStringList categories;
    QString fromDay, toDay;
    QString fromCode, toCode;
};
// Fields of the second frame (modes 2 to 4): months "yyyy.mm", the code range
// (referrers in mode 3, units in mode 4) and the payment category as typed.
struct MonthSelection {
    QString fromMonth, toMonth;
    QString fromCode, toCode;
    QString category;
};
// Fields of the third frame (modes 6 to 8): months, the unit code (the TAJ
// number in mode 6) and the all-units box (mode 8).
struct UnitSelection {
    QString fromMonth, toMonth;
    QString code;
    bool allUnits = false;
};

// Called as the list advances (value of maximum); the window moves its
// progress bar and lets pending events run.
using Progress = std::function<void(int value, int maximum)>;

// Page set-up of every list: emptied document, margins in millimetres, the
// page number and count at the top right of every page.
void pageSetUp(print::qcPrinter &doc);
// Document set-up shared by every list: page header with the page number and
// count, margins in millimetres, and the four opening lines with the title.
void reportSetUp(print::qcPrinter &doc, double bodySize, const QString &title);

void BetForg_naplo_Nyom(print::qcPrinter &doc, const DaySelection &sel, const Progress &progress = {});
void Rend_teljesites_nyom(print::qcPrinter &doc);
void Bekuldok_havi_nyom(print::qcPrinter &doc, const MonthSelection &sel, const Progress &progress = {});
void Elvegz_beav_nyom(print::qcPrinter &doc, const MonthSelection &sel, const Progress &progress = {});
void Bekuldok_lumaren_nyom(print::qcPrinter &doc, const DaySelection &sel, const Progress &progress = {});
void Egyeni_koltseg_nyom(print::qcPrinter &doc, const UnitSelection &sel, const Progress &progress = {});
void Ossz_lista_nyom(print::qcPrinter &doc, const UnitSelection &sel, const Progress &progress = {});
void VizDijStat_Nyom(print::qcPrinter &doc, const UnitSelection &sel, const Progress &progress = {});

// The inputs of one run, whichever frame the mode uses.
struct RunFields {
    DaySelection days;
    MonthSelection months;
    UnitSelection unit;
};

// The lists of the window, numbered by the mode the statistics menus write
// into it.
enum class StatList {
    TrafficLog = 1,
    PerformanceTitle = 2,
    ReferrerSummary = 3,
    InterventionsByUnit = 4,
    ReferrerList = 5,
    CostStatement = 6,
    CombinedList = 7,
    VisitFees = 8,
};
// The frame of the window whose fields a list reads and whose button runs it.
enum class StatFrame {
    Days,   // betnaploFrame: categories, days, code range; the window closes after the run
    Months, // haviosszFrame: months, code range, payment category
    Unit,   // egyeniFrame: months, one unit (or TAJ)
};
struct StatListEntry {
    StatList list;
    StatFrame frame;
    void (*compose)(print::qcPrinter &doc, const RunFields &fields, const Progress &progress);
};
// Every list, in mode order.
const std::vector<StatListEntry> &statLists();
// The list of a mode; null for a mode no list has.
const StatListEntry *statListOf(int mode);

// Composes the list of a mode. A database error stops the list and is
// reported ("Hiba lépett fel a nyomtatás során!" with its number); the
// result is then false and the document must not be previewed.
bool runReport(int mode, print::qcPrinter &doc, const RunFields &fields, const Progress &progress = {});

} // namespace lum::statistics
