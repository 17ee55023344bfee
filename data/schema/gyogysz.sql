-- schema of gyogysz.mdb: the date of the drug-list update. Other windows
-- also point their views at this small table to release another file.

-- One row: when the official drug list was last updated, shown as stored.
CREATE TABLE "Frissites" (
    "FrissitesDatuma" TEXT(11) COLLATE HU -- date text
);
