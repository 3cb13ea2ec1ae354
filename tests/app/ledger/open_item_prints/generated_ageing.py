"""The ageing of a set of open items, worked out on its own with decimal arithmetic.

Reads on standard input a JSON object: "today" (YYYY-MM-DD) and "items", each with "group", "total", "balance"
(amounts as text) and "instalments", a list of [due date, amount]. What was paid reduces the earliest instalments
first; an item paid beyond its total owes its balance, of the other sign, on its last instalment. An instalment due
today or earlier is overdue. Writes a line "group CODE" for each grouping code ("ALTR" for none) with the overdue
and then the not yet due amounts in four columns each (up to 30 days, 31 to 60, 61 to 90, beyond), then the lines
"overdue", "not_due" with the totals and "records" with how many instalments are open.
"""

import datetime
import json
import sys
from decimal import Decimal

CENT = Decimal("0.01")


def column(days):
    if days <= 30:
        return 0
    if days <= 60:
        return 1
    return 2 if days <= 90 else 3


def open_instalments(item):
    balance = Decimal(item["balance"])
    total = Decimal(item["total"])
    dues = [(datetime.date.fromisoformat(due), Decimal(amount)) for due, amount in item["instalments"]]
    if balance == 0 or not dues:
        return []
    if total != 0 and (total < 0) != (balance < 0):
        return [(dues[-1][0], balance)]
    sign = Decimal(1) if balance > 0 else Decimal(-1)
    left = abs(balance)
    owed = []
    for index in range(len(dues) - 1, -1, -1):
        due, amount = dues[index]
        part = min(abs(amount), left) if index > 0 else left
        if part > 0:
            owed.append((due, sign * part))
        left -= part
        if left == 0:
            break
    return owed


def main():
    given = json.load(sys.stdin)
    today = datetime.date.fromisoformat(given["today"])
    groups = {}
    overdue_total = Decimal(0)
    not_due_total = Decimal(0)
    records = 0
    for item in given["items"]:
        group = item["group"].strip() or "ALTR"
        columns = groups.setdefault(group, {"overdue": [Decimal(0)] * 4, "not_due": [Decimal(0)] * 4})
        for due, amount in open_instalments(item):
            records += 1
            days = (due - today).days
            if days < 1:
                columns["overdue"][column(-days)] += amount
                overdue_total += amount
            else:
                columns["not_due"][column(days)] += amount
                not_due_total += amount
    text = lambda amount: str(amount.quantize(CENT))
    for code in sorted(groups):
        amounts = groups[code]["overdue"] + groups[code]["not_due"]
        print("group", code, *(text(amount) for amount in amounts))
    print("overdue", text(overdue_total))
    print("not_due", text(not_due_total))
    print("records", records)

if __name__ == "__main__":
    main()
