-- schema of diagnos.mdb: the BNO diagnosis codes, supplied with the program.

-- One row per BNO code; the columns after the name (sex and age limits,
-- flags) are only shown in grids.
CREATE TABLE "DIAGNOS" (
    "D_KOD" TEXT(5) COLLATE HU,
    "D_NEV" TEXT(255) COLLATE HU,
    "D_NEM" TEXT(1) COLLATE HU,
    "D_ALSO" INTEGER,
    "D_FELSO" INTEGER,
    "FLAG" TEXT(1) COLLATE HU,
    "D_JEL" TEXT(1) COLLATE HU
);
CREATE UNIQUE INDEX "DIAGNOS_D_KOD" ON "DIAGNOS" ("D_KOD");
