-- The counters a new lumdata.mdb starts with: no sheet and no patient issued
-- yet. The conversion template ld2.mdb has the same tables without these rows,
-- since the conversion appends the converted counters to it.
INSERT INTO "AZONOSIT" ("End_azon", "Tp_naplo") VALUES ('0000000000', 0);
INSERT INTO "Utolsok" ("UTPaciens") VALUES (0);
