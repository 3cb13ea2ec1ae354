"""Draws 500 customers and says what the customers' list and its searches select from them.

Without arguments it prints the customers, one "CODE PRICE_LIST NAME" a line. Each argument is a query, and each
query prints one line:
  locate 1 TEXT   the row that type-ahead selects on the codes: the first customer, in code order, whose code is at
                  or after the typed text, upper-cased; 0 when none
  locate 2 TEXT   the same on the names, without regard to case
  begins TEXT     the codes whose name begins with the text, without regard to case, in name order
  contains TEXT   the codes whose name holds the text anywhere, without regard to case, in name order
  range           the codes of A\\M on the name: its first letter, upper-cased, from A to M
  below           the codes of <100~!50 on the price list: below 100 and not 50
  sort CODES...   the given customers in name order, as codes

Names are compared as the list stores them: 40 characters padded with blanks, lower-cased.
"""
import random
import sys

random.seed(4125)
WORDS = ["Rossi", "bianchi", "Ferramenta", "dell'Est", "100%", "Sconto 1000", "alimentari", "MOBILI", "Zeta",
         "Nord", "Mario", "ottica", "Edilizia", "100 per cento", "Dell Est"]
customers = []
codes = set()
for number in range(1, 501):
    while True:
        code = random.choice("ABCDEFGHKLMNPRSTZ") + "%05d" % random.randint(0, 99999)
        if code not in codes:
            codes.add(code)
            break
    name = "%s %s %d" % (random.choice(WORDS), random.choice(WORDS), number)
    price_list = random.choice([50, 99, 100, 0, -3, random.randint(-20, 200)])
    customers.append((code, name, price_list))


def name_key(customer):
    return customer[1].ljust(40).lower()


by_code = sorted(customers, key=lambda c: c[0])
by_name = sorted(customers, key=name_key)


def codes_of(chosen):
    return " ".join(c[0] for c in chosen)


if len(sys.argv) == 1:
    for code, name, price_list in customers:
        print(code, price_list, name)
for query in sys.argv[1:]:
    kind, _, rest = query.partition(" ")
    if kind == "locate":
        index, _, typed = rest.partition(" ")
        if index == "1":
            typed = typed.upper()
            keys = [c[0].ljust(6)[: len(typed)] for c in by_code]
        else:
            typed = typed.lower()
            keys = [name_key(c)[: len(typed)] for c in by_name]
        print(next((n + 1 for n, key in enumerate(keys) if key >= typed), 0))
    elif kind == "begins":
        print(codes_of(c for c in by_name if c[1].lower().startswith(rest.lower())))
    elif kind == "contains":
        print(codes_of(c for c in by_name if rest.lower() in c[1].lower()))
    elif kind == "range":
        print(codes_of(c for c in by_code if "A" <= c[1][:1].upper() <= "M"))
    elif kind == "below":
        print(codes_of(c for c in by_code if c[2] < 100 and c[2] != 50))
    elif kind == "sort":
        chosen = set(rest.split())
        print(codes_of(c for c in by_name if c[0] in chosen))
