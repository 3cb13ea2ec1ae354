"""Prints random fiscal documents, each with the VAT summary, the totals and the instalments that Python's decimal
module gives by the rules that the bookkeeping follows.

A document is one line of words, decimals with a comma and "-" for a blank text:
  the company (as in rules_model.py), the charges rule (1 largest taxable, 2 highest rate, 4 fixed code, or a sum),
  the fixed code and its rate, the global discount, the charges (two halves), the number of instalments, the
  payment kind (3 a draft, whose instalments carry a stamp, or 6 a transfer) and the stamp per thousand,
  the number of rows and each row: price (two halves), quantity, discount, mark-up, VAT code, rate, unit cost (two
  halves);
then what is expected: "many" for a ninth VAT code, "lost" for charges that no coded line takes, or "ok" followed by
  the number of lines and each line: code, gross, discounted, discount, taxable and VAT (two halves each);
  the line of the charges, the cost, the taxable, the VAT, the stamp duty and the total (two halves each);
  the instalments in the second currency, each as day, month, year and amount (only when the year is in euro).
"""
import calendar
import datetime
import random
from decimal import ROUND_DOWN, Decimal

from rules_model import Company, chain, cut, half_up, percent_of, text

generator = random.Random(3641)
random.seed(3641)  # Company draws from the module's own generator
START = datetime.date(2026, 3, 15)
CODES = [("4", Decimal(4)), ("5", Decimal(5)), ("10", Decimal(10)), ("22", Decimal(22)), ("E1", Decimal(0)),
         ("N3", Decimal(0)), ("21", Decimal(21)), ("8", Decimal(8)), ("12", Decimal("12.50")), ("X", Decimal(19))]


def word(value):
    return value if value else "-"


def money(decimals, largest):
    return Decimal(generator.randint(0, largest)).scaleb(-decimals)


def expression(terms_wanted, largest):
    while True:
        terms = []
        for i in range(terms_wanted):
            decimals = generator.choice([0, 0, 1, 2])
            terms.append(("+" if i == 0 else generator.choice("+-"),
                          Decimal(generator.randint(0, largest * 10**decimals)).scaleb(-decimals)))
        typed = "".join((sign if i else "") + f"{term:f}".replace(".", ",") for i, (sign, term) in enumerate(terms))
        if len(typed) <= 12:
            return typed, chain(terms)


def add_months(day, months):
    month = day.month - 1 + months
    year = day.year + month // 12
    month = month % 12 + 1
    return datetime.date(year, month, min(day.day, calendar.monthrange(year, month)[1]))


def shares(company, total, count):
    """Equal instalments of the second currency's total, the last with what rounding leaves."""
    decimals = company.current()
    share = half_up(cut(total / count, decimals + 1), decimals)
    return [share] * (count - 1) + [half_up(total - share * (count - 1), company.decimals(2, False))]


def document(company):
    halves = (1, 2)
    amounts = {h: company.decimals(h, False) for h in halves}
    prices = {h: company.decimals(h, True) for h in halves}
    rule = generator.choice([1, 1, 2, 4, 4, 3, 5, 6, 7])
    fixed_code, fixed_rate = generator.choice(CODES)
    if generator.random() < 0.5:
        global_text, global_value = expression(generator.randint(1, 2), 20)
    else:
        global_text, global_value = "", Decimal(0)
    charges = {h: money(amounts[h], 5000 * 10**amounts[h]) if generator.random() < 0.7 else Decimal(0) for h in halves}
    instalments = generator.randint(1, 4)
    # Drafts carry a stamp on each instalment. Those documents are in euro alone.
    stamped = company.year_currency == 2 and generator.random() < 0.4
    per_thousand = Decimal(generator.randint(1, 300)).scaleb(-1)
    if stamped:
        charges[1] = Decimal(0)
    codes = generator.sample(CODES, generator.choice([1, 2, 3, 4, 8, 9]))
    fields = [*company.fields(), rule, fixed_code, text(fixed_rate), word(global_text), text(charges[1]),
              text(charges[2]), instalments, 3 if stamped else 6, text(per_thousand)]

    rows = []
    for _ in range(generator.randint(0, 25)):
        price = {h: money(prices[h], 10**(prices[h] + 4)) for h in halves}
        quantity = Decimal(generator.randint(0, 50 * 10**company.quantity)).scaleb(-company.quantity)
        if generator.random() < 0.6:
            discount_text, discount_value = expression(generator.randint(1, 3), 50)
        else:
            discount_text, discount_value = "", Decimal(0)
        markup = Decimal(generator.randint(0, 2000)).scaleb(-2) if generator.random() < 0.2 else Decimal(0)
        code, rate = generator.choice(codes) if generator.random() < 0.9 else ("", Decimal(0))
        cost = {h: money(prices[h], 10**(prices[h] + 3)) for h in halves}
        if stamped:
            price[1] = cost[1] = Decimal(0)
        fields += [text(price[1]), text(price[2]), text(quantity), word(discount_text), text(markup), word(code),
                   text(rate), text(cost[1]), text(cost[2])]
        rows.append((price, quantity, discount_value, markup, code, rate, cost))
    fields[len(company.fields()) + 9:len(company.fields()) + 9] = [len(rows)]

    lines = []
    cost_total = {h: Decimal(0) for h in halves}
    for price, quantity, discount_value, markup, code, rate, cost in rows:
        if not code:
            continue
        found = [line for line in lines if line["code"] == code]
        if not found:
            if len(lines) == 8:
                return fields + ["many"]
            lines.append({"code": code, "rate": rate, **{k: {h: Decimal(0) for h in halves} for k in
                                                          ("gross", "discounted", "discount", "taxable", "vat")}})
            found = [lines[-1]]
        line = found[0]
        for h in halves:
            # A row of no quantity adds nothing, but every sum is kept at the currency's decimals.
            gross = net = Decimal(0)
            if quantity:
                gross = half_up(price[h] * quantity, amounts[h])
                net = half_up(gross - percent_of(company, discount_value, gross, False, h, False), amounts[h])
                net = half_up(net + percent_of(company, markup, net, False, h, False), amounts[h])
            line["gross"][h] = half_up(line["gross"][h] + gross, amounts[h])
            line["discounted"][h] = half_up(line["discounted"][h] + net, amounts[h])
            cost_total[h] = half_up(cost_total[h] + cost[h] * quantity, amounts[h])

    for line in lines:
        for h in halves:
            # No discount is a plain zero, without decimals.
            line["discount"][h] = percent_of(company, global_value, line["discounted"][h], False, h, False) \
                if global_value else Decimal(0)
            line["taxable"][h] = half_up(line["discounted"][h] - line["discount"][h], amounts[h])

    chosen, largest, highest = -1, Decimal(0), Decimal(0)
    for i, line in enumerate(lines):
        if rule & 1 and line["taxable"][company.year_currency] > largest:
            chosen, largest = i, line["taxable"][company.year_currency]
        if rule & 2 and line["rate"] > highest:
            chosen, highest = i, line["rate"]
        if rule & 4 and line["code"] == fixed_code:
            chosen = i
    if chosen < 0:
        if rule & 4:
            if len(lines) < 8:
                lines.append({"code": fixed_code, "rate": fixed_rate, **{k: {h: Decimal(0) for h in halves} for k in
                                                                         ("gross", "discounted", "discount",
                                                                          "taxable", "vat")}})
                chosen = len(lines) - 1
        else:
            chosen = 0
    if chosen >= len(lines) or chosen < 0:
        if any(charges.values()):
            return fields + ["lost"]
    else:
        for h in halves:
            lines[chosen]["taxable"][h] = half_up(lines[chosen]["taxable"][h] + charges[h], amounts[h])

    for line in lines:
        line["vat"][1] = percent_of(company, line["rate"], line["taxable"][1], True, 1, False)
        line["vat"][2] = percent_of(company, line["rate"], line["taxable"][2], False, 2, False)

    taxable = {h: sum((line["taxable"][h] for line in lines), Decimal(0)) for h in halves}
    vat = {h: sum((line["vat"][h] for line in lines), Decimal(0)) for h in halves}
    total = {h: half_up(taxable[h] + vat[h], amounts[h]) for h in halves}
    stamp = {h: Decimal(0) for h in halves}
    if stamped:
        def stamp_of(amount):
            whole = cut(cut(amount * per_thousand, 4) / 1000, 4).to_integral_value(ROUND_DOWN)
            return half_up(whole, amounts[2])

        stamp = {1: half_up(Decimal(0), amounts[1]), 2: half_up(Decimal(0), amounts[2])}
        for amount in shares(company, total[2], instalments):
            stamp[2] = half_up(stamp[2] + stamp_of(half_up(amount + stamp_of(amount), amounts[2])), amounts[2])
        total = {h: half_up(total[h] + stamp[h], amounts[h]) for h in halves}

    fields += ["ok", len(lines)]
    for line in lines:
        fields.append(line["code"])
        for key in ("gross", "discounted", "discount", "taxable", "vat"):
            fields += [text(line[key][1]), text(line[key][2])]
    fields.append(chosen)
    for figure in (cost_total, taxable, vat, stamp, total):
        fields += [text(figure[1]), text(figure[2])]

    if company.year_currency == 2:
        for i, amount in enumerate(shares(company, total[2], instalments)):
            due = add_months(START, i + 1)
            fields += [due.day, due.month, due.year, text(amount)]
    return fields


for _ in range(1000):
    print(*document(Company()))
