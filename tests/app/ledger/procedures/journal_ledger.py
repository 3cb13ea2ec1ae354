#!/usr/bin/env python3
"""Balances of typed journal entries, worked out apart from Moxal.

Reads the log that the journal's mix test writes: a first line with the company's causals, VAT codes, fixed accounts
and the control account of each customer and supplier, then one line per insert, update or delete that the books
accepted. Turns each entry that remains into double-entry postings by the bookkeeping rules of its type, writes them
as a text journal, and prints what `ledger balance` makes of it: one line per account or party, its code and its
balance (debit less credit). A customer or supplier is posted beneath its control account, so that the control
account's balance includes theirs.

usage: journal_ledger.py LOG... [--journal FILE]
"""

import json
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal

CENT = Decimal("0.01")


def rounded(value):
    return value.quantize(CENT, rounding=ROUND_HALF_UP)


class Company:
    def __init__(self, description):
        self.causals = description["causals"]
        self.vat_codes = description["vat_codes"]
        self.fixed = description["fixed"]
        self.controls = description["controls"]

    def account_name(self, code):
        control = self.controls.get(code)
        return f"{control}:{code}" if control else code


def postings(company, entry):
    """The (code, debit less credit) pairs that the entry moves."""
    causal = company.causals[entry["causal"]]
    kind = entry["type"]
    moved = []

    def debit(code, amount):
        moved.append((code, amount))

    def credit(code, amount):
        moved.append((code, -amount))

    if kind == 1:
        for row in entry["rows"]:
            if row["debit"] != "#":
                debit(row["debit"], Decimal(row["debit_amount"]))
            if row["credit"] != "#":
                credit(row["credit"], Decimal(row["credit_amount"]))
        return moved

    fixed = company.fixed
    sales = causal["type"] in (4, 5, 6)
    handling = causal["vat_handling"]
    sign = -1 if causal["type"] in (3, 5) else 1
    if handling in (3, 4, 8, 9):
        vat_account = fixed["suspended_vat"]
    elif kind == 3:
        vat_account = fixed["eu_sales_vat" if sales else "eu_purchases_vat"]
    elif kind in (4, 5):
        vat_account = fixed["takings_vat"]
    else:
        vat_account = fixed["sales_vat" if sales else "purchases_vat"]

    def signed(pairs):
        return [(code, sign * amount) for code, amount in pairs]

    if kind == 5:
        total = Decimal(entry["total"])
        debit(fixed["takings_cash"], total)
        credit(causal["first_credit"], total)
        return signed(moved)

    if kind == 4:
        cash = entry.get("party") or fixed["takings_cash"]
        vat_total = Decimal(0)
        for row in entry["rows"]:
            gross = Decimal(row["gross"])
            rate = Decimal(company.vat_codes[row["vat_code"]]["rate"])
            vat = rounded(gross * rate / (100 + rate))
            debit(cash, gross)
            credit(row["account"], gross - vat)
            vat_total += vat
        credit(vat_account, vat_total)
        return signed(moved)

    party = entry["party"]
    rows = []
    for row in entry["rows"]:
        taxable, vat = Decimal(row["taxable"]), Decimal(row["vat"])
        code = company.vat_codes.get(row["vat_code"])
        undeducted = Decimal(0) if sales or code is None else rounded(vat * Decimal(code["non_deductible"]) / 100)
        rows.append((row["account"], taxable, vat, undeducted, code))
    all_vat = sum(vat for _, _, vat, _, _ in rows)
    deducted = sum(vat - undeducted for _, _, vat, undeducted, _ in rows)

    if handling == 10:
        split = fixed["split_vat"]
        for account, taxable, vat, undeducted, _ in rows:
            if sales:
                debit(party, taxable)
                credit(account, taxable)
            else:
                debit(account, taxable + undeducted)
                credit(party, taxable)
        if sales:
            debit(split, all_vat)
            credit(vat_account, all_vat)
        else:
            debit(vat_account, deducted)
            credit(split, all_vat)
    elif sales:
        debit(party, sum(taxable + vat for _, taxable, vat, _, _ in rows))
        for account, taxable, _, _, _ in rows:
            credit(account, taxable)
        credit(vat_account, all_vat)
    elif kind == 3:
        for account, taxable, vat, undeducted, _ in rows:
            debit(account, taxable + undeducted)
            credit(party, taxable)
        debit(vat_account, deducted)
        credit(fixed["eu_customer"], all_vat)
    else:
        reverse = handling in (5, 6, 7)
        if handling == 7:
            # Only the rows whose VAT is reverse-charged go into the integration entry.
            charged = sum(vat for _, _, vat, _, code in rows if code is None or code["reverse_charge"] == 2)
        else:
            charged = all_vat if reverse else Decimal(0)
        credit(party, sum(taxable + vat for _, taxable, vat, _, _ in rows) - charged)
        for account, taxable, _, undeducted, _ in rows:
            debit(account, taxable + undeducted)
        debit(vat_account, deducted)
        if reverse:
            credit(fixed["self_invoice_customer" if handling == 6 else "reverse_charge_customer"], charged)
    return signed(moved)


def remaining_entries(logs):
    """The entries that the books keep, by process and number, and the company of the first log."""
    company, entries = None, {}
    for path in logs:
        with open(path, encoding="utf-8") as log:
            for line in log:
                record = json.loads(line)
                if "company" in record:
                    company = company or Company(record["company"])
                elif record["op"] == "delete":
                    del entries[record["number"]]
                else:
                    entries[record["number"]] = record["entry"]
    return company, entries


def text_journal(company, entries):
    lines = []
    for number in sorted(entries):
        entry = entries[number]
        lines.append(f"{entry['date']} Registrazione {number}")
        for code, amount in postings(company, entry):
            lines.append(f"    {company.account_name(code)}  {amount:.2f}")
        lines.append("")
    return "\n".join(lines) + "\n"


def balances(journal_path):
    """Every account's balance as ledger reports it, a parent's with its children's."""
    output = subprocess.run(
        ["ledger", "-f", journal_path, "balance", "--empty", "--no-total", "--format",
         "%(account)\t%(quantity(scrub(total)))\n"],
        check=True, capture_output=True, text=True).stdout
    found = {}
    for line in output.splitlines():
        account, amount = line.split("\t")
        found[account.split(":")[-1]] = Decimal(amount)
    return found


def main(arguments):
    journal = "journal.ledger"
    if "--journal" in arguments:
        at = arguments.index("--journal")
        journal = arguments[at + 1]
        del arguments[at:at + 2]
    company, entries = remaining_entries(arguments)
    with open(journal, "w", encoding="utf-8") as out:
        out.write(text_journal(company, entries))
    for code, amount in sorted(balances(journal).items()):
        print(f"{code} {amount:.2f}")


if __name__ == "__main__":
    main(sys.argv[1:])
