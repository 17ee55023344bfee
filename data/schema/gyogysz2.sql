-- schema of gyogysz2.mdb: the official drug list as the fund publishes it.
-- The program only browses it; a downloaded copy replaces the whole file.

-- One row per drug product of the published list, by its TTT code.
CREATE TABLE "gyogysz" (
    "TTT" TEXT(9) COLLATE HU,
    "NEV" TEXT(100) COLLATE HU,
    "KISZ" TEXT(50) COLLATE HU,           -- pack size and form
    "ATC" TEXT(7) COLLATE HU,
    "HATOANYAG" TEXT(100) COLLATE HU,     -- active substance
    "KIADHAT" TEXT(4) COLLATE HU,         -- dispensing class
    "FOGYAR" REAL                         -- consumer price, forints
);
CREATE INDEX "gyogysz_TTT" ON "gyogysz" ("TTT");
CREATE INDEX "gyogysz_NEV" ON "gyogysz" ("NEV");
