-- schema of beav.mdb: the intervention code list, supplied with the program.

-- One row per intervention code, with the points of one intervention.
CREATE TABLE "BEAV" (
    "BEAV_KOD" TEXT(5) COLLATE HU,
    "BEAV_NEV" TEXT(255) COLLATE HU,
    "NEMET_PONT" REAL,
    "SPACE19" TEXT(10) COLLATE HU,
    "SPACE20" TEXT(10) COLLATE HU,
    "TIPUS" TEXT(2) COLLATE HU
);
CREATE UNIQUE INDEX "BEAV_BEAV_KOD" ON "BEAV" ("BEAV_KOD");

-- One row per pair of intervention codes that may not be reported together.
CREATE TABLE "Kizarva" (
    "BEAV_KOD1" TEXT(5) COLLATE HU,
    "BEAV_KOD2" TEXT(5) COLLATE HU
);
CREATE INDEX "Kizarva_BEAV_KOD1" ON "Kizarva" ("BEAV_KOD1");
CREATE INDEX "Kizarva_BEAV_KOD2" ON "Kizarva" ("BEAV_KOD2");

-- One row per pair of intervention codes that must be reported together.
CREATE TABLE "Egyutt" (
    "BEAV_KOD1" TEXT(5) COLLATE HU,
    "BEAV_KOD2" TEXT(5) COLLATE HU
);
CREATE INDEX "Egyutt_BEAV_KOD1" ON "Egyutt" ("BEAV_KOD1");
CREATE INDEX "Egyutt_BEAV_KOD2" ON "Egyutt" ("BEAV_KOD2");

-- One row: the number of the official gazette issue of the code list.
CREATE TABLE "KozlonySzam" (
    "Kozlonyszam" TEXT(30) COLLATE HU
);
