-- AKVO.mdb stand-in: the tables and columns of the practice system's
-- database that this program reads or writes. The real file belongs to the
-- practice system; this schema serves the tests.

-- A provider of the practice system; persons are kept per provider.
CREATE TABLE "SZOLGALTATO" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "NEV" TEXT(100) COLLATE HU,
    "ORVOSKOD" TEXT(5) COLLATE HU,
    "ANTSZKOD" TEXT(9) COLLATE HU
);
CREATE INDEX "SZOLGALTATO_ORVOSKOD" ON "SZOLGALTATO" ("ORVOSKOD");
CREATE INDEX "SZOLGALTATO_ANTSZKOD" ON "SZOLGALTATO" ("ANTSZKOD");

-- A citizenship: its key and its three-letter code ("HUN").
CREATE TABLE "ALLAMPOLGARSAG" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "KOD" TEXT(3) COLLATE HU
);
CREATE INDEX "ALLAMPOLGARSAG_KOD" ON "ALLAMPOLGARSAG" ("KOD");

-- A person under one provider, with the provider's card number.
CREATE TABLE "SZEMELY" (
    "TAJTIP" TEXT(50) COLLATE HU,
    "TAJ" TEXT(9) COLLATE HU,
    "NEV" TEXT(30) COLLATE HU,
    "IDALLPOLG" INTEGER,
    "ANYJANEVE" TEXT(30) COLLATE HU,
    "SZULIDO" TEXT(11) COLLATE HU,
    "LHIRSZ" TEXT(4) COLLATE HU,
    "LHVAROS" TEXT(30) COLLATE HU,
    "LHCIM" TEXT(44) COLLATE HU,
    "KOZGYOGY" TEXT(30) COLLATE HU,
    "TOROLVE" INTEGER,
    "IDSZOLGALTATO" INTEGER,
    "KARTONSZAM" INTEGER
);
CREATE INDEX "SZEMELY_TAJ_IDSZOLGALTATO" ON "SZEMELY" ("TAJ", "IDSZOLGALTATO");
CREATE INDEX "SZEMELY_IDSZOLGALTATO_KARTONSZAM" ON "SZEMELY" ("IDSZOLGALTATO", "KARTONSZAM");

-- The institution of the practice system; its first row gives the seat
-- address printed on the visit-fee receipt.
CREATE TABLE "Intezet" (
    "SzekhelyIrsz" TEXT(4) COLLATE HU,
    "SzekhelyCity" TEXT(30) COLLATE HU,
    "SzekhelyCim" TEXT(50) COLLATE HU
);
