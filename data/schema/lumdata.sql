-- schema of lumdata.mdb: patients, sheets, counters, settings tables.
--
-- Column order is part of the format: the exchange database, the daily
-- backup and the conversions copy rows column by column by position, so a
-- table here keeps its columns in the order in which the sheet save and the
-- maintenance windows write them. Every text column compares with the HU
-- collation (case-insensitive, Hungarian letters included). Dates and times
-- are stored as text: "yyyy.mm.dd." (11 characters) and "hh:mm:00".

-- One row: the last sheet identifier issued at this workstation and the
-- workstation's sick-pay log number.
CREATE TABLE "AZONOSIT" (
    "End_azon" TEXT(10) COLLATE HU,
    "Tp_naplo" INTEGER
);

-- One row per specialist unit: the doctor and log number of the unit's last
-- new sheet, and the unit's sick-pay log number base.
CREATE TABLE "DEFAULT" (
    "SZAKREND" TEXT(9) COLLATE HU,
    "ORVKOD" TEXT(5) COLLATE HU,
    "NAPLO" INTEGER,
    "TN" INTEGER
);
CREATE UNIQUE INDEX "DEFAULT_SZAKREND" ON "DEFAULT" ("SZAKREND");

-- One row per intervention line of a sheet (a sheet has any number of them;
-- no column identifies a single line).
CREATE TABLE "EUSZOLG" (
    "Azonosito" TEXT(10) COLLATE HU,
    "Beav" TEXT(5) COLLATE HU,
    "Menny" INTEGER,
    "BeavJelleg" TEXT(1) COLLATE HU
);
CREATE INDEX "EUSZOLG_Azonosito" ON "EUSZOLG" ("Azonosito");

-- One row per patient: the patient master, found by TAJ (not unique) or by ID.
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
CREATE INDEX "Paciensek_TAJ" ON "Paciensek" ("TAJ");
CREATE INDEX "Paciensek_Neve" ON "Paciensek" ("Neve");

-- One row: the last patient identifier issued.
CREATE TABLE "Utolsok" (
    "UTPaciens" INTEGER
);

-- One row per ambulatory sheet, keyed by its sheet identifier.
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
CREATE INDEX "BETEG_PaciensID" ON "BETEG" ("PaciensID");
CREATE INDEX "BETEG_Szem_szam" ON "BETEG" ("Szem_szam");
CREATE INDEX "BETEG_F_datum" ON "BETEG" ("F_datum");
-- The sheet search lists the sheets by visit date and time, read on this index.
CREATE INDEX "BETEG_F_datum_F_ido" ON "BETEG" ("F_datum", "F_ido");
CREATE INDEX "BETEG_Szakrend" ON "BETEG" ("Szakrend");
-- A unit's sheets of a period (the statistics of one unit) are read and
-- counted on this index alone instead of visiting every sheet of the period.
CREATE INDEX "BETEG_Szakrend_F_datum" ON "BETEG" ("Szakrend", "F_datum");
CREATE INDEX "BETEG_Igenylo" ON "BETEG" ("Igenylo");
CREATE INDEX "BETEG_Naplo" ON "BETEG" ("Naplo");

-- One row per sick-pay case, keyed by the identifier of the sheet that
-- opened it; open while Megszmod is empty and Trl is "0".
CREATE TABLE "TAPPENZ" (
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
CREATE UNIQUE INDEX "TAPPENZ_TAZON" ON "TAPPENZ" ("TAZON");
CREATE INDEX "TAPPENZ_TTAJSZAM" ON "TAPPENZ" ("TTAJSZAM");
CREATE INDEX "TAPPENZ_Gyertaj" ON "TAPPENZ" ("Gyertaj");
CREATE INDEX "TAPPENZ_Thet" ON "TAPPENZ" ("Thet");
CREATE INDEX "TAPPENZ_Thetveg" ON "TAPPENZ" ("Thetveg");

-- One row per sheet that carries an EU insurance document, keyed by the
-- sheet identifier; every value is text as typed.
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

-- One row: the first-start flag, set in a new installation.
CREATE TABLE "Beallitasok" (
    "Elso_inditas" INTEGER                -- Yes/No
);

-- One row: the institution record (name, codes, address, bank account, tax number).
CREATE TABLE "intezet" (
    "Int_nev" TEXT(120) COLLATE HU,
    "Gyogyi_kod" TEXT(5) COLLATE HU,
    "Orv_kod" TEXT(5) COLLATE HU,
    "Szakrend_kod" TEXT(9) COLLATE HU,
    "irsz" TEXT(4) COLLATE HU,
    "City" TEXT(50) COLLATE HU,
    "cim" TEXT(50) COLLATE HU,
    "Bankszamla" TEXT(26) COLLATE HU,     -- "########-########-########"
    "Adoig_szam" TEXT(13) COLLATE HU,     -- "########-#-##"
    "Kvf_kod" TEXT(4) COLLATE HU
);

-- One row: the workstation identifier, the first three characters of every
-- sheet identifier issued here.
CREATE TABLE "Gepazonosito" (
    "Gepazon" TEXT(3) COLLATE HU
);

-- One row: the other parameters (notice offer, user fields, transparency).
CREATE TABLE "EGYEBPAR" (
    "Amb_ert" TEXT(1) COLLATE HU,
    "Felh1_nev" TEXT(10) COLLATE HU,
    "Felh2_nev" TEXT(10) COLLATE HU,
    "Felh3_nev" TEXT(10) COLLATE HU,
    "Felh4_nev" TEXT(10) COLLATE HU,
    "Felh5_nev" TEXT(10) COLLATE HU,
    "Felh1_hossz" INTEGER,
    "Felh2_hossz" INTEGER,
    "Felh3_hossz" INTEGER,
    "Felh4_hossz" INTEGER,
    "Felh5_hossz" INTEGER,
    "Attunes" INTEGER                     -- Yes/No
);

-- One row per issued prescription of a sheet; the program adds none, the
-- exchange and the conversions copy them.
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
CREATE INDEX "Receptek_BetegAzonosito" ON "Receptek" ("BetegAzonosito");

-- One row: the installed versions of the supplied code-table databases.
CREATE TABLE "Verziok" (
    "beav" TEXT(10) COLLATE HU,
    "diagnos" TEXT(10) COLLATE HU,
    "gyogysz" TEXT(10) COLLATE HU
);

-- A new installation's first start is still to come (it warns about empty
-- code tables); a converted database whose source has no such table starts
-- the same way (one that has it keeps the source's rows instead).
INSERT INTO "Beallitasok" ("Elso_inditas") VALUES (1);

-- One row per exchange file taken in by the import (the mark of the file, or
-- a digest of its sheets where it carries none): the same file is refused
-- the second time.
CREATE TABLE "ImportedFiles" (
    "ExportId" TEXT COLLATE HU PRIMARY KEY,
    "SourceAzon" TEXT(10) COLLATE HU,     -- the source's last sheet identifier
    "Imported" TEXT COLLATE HU,           -- yyyy.mm.dd. hh:mm:ss
    "Sheets" INTEGER
);

-- The row counts of the largest tables, kept exact by the triggers below in
-- the same transaction as every insert and delete, so that a grid over a
-- whole table shows its count at once instead of counting millions of rows.
-- A count is trusted only while both triggers of its table exist (the grid
-- counts the rows itself otherwise).
CREATE TABLE "lum_rowcount" (
    "tbl" TEXT(30) COLLATE HU PRIMARY KEY,
    "n" INTEGER NOT NULL DEFAULT 0
);
INSERT INTO "lum_rowcount" ("tbl", "n") VALUES ('BETEG', 0), ('EUSZOLG', 0);
CREATE TRIGGER "lum_rowcount_BETEG_insert" AFTER INSERT ON "BETEG"
BEGIN UPDATE "lum_rowcount" SET "n" = "n" + 1 WHERE "tbl" = 'BETEG'; END;
CREATE TRIGGER "lum_rowcount_BETEG_delete" AFTER DELETE ON "BETEG"
BEGIN UPDATE "lum_rowcount" SET "n" = "n" - 1 WHERE "tbl" = 'BETEG'; END;
CREATE TRIGGER "lum_rowcount_EUSZOLG_insert" AFTER INSERT ON "EUSZOLG"
BEGIN UPDATE "lum_rowcount" SET "n" = "n" + 1 WHERE "tbl" = 'EUSZOLG'; END;
CREATE TRIGGER "lum_rowcount_EUSZOLG_delete" AFTER DELETE ON "EUSZOLG"
BEGIN UPDATE "lum_rowcount" SET "n" = "n" - 1 WHERE "tbl" = 'EUSZOLG'; END;
