"""Writes dBASE tables for the conversion tests with an independent writer
(Debian's python3-dbf), from a JSON description:

{"folder": "...", "tables": [{"name": "beteg", "fields": "NEV C(20); N N(5,0); D D",
  "codepage": "cp852", "records": [["Ő", 1, {"date": "2004-01-05"}], ...],
  "deleted": [1], "type": "db3"}]}

A value {"date": "yyyy-mm-dd"} is a date; null is a blank field. Records whose
index is listed under "deleted" are marked deleted (not packed away). The
type is "db3" (dBASE III) unless given; "clp" (Clipper) writes text fields
longer than 255 characters, the high byte of their length in the byte after
it."""
import datetime
import json
import os
import sys
import warnings

warnings.simplefilter("ignore")
import dbf  # noqa: E402


def value(v):
    if isinstance(v, dict) and "date" in v:
        return datetime.date.fromisoformat(v["date"])
    return v


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        request = json.load(f)
    folder = request["folder"]
    os.makedirs(folder, exist_ok=True)
    for t in request["tables"]:
        table = dbf.Table(os.path.join(folder, t["name"]), t["fields"],
                          codepage=t.get("codepage", "cp852"),
                          dbf_type=t.get("type", "db3"))
        table.open(dbf.READ_WRITE)
        for record in t.get("records", []):
            table.append(tuple(value(v) for v in record))
        deleted = set(t.get("deleted", []))
        for i, record in enumerate(table):
            if i in deleted:
                dbf.delete(record)
        table.close()


if __name__ == "__main__":
    main()
