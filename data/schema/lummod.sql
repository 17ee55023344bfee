-- schema of lummod.mdb: the code tables that each installation maintains.
--
-- The maintenance frames read and write these tables by column position and
-- the DOS conversion appends rows by position, so the column order is part of
-- the format. Codes are not declared unique: the frames refuse a duplicate
-- doctor code or key binding on New, nothing more.

-- One row per postcode and place (a postcode may name several places).
CREATE TABLE "IRSZ" (
    "IRSZ" TEXT(4) COLLATE HU,
    "Nev" TEXT(30) COLLATE HU
);
CREATE INDEX "IRSZ_IRSZ" ON "IRSZ" ("IRSZ");

-- One row per specialist unit, with its forints-per-point multiplier.
CREATE TABLE "SZAKREND" (
    "REND_KOD" TEXT(9) COLLATE HU,
    "REND_NEV" TEXT(30) COLLATE HU,
    "SZORZO" REAL,
    "S" TEXT(1) COLLATE HU,
    "ST" TEXT(2) COLLATE HU,
    "ORVOSKOD" TEXT(4) COLLATE HU,
    "NORV" TEXT(4) COLLATE HU,
    "GOND" TEXT(4) COLLATE HU,
    "NGOND" TEXT(4) COLLATE HU
);
CREATE INDEX "SZAKREND_REND_KOD" ON "SZAKREND" ("REND_KOD");

-- One row per doctor, by stamp number.
CREATE TABLE "ORVOSOK" (
    "ORVKOD" TEXT(5) COLLATE HU,
    "NEV" TEXT(30) COLLATE HU,
    "KOD" INTEGER,
    "BEOSZTAS" TEXT(30) COLLATE HU,
    "RANG" TEXT(30) COLLATE HU
);
CREATE INDEX "ORVOSOK_ORVKOD" ON "ORVOSOK" ("ORVKOD");

-- One row per citizenship: country name, the code patients carry ("HUN"),
-- and the country's EU code where it has one.
CREATE TABLE "ALLAMPOL" (
    "ORSZAG" TEXT(37) COLLATE HU,
    "ROV" TEXT(3) COLLATE HU,
    "EUKOD" TEXT(2) COLLATE HU
);
CREATE INDEX "ALLAMPOL_ROV" ON "ALLAMPOL" ("ROV");

-- One row per referrer.
CREATE TABLE "BEKULDO" (
    "KOD" TEXT(9) COLLATE HU,
    "NEV" TEXT(65) COLLATE HU
);
CREATE INDEX "BEKULDO_KOD" ON "BEKULDO" ("KOD");

-- One row per bound function key: "F2 - 113" ... "F9 - 120" and the
-- intervention code that the key fetches.
CREATE TABLE "FUNKCIO" (
    "FUNKCIO" TEXT(8) COLLATE HU,
    "BEAVKOD" TEXT(5) COLLATE HU
);
CREATE INDEX "FUNKCIO_FUNKCIO" ON "FUNKCIO" ("FUNKCIO");

-- One row per drug of the provider's own list.
CREATE TABLE "Gyogyszer" (
    "Forma" TEXT(10) COLLATE HU,
    "Nev" TEXT(100) COLLATE HU,
    "Sz" TEXT(4) COLLATE HU,
    "Mennyiseg" TEXT(5) COLLATE HU,
    "Alkalmazas" TEXT(50) COLLATE HU,
    "TTT" TEXT(9) COLLATE HU
);
CREATE INDEX "Gyogyszer_Nev" ON "Gyogyszer" ("Nev");
