"""The pair-table file format as the engine's row reader sees it, and the checks that keep a table readable.

The reader takes one row per line, at most nine bytes a row (a longer line spills into the next row),
CR LF is one line break, byte 0 ends a row early, rows stop at index 399. A second file row of exactly "/"
means "no target"; every other row of a second file gives a lead-byte candidate, at most 100 of them.
"""

from __future__ import annotations

MAX_ROW = 9
LAST_ROW = 399
LEAD_SLOTS = 100
NO_TARGET = b"/"


class TableError(Exception):
    pass


def check_row(row: bytes, what: str) -> None:
    if len(row) > MAX_ROW:
        raise TableError(f"{what}: {len(row)} bytes, a row holds at most {MAX_ROW}")
    if len(row) == MAX_ROW:
        raise TableError(f"{what}: a line of {MAX_ROW} bytes is read as two rows and shifts every later row")
    if 0 in row:
        raise TableError(f"{what}: byte 0 would end the row early")
    if 10 in row:
        raise TableError(f"{what}: byte 10 is a line break")
    if row.endswith(b"\r"):
        raise TableError(f"{what}: a row ending in 13 loses it to the CR LF line break")


def encode(rows: list[bytes], first_row: int, name: str) -> bytes:
    """File text for rows first_row..: line n is row first_row + n. No line break after the last line."""
    if first_row + len(rows) - 1 > LAST_ROW:
        raise TableError(f"{name}: {len(rows)} rows from row {first_row} pass row {LAST_ROW}")
    for i, row in enumerate(rows):
        check_row(row, f"{name} row {first_row + i}")
    return b"\n".join(rows)


def read(data: bytes, first_row: int) -> tuple[dict[int, bytes], int]:
    """Rows as the engine's reader stores them, and the counter it ends with."""
    data = data.replace(b"\r\n", b"\n")
    rows: dict[int, bytes] = {}
    r = first_row
    pos = 0
    while r <= LAST_ROW:
        end = data.find(b"\n", pos)
        line_end = len(data) if end < 0 else end
        take = min(line_end - pos, MAX_ROW)
        row = data[pos:pos + take]
        rows[r] = row.split(b"\0", 1)[0]
        r += 1
        pos += take
        if end < 0 and pos == line_end:
            break                      # the read met the end of the file: this row was the last
        if take < MAX_ROW and pos == line_end:
            pos += 1                   # the line break that ends a short row is consumed
    return rows, r


def lead_bytes(source: dict[int, bytes], target: dict[int, bytes], first_row: int, counter: int) -> list[int]:
    leads: list[int] = []
    for j in range(first_row, min(counter, LAST_ROW) + 1):
        if target.get(j, b"") != NO_TARGET:
            src = source.get(j, b"")
            leads.append(src[0] if src else 0)
    return leads


def check_reverse(rows: dict[int, bytes], first_row: int, counter: int, name: str) -> None:
    """A reverse lookup takes the first row whose first byte matches: a later row is shadowed."""
    seen: dict[int, int] = {}
    for j in range(first_row, min(counter, LAST_ROW) + 1):
        row = rows.get(j, b"")
        if not row:
            continue
        if row[0] in seen:
            raise TableError(f"{name}: row {j} starts with byte {row[0]}, which row {seen[row[0]]} "
                             f"already takes in a reverse lookup")
        seen[row[0]] = j


def check_leads(source: dict[int, bytes], target: dict[int, bytes], first_row: int, counter: int,
                name: str) -> None:
    leads = lead_bytes(source, target, first_row, counter)
    if len(leads) > LEAD_SLOTS:
        raise TableError(f"{name}: {len(leads)} lead-byte candidates, only {LEAD_SLOTS} fit")
