#pragma once

#include <QString>

// Code-to-name look-ups of the entry window: one indexed read of a code table
// per call. A code that is not in its table gives a single blank as name,
// 0 points and the multiplier 1. Five of them leave their result in a shared
// value that the caller reads right after the call (and also return it).
namespace lum::sheet {

struct LookupValues {
    QString RendNev;          // name of a unit
    double RendSzorzo = 0;    // forints per point of a unit
    QString BeavNev;          // name of an intervention
    double BeavPont = 0;      // points of an intervention
    QString DiagNev;          // name of a BNO diagnosis
    QString BekuldoNev;       // name of a referrer
};
// The shared results of the last look-ups.
LookupValues &lookupValues();

QString Visszaad_szakrend(const QString &code);
double Visszaad_szakrend_szorzo(const QString &code);
// Sets BeavNev and BeavPont; returns BeavNev.
QString Visszaad_beav(const QString &code);
QString Visszaad_Diagnos(const QString &code);
// With an empty BEKULDO table the previous name stays.
QString Visszaad_bekuldo(const QString &code);
// The doctor's name, " " when missing, the empty text when ORVOSOK has no row.
QString Visszaad_orvos(const QString &code);

// The description of a visit-fee code / payment mode, or the empty text.
QString Visszaad_VizDijNev(const QString &code);
QString Visszaad_VizDijFizModNev(const QString &code);

} // namespace lum::sheet
