-- Lumaren sample data set.
--
-- INVENTED SAMPLE DATA. Every name, institution, town, doctor, referrer,
-- intervention name, point value, price and code list below is made up for
-- development and tests; none of it is taken from a real provider, a real
-- person or an official code list (the BNO codes follow the form of the
-- classification, with descriptions of our own). Do not ship it as data.
--
-- Layout: the statements of each database file follow a marker line
-- "-- @file <file name>"; a loader splits the text on these markers and runs
-- each part on the named file of a working folder created from the schemas in
-- data/schema/. Nothing here creates tables.
--
-- Key values that tests and fixtures may rely on:
--   workstation identifier (Gepazonosito.Gepazon)  "A01"
--   last sheet identifier (AZONOSIT.End_azon)      "A010000000": the next sheet is A010000001
--   last patient identifier (Utolsok.UTPaciens)    5 (the patients of the month to report, at the end;
--     the statistics month's patients are numbered from 9001)
--   first-start flag (Beallitasok.Elso_inditas)    0 (cleared)
--   institution: fund code (Kvf_kod) "1201", provider code "120100000"
--   units (SZAKREND.REND_KOD, multiplier SZORZO):
--     "120101001" Belgyógyászat 1.25, "120104001" Sebészet 1.4,
--     "120114001" Szemészet 1.1,     "120150001" Fizioterápia 0.95
--   doctors (ORVOSOK.ORVKOD): "51234", "52345", "53456", "54567", "55678"
--   referrers (BEKULDO.KOD): "H00101", "H00102", "H00205", "120101001",
--     "KH0010", "U00001"
--   function keys: F2 11010, F3 11020, F4 12110, F5 13010
--   citizenships: "HUN" (EU code HU) and nine others; UKR and SRB have no EU code
--   postcodes: 7300 to 7361; 7311 names two places

-- @file lumdata.mdb
UPDATE "AZONOSIT" SET "End_azon" = 'A010000000', "Tp_naplo" = 0;
UPDATE "Utolsok" SET "UTPaciens" = 0;
INSERT INTO "Gepazonosito" ("Gepazon") VALUES ('A01');
UPDATE "Beallitasok" SET "Elso_inditas" = 0;
INSERT INTO "EGYEBPAR" ("Amb_ert", "Felh1_nev", "Felh2_nev", "Felh3_nev", "Felh4_nev", "Felh5_nev",
    "Felh1_hossz", "Felh2_hossz", "Felh3_hossz", "Felh4_hossz", "Felh5_hossz", "Attunes")
    VALUES ('I', 'Szoba', 'Kezelő', ' ', ' ', ' ', 10, 20, NULL, NULL, NULL, 1);
INSERT INTO "intezet" ("Int_nev", "Gyogyi_kod", "Orv_kod", "Szakrend_kod", "irsz", "City", "cim",
    "Bankszamla", "Adoig_szam", "Kvf_kod")
    VALUES ('Kékfalvi Járóbeteg Szakellátó Központ', '12010', '50001', '120100000', '7300', 'Kékfalva',
    'Gesztenyés utca 12.', '11700000-20012345-00000000', '18123456-2-02', '1201');
INSERT INTO "Verziok" ("beav", "diagnos", "gyogysz") VALUES ('2009.11', '2009.10', '2009.12');

-- @file lummod.mdb
INSERT INTO "IRSZ" ("IRSZ", "Nev") VALUES
    ('7300', 'Kékfalva'),
    ('7301', 'Kékfalva'),
    ('7302', 'Kékfalva'),
    ('7311', 'Nyírmező'),
    ('7311', 'Kisnyírmező'),
    ('7312', 'Somkút'),
    ('7313', 'Tölgyesd'),
    ('7320', 'Hárspatak'),
    ('7321', 'Rétszőlős'),
    ('7322', 'Diósliget'),
    ('7331', 'Fenyvesvölgy'),
    ('7332', 'Almáskert'),
    ('7333', 'Csillagrét'),
    ('7341', 'Bükkháza'),
    ('7342', 'Nádasfő'),
    ('7343', 'Ürgemező'),
    ('7351', 'Őrhegy'),
    ('7352', 'Égerpuszta'),
    ('7353', 'Öregbükk'),
    ('7361', 'Szilvásd');
INSERT INTO "SZAKREND" ("REND_KOD", "REND_NEV", "SZORZO", "S", "ST", "ORVOSKOD", "NORV", "GOND", "NGOND") VALUES
    ('120101001', 'Belgyógyászat', 1.25, NULL, '0', '0', '0', '0', '0'),
    ('120104001', 'Sebészet', 1.4, NULL, '0', '0', '0', '0', '0'),
    ('120114001', 'Szemészet', 1.1, NULL, '0', '0', '0', '0', '0'),
    ('120150001', 'Fizioterápia', 0.95, NULL, '0', '0', '0', '0', '0');
INSERT INTO "ORVOSOK" ("ORVKOD", "NEV", "KOD", "BEOSZTAS", "RANG") VALUES
    ('51234', 'Dr. Bárdos Emőke', 1, 'főorvos', 'belgyógyász szakorvos'),
    ('52345', 'Dr. Fenyvesi Tamás', 2, 'adjunktus', 'sebész szakorvos'),
    ('53456', 'Dr. Hajnal Kristóf', 3, 'szakorvos', 'szemész szakorvos'),
    ('54567', 'Dr. Mérő Zsófia', 4, 'szakorvos', 'rehabilitációs szakorvos'),
    ('55678', 'Dr. Szirtes Ábel', 5, 'osztályvezető főorvos', 'belgyógyász szakorvos');
INSERT INTO "ALLAMPOL" ("ORSZAG", "ROV", "EUKOD") VALUES
    ('Magyarország', 'HUN', 'HU'),
    ('Ausztria', 'AUT', 'AT'),
    ('Németország', 'DEU', 'DE'),
    ('Szlovákia', 'SVK', 'SK'),
    ('Románia', 'ROU', 'RO'),
    ('Horvátország', 'HRV', 'HR'),
    ('Szlovénia', 'SVN', 'SI'),
    ('Olaszország', 'ITA', 'IT'),
    ('Ukrajna', 'UKR', NULL),
    ('Szerbia', 'SRB', NULL);
INSERT INTO "BEKULDO" ("KOD", "NEV") VALUES
    ('H00101', 'Dr. Pásztor Gyula háziorvos, Kékfalva'),
    ('H00102', 'Dr. Rozgonyi Edit háziorvos, Kékfalva'),
    ('H00205', 'Dr. Vadas Levente háziorvos, Somkút'),
    ('120101001', 'Belgyógyászati szakrendelés (saját)'),
    ('KH0010', 'Kékfalvi Városi Kórház, sürgősségi osztály'),
    ('U00001', 'Üzemorvosi szolgálat, Nyírmező');
INSERT INTO "FUNKCIO" ("FUNKCIO", "BEAVKOD") VALUES
    ('F2 - 113', '11010'),
    ('F3 - 114', '11020'),
    ('F4 - 115', '12110'),
    ('F5 - 116', '13010');

-- @file beav.mdb
INSERT INTO "BEAV" ("BEAV_KOD", "BEAV_NEV", "NEMET_PONT", "SPACE19", "SPACE20", "TIPUS") VALUES
    ('11010', 'Szakorvosi vizsgálat, első megjelenés', 1100, '0', '0', 'J'),
    ('11020', 'Szakorvosi vizsgálat, ismételt megjelenés', 600, '0', '0', 'J'),
    ('11030', 'Szakorvosi konzílium, írásos véleménnyel', 800, '0', '0', 'J'),
    ('11040', 'Gondozási vizit', 500, '0', '0', 'J'),
    ('12010', 'Vérnyomásmérés, ismételt', 120, '0', '0', 'J'),
    ('12020', 'Testsúly- és testmagasság-mérés', 60, '0', '0', 'J'),
    ('12110', 'Nyugalmi EKG, 12 elvezetéses', 650, '0', '0', 'J'),
    ('12120', 'Terheléses EKG', 2400, '0', '0', 'J'),
    ('12210', 'Holter-monitorozás, 24 órás', 3900, '0', '0', 'J'),
    ('13010', 'Vénás vérvétel', 150, '0', '0', 'J'),
    ('13020', 'Kapilláris vérvétel', 90, '0', '0', 'J'),
    ('13110', 'Vércukor-meghatározás gyorsteszttel', 180, '0', '0', 'J'),
    ('14010', 'Injekció beadása, izomba', 110, '0', '0', 'J'),
    ('14020', 'Injekció beadása, vénába', 200, '0', '0', 'J'),
    ('14030', 'Infúzió bekötése és felügyelete', 450, '0', '0', 'J'),
    ('15010', 'Sebellátás, egyszerű', 350, '0', '0', 'J'),
    ('15020', 'Sebellátás, varrattal', 900, '0', '0', 'J'),
    ('15030', 'Kötéscsere', 250, '0', '0', 'J'),
    ('15040', 'Varratszedés', 200, '0', '0', 'J'),
    ('15110', 'Gipszsín felhelyezése', 1100, '0', '0', 'J'),
    ('16010', 'Szemnyomásmérés', 300, '0', '0', 'J'),
    ('16020', 'Látásélesség-vizsgálat', 150, '0', '0', 'J'),
    ('16030', 'Réslámpás vizsgálat', 400, '0', '0', 'J'),
    ('16040', 'Szemfenékvizsgálat tágított pupillán', 550, '0', '0', 'J'),
    ('17010', 'Hallásvizsgálat, tisztahang-küszöb', 700, '0', '0', 'J'),
    ('17020', 'Fülkimosás', 250, '0', '0', 'J'),
    ('18010', 'Hasi ultrahangvizsgálat', 2800, '0', '0', 'J'),
    ('18020', 'Pajzsmirigy ultrahangvizsgálata', 1900, '0', '0', 'J'),
    ('18030', 'Ízületi ultrahangvizsgálat', 1700, '0', '0', 'J'),
    ('19010', 'Légzésfunkciós vizsgálat', 900, '0', '0', 'J'),
    ('19020', 'Bőrpróba, tesztenként', 80, '0', '0', 'J'),
    ('19110', 'Gyógytorna, egyéni, 30 perc', 600, '0', '0', 'J'),
    ('19120', 'Elektroterápia', 300, '0', '0', 'J'),
    ('19130', 'Ultrahang-terápia', 280, '0', '0', 'J'),
    ('19210', 'Dietetikai tanácsadás', 400, '0', '0', 'J'),
    ('19310', 'Betegoktatás, egyéni', 350, '0', '0', 'J');
INSERT INTO "Kizarva" ("BEAV_KOD1", "BEAV_KOD2") VALUES
    ('11010', '11020'),
    ('14010', '14020');
INSERT INTO "Egyutt" ("BEAV_KOD1", "BEAV_KOD2") VALUES
    ('12120', '12110'),
    ('15020', '15010');
INSERT INTO "KozlonySzam" ("Kozlonyszam") VALUES ('2009/88');

-- @file diagnos.mdb
INSERT INTO "DIAGNOS" ("D_KOD", "D_NEV", "D_NEM", "D_ALSO", "D_FELSO", "FLAG", "D_JEL") VALUES
    ('E0390', 'Pajzsmirigy-alulműködés, k.m.n.', '0', 0, 120, '0', '0'),
    ('E0500', 'Pajzsmirigy-túlműködés diffúz golyvával', '0', 0, 120, '0', '0'),
    ('E1090', 'Inzulinfüggő cukorbetegség, szövődmény nélkül', '0', 0, 120, '0', '0'),
    ('E1190', 'Nem inzulinfüggő cukorbetegség, szövődmény nélkül', '0', 0, 120, '0', '0'),
    ('E6690', 'Elhízás, k.m.n.', '0', 0, 120, '0', '0'),
    ('E7800', 'Tiszta hypercholesterinaemia', '0', 0, 120, '0', '0'),
    ('H2590', 'Időskori szürkehályog, k.m.n.', '0', 40, 120, '0', '0'),
    ('H4010', 'Nyitott zugú zöldhályog', '0', 0, 120, '0', '0'),
    ('H5200', 'Távollátás', '0', 0, 120, '0', '0'),
    ('H5210', 'Rövidlátás', '0', 0, 120, '0', '0'),
    ('H6120', 'Fülzsírdugó', '0', 0, 120, '0', '0'),
    ('H9190', 'Halláscsökkenés, k.m.n.', '0', 0, 120, '0', '0'),
    ('I10H0', 'Elsődleges magasvérnyomás-betegség', '0', 0, 120, '0', '0'),
    ('I2090', 'Angina pectoris, k.m.n.', '0', 0, 120, '0', '0'),
    ('I2510', 'Érelmeszesedéses szívbetegség', '0', 0, 120, '0', '0'),
    ('I4800', 'Pitvarfibrilláció', '0', 0, 120, '0', '0'),
    ('I5000', 'Pangásos szívelégtelenség', '0', 0, 120, '0', '0'),
    ('I8390', 'Alsó végtagi visszértágulat, fekély és gyulladás nélkül', '0', 0, 120, '0', '0'),
    ('J0690', 'Akut felső légúti fertőzés, k.m.n.', '0', 0, 120, '0', '0'),
    ('J2090', 'Akut hörghurut, k.m.n.', '0', 0, 120, '0', '0'),
    ('J4490', 'Idült obstruktív tüdőbetegség, k.m.n.', '0', 0, 120, '0', '0'),
    ('J4590', 'Asztma, k.m.n.', '0', 0, 120, '0', '0'),
    ('K2100', 'Nyelőcső-visszafolyás nyelőcsőgyulladással', '0', 0, 120, '0', '0'),
    ('K2950', 'Idült gyomorhurut, k.m.n.', '0', 0, 120, '0', '0'),
    ('K5900', 'Székrekedés', '0', 0, 120, '0', '0'),
    ('K8020', 'Epehólyagkő epehólyag-gyulladás nélkül', '0', 0, 120, '0', '0'),
    ('L2090', 'Atópiás bőrgyulladás, k.m.n.', '0', 0, 120, '0', '0'),
    ('L4090', 'Pikkelysömör, k.m.n.', '0', 0, 120, '0', '0'),
    ('M1690', 'Csípőízületi kopás, k.m.n.', '0', 0, 120, '0', '0'),
    ('M1790', 'Térdízületi kopás, k.m.n.', '0', 0, 120, '0', '0'),
    ('M5420', 'Nyaki fájdalom', '0', 0, 120, '0', '0'),
    ('M5450', 'Deréktáji fájdalom', '0', 0, 120, '0', '0'),
    ('M7910', 'Izomfájdalom', '0', 0, 120, '0', '0'),
    ('M8190', 'Csontritkulás, k.m.n.', '0', 0, 120, '0', '0'),
    ('N3900', 'Húgyúti fertőzés, helye nem meghatározott', '0', 0, 120, '0', '0'),
    ('N4000', 'Prosztata-megnagyobbodás', '1', 30, 120, '0', '0'),
    ('S0100', 'A fejbőr nyílt sebe', '0', 0, 120, '0', '0'),
    ('S6100', 'Ujj nyílt sebe, a köröm sérülése nélkül', '0', 0, 120, '0', '0'),
    ('S9340', 'A boka ficama és rándulása', '0', 0, 120, '0', '0'),
    ('T1400', 'Felületes sérülés, testtáj nem meghatározott', '0', 0, 120, '0', '0'),
    ('Z0000', 'Általános orvosi vizsgálat', '0', 0, 120, '0', '0'),
    ('Z0100', 'A szem és a látás vizsgálata', '0', 0, 120, '0', '0');

-- @file gyogysz.mdb
INSERT INTO "Frissites" ("FrissitesDatuma") VALUES ('2009.12.01.');

-- @file gyogysz2.mdb
INSERT INTO "gyogysz" ("TTT", "NEV", "KISZ", "ATC", "HATOANYAG", "KIADHAT", "FOGYAR") VALUES
    ('900000011', 'KÉKFALVIN 10 mg tabletta', '30x buborékcsomagolásban', 'C09AA99', 'kékfalvinum', 'V', 1250),
    ('900000028', 'KÉKFALVIN 20 mg tabletta', '30x buborékcsomagolásban', 'C09AA99', 'kékfalvinum', 'V', 1980),
    ('900000035', 'SOMKUTOL 500 mg filmtabletta', '20x buborékcsomagolásban', 'N02BE99', 'somkutolum', 'VN', 640),
    ('900000042', 'RÉTOFEN 5% krém', '1x50 g tubusban', 'M02AA99', 'rétofenum', 'VN', 1390),
    ('900000059', 'DIÓSLIN szemcsepp', '1x10 ml tartályban', 'S01ED99', 'dióslinum', 'V', 2310);

-- ---------------------------------------------------------------------------
-- Statistics month: INVENTED sheets of 2026.11 for the statistics and lists
-- (traffic log, referrer and unit summaries, cost statement, combined list,
-- visit fees). Sheet identifiers use their own prefix "S01" and patient IDs
-- start at 9001, so the counters above (next sheet A010000001, next patient
-- 1) never meet them. The sheets count as already reported (Floppy 1).
--   patients 9001 to 9005; TAJ 102030400 has three sheets in two units
--   units 120101001 and 120104001 have sheets of categories 01 and 06
--   referrers H00101, H00102, KH0010
-- @file lumdata.mdb
INSERT INTO "Paciensek" ("ID", "TAJ", "Neve", "Irszam", "City", "Cim", "Allampol_rov", "Anyja_neve",
    "Azon_tipus", "Nem", "Szul_dat") VALUES
    (9001, '102030400', 'Gesztenyés Ilona', '7300', 'Kékfalva', 'Fő tér 3.', 'HUN', 'Bükki Mária', '1', '2', '1956.03.14.'),
    (9002, '203040502', 'Nádasi Péter', '7312', 'Somkút', 'Malom utca 8.', 'HUN', 'Rét Anna', '1', '1', '1971.11.02.'),
    (9003, '304050604', 'Öregbükki Zoltán', '7353', 'Öregbükk', 'Erdő sor 1.', 'HUN', 'Szil Teréz', '1', '1', '1949.07.21.'),
    (9004, '405060706', 'Égerházi Réka', '7352', 'Égerpuszta', 'Tanya 12.', 'HUN', 'Éger Judit', '1', '2', '1988.01.30.'),
    (9005, '506070808', 'Almási Gábor', '7332', 'Almáskert', 'Kert utca 5.', 'HUN', 'Alma Kata', '1', '1', '1963.09.09.');
INSERT INTO "BETEG" ("Azonosito", "PaciensID", "Szakrend", "Igenylo", "Orvkod", "Naplo", "Szem_szam", "F_datum",
    "F_ido", "Terites", "Baleset1", "Baleset2", "Ell_tip", "Tova", "Labor", "Rtg", "Ctmr", "K_kep", "Fizio",
    "Utkltg", "Recept", "Gyogyseg", "Gyogyfurd", "Diag1", "Diag2", "Diag3", "Jav", "Floppy", "Floppy2",
    "VizDijOsszeg", "Aztip") VALUES
    ('S010000001', 9001, '120101001', 'H00101', '51234', 1, '102030400', '2026.11.03.', '08:10:00', '01', '0', '0', '1', '0', '1', '0', '0', '0', '0', '0', '1', '0', '0', 'E1190', 'E7800', NULL, '0', 1, 0, 600, '1'),
    ('S010000002', 9002, '120101001', 'H00101', '51234', 2, '203040502', '2026.11.03.', '09:20:00', '01', '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'E0390', NULL, NULL, '0', 1, 0, 600, '1'),
    ('S010000003', 9003, '120101001', 'H00102', '51234', 3, '304050604', '2026.11.05.', '10:00:00', '06', '0', '0', '2', '1', '0', '1', '0', '0', '0', '0', '0', '0', '0', 'E6690', 'E1090', 'E0500', '0', 1, 0, NULL, '1'),
    ('S010000004', 9001, '120101001', 'H00101', '51234', 4, '102030400', '2026.11.17.', '08:40:00', '01', '0', '0', '1', '0', '1', '0', '0', '0', '0', '0', '1', '0', '0', 'E1190', NULL, NULL, '0', 1, 0, 600, '1'),
    ('S010000005', 9004, '120104001', 'KH0010', '52345', 1, '405060706', '2026.11.04.', '11:15:00', '01', '1', '2', '1', '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', 'E6690', NULL, NULL, '0', 1, 0, 1200, '1'),
    ('S010000006', 9005, '120104001', 'H00102', '52345', 2, '506070808', '2026.11.12.', '13:30:00', '06', '0', '0', '2', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'E7800', NULL, NULL, '0', 1, 0, NULL, '1'),
    ('S010000007', 9001, '120104001', 'H00101', '52345', 3, '102030400', '2026.11.20.', '09:00:00', '01', '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'E1190', NULL, NULL, '0', 1, 0, 600, '1'),
    ('S010000008', 9002, '120114001', 'H00101', '53456', 1, '203040502', '2026.11.09.', '14:45:00', '0A', '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'H5210', 'H2590', NULL, '0', 1, 0, 600, '1'),
    ('S010000009', 9099, '120114001', 'U00001', '53456', 2, '999999999', '2026.11.10.', '15:00:00', '01', '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'H4010', NULL, NULL, '0', 1, 0, 600, '3');
INSERT INTO "EUSZOLG" ("Azonosito", "Beav", "Menny", "BeavJelleg") VALUES
    ('S010000001', '11010', 1, 'A'), ('S010000001', '12010', 1, 'A'), ('S010000001', '13010', 1, 'A'),
    ('S010000002', '11010', 1, 'A'), ('S010000002', '12110', 1, 'A'),
    ('S010000003', '11030', 1, 'A'), ('S010000003', '12120', 1, 'A'), ('S010000003', '13010', 2, 'A'),
    ('S010000004', '11020', 1, 'A'), ('S010000004', '12010', 1, 'A'),
    ('S010000005', '11010', 1, 'A'), ('S010000005', '12020', 1, 'A'),
    ('S010000006', '11010', 1, 'A'), ('S010000006', '12210', 1, 'A'),
    ('S010000007', '11020', 1, 'A'),
    ('S010000008', '11010', 1, 'A'), ('S010000008', '13020', 1, 'A'),
    ('S010000009', '11010', 1, 'A');

-- @file lumdata.mdb
-- A month to report: November 2026 ("Eredeti" with the period 2026.11).
-- INVENTED like everything above. The sheets were recorded at a second
-- workstation ("A02") and merged here, so this workstation's own counters
-- (AZONOSIT, DEFAULT) stay as they were; the patients take identifiers 1 to 5.
-- The sheets show each case the report treats differently: a sheet of seven
-- interventions (two records), a patient not in Paciensek, a partial fee, a
-- sheet without interventions (flagged, no record), a correction (left for
-- the correction report), an already reported sheet and one of October.
INSERT INTO "Paciensek" ("ID", "TAJ", "Neve", "Irszam", "City", "Cim", "Allampol_rov", "Anyja_neve",
    "Leanykori_neve", "KgySzam", "KgyLe", "Azon_tipus", "Nem", "Szul_dat") VALUES
    (1, '100000003', 'Gergely Ármin', '7300', 'Kékfalva', 'Hársfa utca 3.', 'HUN', 'Kovács Ilona', NULL, NULL, NULL, '1', '1', '1958.03.14.'),
    (2, '100000106', 'Szőke Éva', '7312', 'Somkút', 'Fő tér 8.', 'HUN', 'Tóth Margit', 'Nagy Éva', NULL, NULL, '1', '2', '1971.09.02.'),
    (3, '100000209', 'Ördögh Ödön', '7351', 'Őrhegy', 'Kossuth utca 21.', 'HUN', 'Bíró Anna', NULL, NULL, NULL, '1', '1', '1949.12.24.'),
    (4, '100000302', 'Úrhegyi Lúcia', '7321', 'Rétszőlős', 'Rózsa köz 2.', 'HUN', 'Farkas Júlia', 'Úrhegyi Lúcia', NULL, NULL, '1', '2', '1990.06.30.'),
    (5, '100000405', 'Mayer Lukas', '7300', 'Kékfalva', 'Vár utca 1/A.', 'AUT', 'Mayer Gerda', NULL, NULL, NULL, '5', '1', '1982.02.11.');
UPDATE "Utolsok" SET "UTPaciens" = 5;
INSERT INTO "BETEG" ("Azonosito", "PaciensID", "Szakrend", "Igenylo", "BeutaloKelte", "Orvkod", "Naplo", "Szem_szam",
    "F_datum", "F_ido", "Terites", "Baleset1", "Baleset2", "Ell_tip", "Tova", "Labor", "Rtg", "Ctmr", "K_kep", "Fizio",
    "Utkltg", "Recept", "Gyogyseg", "Gyogyfurd", "Diag1", "Diag2", "Jav", "Er_azon", "Edatum", "Enaplo", "Floppy",
    "Floppy2", "EU_LAP", "BeutOrvos", "BeutIndok", "TerReszlDij", "ElszNyil", "VizitDij", "VizitdijFizMod", "Aztip") VALUES
    ('A020000001', 1, '120101001', 'H00101', '2026.10.28.', '51234', 901, '100000003', '2026.11.03.', '08:40:00', '01',
     '0', '0', '1', '0', '1', '0', '0', '0', '0', '0', '2', '0', '0', 'I2510', 'E7800', '0', NULL, NULL, NULL, 0, 0, '0',
     '12345', 'I2510', 0, '10', '01', '1', '1'),
    ('A020000002', 2, '120104001', 'H00205', NULL, '52345', 902, '100000106', '2026.11.05.', '10:15:00', '01',
     '1', '0', '1', '0', '0', '1', '0', '0', '0', '0', '1', '0', '0', 'S6100', NULL, '0', NULL, NULL, NULL, 0, 0, '0',
     NULL, NULL, 0, '10', '01', NULL, '1'),
    ('A020000003', 0, '120114001', 'KH0010', '2026.11.09.', '53456', 903, '100000508', '2026.11.10.', '13:30:00', '01',
     '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'H2590', NULL, '0', NULL, NULL, NULL, 0, 0, '0',
     NULL, NULL, 0, '20', '01', '2', '1'),
    ('A020000004', 4, '120150001', 'H00102', '2026.11.02.', '54567', 904, '100000302', '2026.11.17.', '09:00:00', '0R',
     '0', '0', '1', '0', '0', '0', '0', '0', '1', '0', '0', '0', '0', 'M5450', NULL, '0', NULL, NULL, NULL, 0, 0, '0',
     NULL, NULL, 1500, '50', '06', NULL, '1'),
    ('A020000005', 5, '120101001', 'U00001', NULL, '55678', 905, '100000405', '2026.11.20.', '11:45:00', '03',
     '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'J0690', NULL, '0', NULL, NULL, NULL, 0, 0, '0',
     NULL, NULL, 0, '60', NULL, NULL, '5'),
    ('A020000006', 3, '120101001', 'H00205', NULL, '51234', 900, '100000209', '2026.11.12.', '08:00:00', '01',
     '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'I2090', NULL, '1', '120101001', '2026.11.02.', '880',
     0, 0, '0', NULL, NULL, 0, '10', '01', NULL, '1'),
    ('A020000007', 3, '120101001', 'H00205', NULL, '51234', 880, '100000209', '2026.11.02.', '08:20:00', '01',
     '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'I2090', NULL, '0', NULL, NULL, NULL, 1, 0, '0',
     NULL, NULL, 0, '10', '01', '1', '1'),
    ('A020000008', 2, '120104001', 'H00205', NULL, '52345', 870, '100000106', '2026.10.30.', '15:10:00', '01',
     '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 'S6100', NULL, '0', NULL, NULL, NULL, 0, 0, '0',
     NULL, NULL, 0, '10', '01', '1', '1');
INSERT INTO "EUSZOLG" ("Azonosito", "Beav", "Menny", "BeavJelleg") VALUES
    ('A020000001', '11010', 1, 'A'), ('A020000001', '12010', 2, 'A'), ('A020000001', '12110', 1, 'A'),
    ('A020000001', '13010', 1, 'A'), ('A020000001', '13110', 1, 'A'), ('A020000001', '12020', 1, 'A'),
    ('A020000001', '18010', 1, 'V'),
    ('A020000002', '15020', 1, 'A'), ('A020000002', '15030', 2, 'A'),
    ('A020000003', '16020', 1, 'A'), ('A020000003', '16030', 1, 'A'), ('A020000003', '16010', 1, NULL),
    ('A020000004', '19110', 1, 'A'), ('A020000004', '19120', 3, 'A'),
    ('A020000006', '11020', 1, 'A'),
    ('A020000007', '11010', 1, 'A'),
    ('A020000008', '15040', 1, 'A');

-- A week of sick-pay cases to report: 2026 week 46 (week key "2646"), unit
-- "120101001", doctor "51234". Case identifiers of their own workstation
-- prefix "T01". Begun in the week: an ordinary case still open and a child's
-- case (the parent's TAJ, the child's TAJ) that also closed in it; closed in
-- the week: a case begun in week 45 without a previous log number; a
-- corrected case and a deleted case begun in the week for the correction
-- report.
-- @file lumdata.mdb
INSERT INTO "TAPPENZ" ("TAZON", "TTAJSZAM", "Tnem", "Tszuldat", "Tirszam", "Tcity", "Tutca", "Tdiag", "Tszakrend",
    "Tnaploszam", "Eletkor", "Kkallkezd", "Kezdorvkod", "ELOZONAPLO", "Thet", "Jav", "Trl", "Atv", "Felvmod",
    "Tapjell", "Tbetnev", "Gyertaj", "Megszmod", "Kkallveg", "Zaroorvkod", "Thetveg") VALUES
    ('T010000001', '100000106', '1', '1982.04.11.', '7300', 'Kékfalva', 'Fő utca 1.', 'J0690', '120101001',
     41, 44, '2026.11.09.', '51234', NULL, '2646', '0', '0', '0', '1', '1', 'Tóth Gábor', '', '', '    .  .  .', '', ''),
    ('T010000002', '100000209', '2', '1990.08.23.', '7300', 'Kékfalva', 'Ősz utca 4.', 'J1100', '120101001',
     42, 36, '2026.11.10.', '51234', 40, '2646', '0', '0', '0', '1', '2', 'Kiss Júlia', '100000508', '1',
     '2026.11.13.', '51234', '2646'),
    ('T010000003', '100000302', '1', '1965.01.30.', '7311', 'Kékfalva', 'Hegy utca 9.', 'M5450', '120101001',
     39, 61, '2026.11.04.', '51234', NULL, '2645', '0', '0', '0', '2', '1', 'Nagy Ernő', '', '2',
     '2026.11.12.', '51234', '2646'),
    ('T010000004', '100000405', '2', '1978.12.02.', '7300', 'Kékfalva', 'Tó utca 2.', 'I1090', '120101001',
     43, 47, '2026.11.11.', '51234', NULL, '2646', '1', '0', '0', '1', '1', 'Szabó Éva', '', '', '    .  .  .', '', ''),
    ('T010000005', '100000508', '1', '2001.06.17.', '7300', 'Kékfalva', 'Kert utca 7.', 'S9350', '120101001',
     44, 25, '2026.11.12.', '51234', NULL, '2646', '0', '1', '0', '1', '1', 'Fekete Ádám', '', '', '    .  .  .', '', '');

-- The Austrian patient's visit of November came with an EU insurance
-- document: an EU sheet for the EU-sheet report of 2026.11.
UPDATE "BETEG" SET "EU_LAP" = '1' WHERE "Azonosito" = 'A020000005';
INSERT INTO "EU_ADATL" ("EU_AZON", "BIZT_ORSZ", "NYOMT_JELL", "CS_NEV", "KER_NEV", "SZUL_DAT", "BIZT_SZAM", "BIZT_AZON",
    "EKARTYA", "EKARTYA_LE", "NYOMT_TOL", "NYOMT_IG", "BIZT_NEV", "BIZT_VAROS", "BIZT_CIM", "MUNK_AZON", "ELLAT_AZON") VALUES
    ('A020000005', 'AT', 'E112', 'Mayer', 'Lukas', '1982.02.11.', '1234110282', '1300', '80040013000012345678',
     '2028.06.30.', '2026.11.01.', '2026.12.31.', 'Österr. Gesundheitskasse', '1100 Wien', 'Wienerbergstraße 15-19',
     '120101001', '905');
