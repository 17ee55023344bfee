-- lumseged.mdb: working tables of the reports and statistics. Every run
-- empties the tables it fills; rows are read back in the order they were
-- added (rowid order).
--
-- The text widths of the report working tables are those of the fields of
-- the report records they feed. SQLite does not cut a longer value: the
-- report writer finds it and refuses it.

-- Regular report: one row per six intervention lines of a reported sheet;
-- the first row of a sheet also carries the sheet's and the patient's data.
CREATE TABLE "Leval_er" (
    "R_azon" TEXT(9) COLLATE HU,
    "Orv_azon" TEXT(5) COLLATE HU,
    "Bek" TEXT(9) COLLATE HU,
    "Borv_azon" TEXT(5) COLLATE HU,
    "Badat" TEXT(9) COLLATE HU,
    "Bdatum" TEXT(8) COLLATE HU,
    "Naplo" TEXT(8) COLLATE HU,
    "Datum" TEXT(8) COLLATE HU,
    "Ora" TEXT(4) COLLATE HU,
    "Allampol" TEXT(3) COLLATE HU,
    "Taj" TEXT(9) COLLATE HU,
    "Az_tip" TEXT(1) COLLATE HU,
    "Nem" TEXT(1) COLLATE HU,
    "Szul" TEXT(8) COLLATE HU,
    "Irszam" TEXT(4) COLLATE HU,
    "Terkat" TEXT(2) COLLATE HU,
    "Rterdij" TEXT(6) COLLATE HU,
    "Ell_tip" TEXT(1) COLLATE HU,
    "Bno_1" TEXT(5) COLLATE HU,
    "Bno_2" TEXT(5) COLLATE HU,
    "Bno_3" TEXT(5) COLLATE HU,
    "Bno_4" TEXT(5) COLLATE HU,
    "Bno_5" TEXT(5) COLLATE HU,
    "Tova" TEXT(1) COLLATE HU,
    "Labor" TEXT(1) COLLATE HU,
    "Rtg" TEXT(1) COLLATE HU,
    "Ctmr" TEXT(1) COLLATE HU,
    "Fizioter" TEXT(1) COLLATE HU,
    "K_kep" TEXT(1) COLLATE HU,
    "Utkltg" TEXT(1) COLLATE HU,
    "Baleset" TEXT(2) COLLATE HU,
    "Recept" TEXT(2) COLLATE HU,
    "Gyogyseg" TEXT(2) COLLATE HU,
    "Gyogyfurd" TEXT(2) COLLATE HU,
    "Elsznyil" TEXT(2) COLLATE HU,
    "Termen" TEXT(2) COLLATE HU,
    "Termod" TEXT(2) COLLATE HU,
    "Who_1" TEXT(5) COLLATE HU,
    "Menny_1" TEXT(2) COLLATE HU,
    "Jell_1" TEXT(1) COLLATE HU,
    "Who_2" TEXT(5) COLLATE HU,
    "Menny_2" TEXT(2) COLLATE HU,
    "Jell_2" TEXT(1) COLLATE HU,
    "Who_3" TEXT(5) COLLATE HU,
    "Menny_3" TEXT(2) COLLATE HU,
    "Jell_3" TEXT(1) COLLATE HU,
    "Who_4" TEXT(5) COLLATE HU,
    "Menny_4" TEXT(2) COLLATE HU,
    "Jell_4" TEXT(1) COLLATE HU,
    "Who_5" TEXT(5) COLLATE HU,
    "Menny_5" TEXT(2) COLLATE HU,
    "Jell_5" TEXT(1) COLLATE HU,
    "Who_6" TEXT(5) COLLATE HU,
    "Menny_6" TEXT(2) COLLATE HU,
    "Jell_6" TEXT(1) COLLATE HU
);
CREATE INDEX "Leval_er_R_azon" ON "Leval_er" ("R_azon");

-- Correction report: as the regular report's rows, with the corrected
-- sheet's data at the end.
CREATE TABLE "Leval_jav" (
    "R_azon" TEXT(9) COLLATE HU,
    "Orv_azon" TEXT(5) COLLATE HU,
    "Bek" TEXT(9) COLLATE HU,
    "Borv_azon" TEXT(5) COLLATE HU,
    "Badat" TEXT(9) COLLATE HU,
    "Bdatum" TEXT(8) COLLATE HU,
    "Naplo" TEXT(8) COLLATE HU,
    "Datum" TEXT(8) COLLATE HU,
    "Ora" TEXT(4) COLLATE HU,
    "Allampol" TEXT(3) COLLATE HU,
    "Taj" TEXT(9) COLLATE HU,
    "Az_tip" TEXT(1) COLLATE HU,
    "Nem" TEXT(1) COLLATE HU,
    "Szul" TEXT(8) COLLATE HU,
    "Irszam" TEXT(4) COLLATE HU,
    "Terkat" TEXT(2) COLLATE HU,
    "Rterdij" TEXT(6) COLLATE HU,
    "Ell_tip" TEXT(1) COLLATE HU,
    "Bno_1" TEXT(5) COLLATE HU,
    "Bno_2" TEXT(5) COLLATE HU,
    "Bno_3" TEXT(5) COLLATE HU,
    "Bno_4" TEXT(5) COLLATE HU,
    "Bno_5" TEXT(5) COLLATE HU,
    "Tova" TEXT(1) COLLATE HU,
    "Labor" TEXT(1) COLLATE HU,
    "Rtg" TEXT(1) COLLATE HU,
    "Ctmr" TEXT(1) COLLATE HU,
    "Fizioter" TEXT(1) COLLATE HU,
    "K_kep" TEXT(1) COLLATE HU,
    "Utkltg" TEXT(1) COLLATE HU,
    "Baleset" TEXT(2) COLLATE HU,
    "Recept" TEXT(2) COLLATE HU,
    "Gyogyseg" TEXT(2) COLLATE HU,
    "Gyogyfurd" TEXT(2) COLLATE HU,
    "Elsznyil" TEXT(2) COLLATE HU,
    "Termen" TEXT(2) COLLATE HU,
    "Termod" TEXT(2) COLLATE HU,
    "Who_1" TEXT(5) COLLATE HU,
    "Menny_1" TEXT(2) COLLATE HU,
    "Jell_1" TEXT(1) COLLATE HU,
    "Who_2" TEXT(5) COLLATE HU,
    "Menny_2" TEXT(2) COLLATE HU,
    "Jell_2" TEXT(1) COLLATE HU,
    "Who_3" TEXT(5) COLLATE HU,
    "Menny_3" TEXT(2) COLLATE HU,
    "Jell_3" TEXT(1) COLLATE HU,
    "Who_4" TEXT(5) COLLATE HU,
    "Menny_4" TEXT(2) COLLATE HU,
    "Jell_4" TEXT(1) COLLATE HU,
    "Who_5" TEXT(5) COLLATE HU,
    "Menny_5" TEXT(2) COLLATE HU,
    "Jell_5" TEXT(1) COLLATE HU,
    "Who_6" TEXT(5) COLLATE HU,
    "Menny_6" TEXT(2) COLLATE HU,
    "Jell_6" TEXT(1) COLLATE HU,
    "Jav" TEXT(1) COLLATE HU,
    "Er_azon" TEXT(9) COLLATE HU,
    "Enaplo" TEXT(8) COLLATE HU,
    "Edatum" TEXT(8) COLLATE HU
);
CREATE INDEX "Leval_jav_R_azon" ON "Leval_jav" ("R_azon");

-- EU-sheet report: the number of the month's EU sheets of one specialist unit.
CREATE TABLE "Leval" (
    "Szakrend" TEXT(9) COLLATE HU,
    "BekRekSzam" INTEGER
);
CREATE INDEX "Leval_Szakrend" ON "Leval" ("Szakrend");

-- Weekly sick-pay report: one begun, closed, corrected or deleted case.
CREATE TABLE "Leval_tp" (
    "JELTIP" TEXT(1) COLLATE HU,
    "TNAPLO" TEXT(4) COLLATE HU,
    "ELOZONAPLO" TEXT(4) COLLATE HU,
    "TAJSZAM" TEXT(9) COLLATE HU,
    "GYERTAJ" TEXT(9) COLLATE HU,
    "TNEM" TEXT(1) COLLATE HU,
    "ELETKOR" TEXT(2) COLLATE HU,
    "TDIAG" TEXT(5) COLLATE HU,
    "FELVMOD" TEXT(1) COLLATE HU,
    "TAPJELL" TEXT(1) COLLATE HU,
    "KKALLKEZD" TEXT(8) COLLATE HU,
    "KKALLVEG" TEXT(8) COLLATE HU,
    "MEGSZMOD" TEXT(1) COLLATE HU
);

-- Statistics scratch copy of an intervention line, with the referrer and the
-- unit of its sheet. The first three columns are those of EUSZOLG of
-- lumdata.mdb, in the same order: rows are copied into them by position.
CREATE TABLE "EUSZOLG" (
    "Azonosito" TEXT(10) COLLATE HU,
    "Beav" TEXT(5) COLLATE HU,
    "Menny" INTEGER,
    "IGENYLO" TEXT(9) COLLATE HU,
    "SZAKREND" TEXT(9) COLLATE HU
);
CREATE INDEX "EUSZOLG_SZAKREND_Beav" ON "EUSZOLG" ("SZAKREND", "Beav");
CREATE INDEX "EUSZOLG_IGENYLO" ON "EUSZOLG" ("IGENYLO");
