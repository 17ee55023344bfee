-- Biztell.mdb: log of the online insurance-status checks.

-- One online check: the date, the service's transaction code, the TAJ sent
-- and the answer; Adatlap is the sheet stored with this transaction code.
-- The start-up format check looks for the column named exactly "TAJ".
CREATE TABLE "Tranzakciok" (
    "Datum" TEXT(20) COLLATE HU,        -- date of the check as system short-date text
    "Kod" TEXT(50) COLLATE HU,
    "TAJ" TEXT(9) COLLATE HU,
    "Jogviszony" TEXT(10) COLLATE HU,
    "Hiba" TEXT COLLATE HU,
    "Adatlap" TEXT(10) COLLATE HU
);
CREATE INDEX "Tranzakciok_Kod" ON "Tranzakciok" ("Kod");
CREATE INDEX "Tranzakciok_TAJ" ON "Tranzakciok" ("TAJ");
