-- osszedata.mdb: the exchange database. Each table has the columns of the
-- lumdata.mdb table of the same name, in the same order and of the same
-- types: the export and the import copy rows column by column by position.
-- Every export empties the tables and fills them again.

-- The exporting workstation's last issued sheet identifier (one row).
CREATE TABLE "AZONOSIT" (
    "End_azon" TEXT(10) COLLATE HU,
    "Tp_naplo" INTEGER
);

-- An exported ambulatory sheet.
CREATE TABLE "BETEG" (
    "Azonosito" TEXT(10) COLLATE HU,
    "PaciensID" INTEGER,
    "Szakrend" TEXT(9) COLLATE HU,
    "Igenylo" TEXT(9) COLLATE HU,
    "BeutaloKelte" TEXT(11) COLLATE HU,   -- date text
    "Orvkod" TEXT(5) COLLATE HU,
    "Naplo" INTEGER,
    "Szem_szam" TEXT(9) COLLATE HU,
    "F_datum" TEXT(11) COLLATE HU,        -- date text
    "F_ido" TEXT(8) COLLATE HU,           -- time text hh:mm:00
    "Terites" TEXT(2) COLLATE HU,
    "Baleset1" TEXT(1) COLLATE HU,
    "Baleset2" TEXT(1) COLLATE HU,
    "Ell_tip" TEXT(1) COLLATE HU,
    "Tova" TEXT(1) COLLATE HU,
    "Labor" TEXT(1) COLLATE HU,
    "Rtg" TEXT(1) COLLATE HU,
    "Ctmr" TEXT(1) COLLATE HU,
    "K_kep" TEXT(1) COLLATE HU,
    "Fizio" TEXT(1) COLLATE HU,
    "Utkltg" TEXT(1) COLLATE HU,
    "Recept" TEXT(2) COLLATE HU,
    "Gyogyseg" TEXT(50) COLLATE HU,
    "Gyogyfurd" TEXT(2) COLLATE HU,
    "Felh1" TEXT(35) COLLATE HU,
    "Felh2" TEXT(35) COLLATE HU,
    "Felh3" TEXT(35) COLLATE HU,
    "Felh4" TEXT(35) COLLATE HU,
    "Felh5" TEXT(35) COLLATE HU,
    "Diag1" TEXT(5) COLLATE HU,
    "Diag2" TEXT(5) COLLATE HU,
    "Diag3" TEXT(5) COLLATE HU,
    "Diag4" TEXT(5) COLLATE HU,
    "Diag5" TEXT(5) COLLATE HU,
    "Jav" TEXT(1) COLLATE HU,
    "Er_azon" TEXT(9) COLLATE HU,
    "Edatum" TEXT(11) COLLATE HU,         -- date text
    "Enaplo" TEXT(8) COLLATE HU,
    "Floppy" INTEGER NOT NULL DEFAULT 0,  -- report flag: in a regular report
    "Floppy2" INTEGER NOT NULL DEFAULT 0, -- report flag: in a correction report
    "NOTE" TEXT COLLATE HU,
    "EU_LAP" TEXT(1) COLLATE HU,
    "BeutOrvos" TEXT(5) COLLATE HU,
    "BeutIndok" TEXT(9) COLLATE HU,
    "TerReszlDij" REAL,
    "ElszNyil" TEXT(2) COLLATE HU,
    "Termen" TEXT(2) COLLATE HU,
    "VizitDij" TEXT(2) COLLATE HU,
    "VizitdijFizMod" TEXT(2) COLLATE HU,
    "VizDijOsszeg" INTEGER,
    -- Filled only by the conversion of the DOS predecessor's sheets.
    "TIPUS" TEXT(2) COLLATE HU,
    "T_DATUM" TEXT(11) COLLATE HU,        -- date text
    "T_IDO" TEXT(8) COLLATE HU,           -- time text
    "BEUT_BNO" TEXT(5) COLLATE HU,
    -- Identifier type of Szem_szam; read by the per-sheet referrer list.
    "Aztip" TEXT(1) COLLATE HU
);
CREATE UNIQUE INDEX "BETEG_Azonosito" ON "BETEG" ("Azonosito");

-- The EU insurance document of an exported sheet.
CREATE TABLE "EU_ADATL" (
    "EU_AZON" TEXT(10) COLLATE HU,
    "BIZT_ORSZ" TEXT(2) COLLATE HU,
    "NYOMT_JELL" TEXT(6) COLLATE HU,
    "CS_NEV" TEXT(31) COLLATE HU,
    "KER_NEV" TEXT(26) COLLATE HU,
    "SZUL_DAT" TEXT(11) COLLATE HU,       -- date text
    "BIZT_SZAM" TEXT(20) COLLATE HU,
    "BIZT_AZON" TEXT(26) COLLATE HU,
    "EKARTYA" TEXT(20) COLLATE HU,
    "EKARTYA_LE" TEXT(11) COLLATE HU,     -- date text
    "NYOMT_TOL" TEXT(11) COLLATE HU,      -- date text
    "NYOMT_IG" TEXT(11) COLLATE HU,       -- date text
    "BIZT_NEV" TEXT(30) COLLATE HU,
    "BIZT_VAROS" TEXT(30) COLLATE HU,
    "BIZT_CIM" TEXT(44) COLLATE HU,
    "MUNK_AZON" TEXT(9) COLLATE HU,
    "ELLAT_AZON" TEXT(8) COLLATE HU
);
CREATE UNIQUE INDEX "EU_ADATL_EU_AZON" ON "EU_ADATL" ("EU_AZON");

-- An intervention line of an exported sheet.
CREATE TABLE "EUSZOLG" (
    "Azonosito" TEXT(10) COLLATE HU,
    "Beav" TEXT(5) COLLATE HU,
    "Menny" INTEGER,
    "BeavJelleg" TEXT(1) COLLATE HU
);
CREATE INDEX "EUSZOLG_Azonosito" ON "EUSZOLG" ("Azonosito");

-- The exporting workstation's identifier (one row).
CREATE TABLE "Gepazonosito" (
    "Gepazon" TEXT(3) COLLATE HU
);

-- The patient of an exported sheet, under the exporting workstation's ID.
CREATE TABLE "Paciensek" (
    "ID" INTEGER,
    "TAJ" TEXT(9) COLLATE HU,
    "Neve" TEXT(30) COLLATE HU,
    "Irszam" TEXT(4) COLLATE HU,
    "City" TEXT(30) COLLATE HU,
    "Cim" TEXT(44) COLLATE HU,
    "Allampol_rov" TEXT(3) COLLATE HU,
    "Anyja_neve" TEXT(30) COLLATE HU,
    "Leanykori_neve" TEXT(30) COLLATE HU,
    "KgySzam" TEXT(30) COLLATE HU,
    "KgyLe" TEXT(11) COLLATE HU,          -- date text
    "Azon_tipus" TEXT(50) COLLATE HU,     -- the table browser stores the whole list entry
    "Nem" TEXT(8) COLLATE HU,             -- likewise
    "Szul_dat" TEXT(11) COLLATE HU        -- date text
);
CREATE UNIQUE INDEX "Paciensek_ID" ON "Paciensek" ("ID");

-- A prescription issued on an exported sheet.
CREATE TABLE "Receptek" (
    "Venyazonosito" TEXT(16) COLLATE HU,
    "AAzonosito" TEXT(10) COLLATE HU,
    "BetegAzonosito" TEXT(9) COLLATE HU,  -- the patient's TAJ
    "Betegadatok" TEXT(100) COLLATE HU,
    "BNO" TEXT(5) COLLATE HU,
    "Jogcim" TEXT(5) COLLATE HU,
    "Pecsetszam" TEXT(5) COLLATE HU,
    "Kozgyogyigszam" TEXT(30) COLLATE HU,
    "ENY" TEXT(9) COLLATE HU,
    "EU" TEXT(21) COLLATE HU,
    "KiallDatum" TEXT(20) COLLATE HU,     -- date text
    "TTT" TEXT(9) COLLATE HU,
    "RGyNev" TEXT(100) COLLATE HU,
    "RGyMennyiseg" TEXT(20) COLLATE HU,
    "Rmenny2" REAL,
    "RGyAlkalmazas" TEXT(255) COLLATE HU
);
CREATE INDEX "Receptek_AAzonosito" ON "Receptek" ("AAzonosito");

-- A sick-pay case opened by an exported sheet.
CREATE TABLE "Tappenz" (
    "TAZON" TEXT(10) COLLATE HU,
    "TTAJSZAM" TEXT(9) COLLATE HU,
    "Tnem" TEXT(1) COLLATE HU,
    "Tszuldat" TEXT(11) COLLATE HU,       -- date text
    "Tirszam" TEXT(4) COLLATE HU,
    "Tcity" TEXT(30) COLLATE HU,
    "Tutca" TEXT(44) COLLATE HU,
    "Tdiag" TEXT(5) COLLATE HU,
    "Tszakrend" TEXT(9) COLLATE HU,
    "Tnaploszam" INTEGER,
    "Eletkor" INTEGER,
    "Kkallkezd" TEXT(11) COLLATE HU,      -- date text
    "Kezdorvkod" TEXT(5) COLLATE HU,
    "ELOZONAPLO" INTEGER,
    "Thet" TEXT(4) COLLATE HU,
    "Jav" TEXT(1) COLLATE HU,
    "Trl" TEXT(1) COLLATE HU,
    "Atv" TEXT(1) COLLATE HU,
    "Felvmod" TEXT(1) COLLATE HU,
    "Tapjell" TEXT(1) COLLATE HU,
    "Tbetnev" TEXT(30) COLLATE HU,
    "Gyertaj" TEXT(9) COLLATE HU,
    "Megszmod" TEXT(1) COLLATE HU,
    "Kkallveg" TEXT(11) COLLATE HU,       -- date text
    "Zaroorvkod" TEXT(5) COLLATE HU,
    "Thetveg" TEXT(4) COLLATE HU
);
CREATE UNIQUE INDEX "Tappenz_TAZON" ON "Tappenz" ("TAZON");

-- Which sick-pay case each exported closing sheet closed: the TAZON of the
-- case (the identifier of the sheet that opened it), Null when it closed
-- nothing. The import re-keys both identifiers as it re-keys the sheets.
CREATE TABLE "TappenzZaras" (
    "ZaroAzon" TEXT(10) COLLATE HU PRIMARY KEY,
    "TAZON" TEXT(10) COLLATE HU
);

-- The mark of one export (one row): a new identifier at every export, so that
-- the importing workstation knows a file it has already taken in.
CREATE TABLE "ExportMark" (
    "ExportId" TEXT COLLATE HU,
    "Gepazon" TEXT(3) COLLATE HU,
    "Exported" TEXT COLLATE HU            -- yyyy.mm.dd. hh:mm:ss
);
