"""The trading year of Ferramenta Rossi Srl worked out by hand, beside the program.

The goods that came in and went out, the invoices of sales and purchases, written out as data; from them each
article's stock at the end of the year and its value at the weighted average cost of the year's purchases, the
method the firm chose, and each quarter's VAT settlement of a firm that settles by the quarter.

    trading_year.py stock        article, quantity in stock, average cost, value; the stock's total value
    trading_year.py final        the same, as the final stock of the year prints it
    trading_year.py opening      each article's opening stock of 2026, which is its stock before anything moves
    trading_year.py lots         each lot in stock with its loads, unloads and stock; their totals
    trading_year.py bills        each bill not yet issued, with its due day and amount; their count and total
    trading_year.py vat N        the figures of the settlement of quarter N
    trading_year.py register V1  each sale of the sales register (V1) or purchase of the purchases one (A1), with
                                 its taxable and VAT, and the register's total at 22%

Each line is a label of the print, a tab and its figures as the print writes them.
"""

import calendar
import datetime
import sys
from decimal import ROUND_HALF_UP, Decimal

CENT = Decimal("0.01")

# Goods received from the suppliers: day, article, quantity, unit cost.
RECEIPTS = [
    ("2025-01-20", "TRA01", 10, "70"),
    ("2025-01-20", "AVV01", 5, "90"),
    ("2025-01-20", "MAR01", 20, "9"),
    ("2025-01-20", "CAC01", 20, "12"),
    ("2025-01-20", "PIN01", 15, "5"),
    ("2025-01-20", "MET01", 20, "3.50"),
    ("2025-01-20", "VIT01", 100, "4"),
    ("2025-01-22", "VER01", 40, "15"),
    ("2025-01-22", "COL01", 60, "2.50"),
    ("2025-07-10", "AVV01", 3, "95"),
]

# The lots, numbered as they were made, with what came in and went out of each.
LOTS = [(1, "VER01", "V2501"), (2, "VER01", "V2502"), (3, "COL01", "C2501")]
LOT_MOVES = [
    ("2025-01-22", "V2501", 25), ("2025-01-22", "V2502", 15), ("2025-01-22", "C2501", 60),
    ("2025-02-25", "V2501", -10), ("2025-02-25", "C2501", -20),
    ("2025-10-15", "V2502", -15),
]

# What the count of 31 December found missing.
COUNT_DIFFERENCES = [("2025-12-31", "MET01", -1)]

# The kit sells as its three parts, repriced so that one kit makes 45,00.
KIT = [("MAR01", 1, "15.88"), ("CAC01", 1, "22.06"), ("MET01", 1, "7.06")]

# The documents of sale, each with its number and its rows of article, quantity and unit price, all at 22%. A credit
# note's goods come back into stock and its amounts count against the sales.
SALES = [
    # The invoices of February's delivery notes.
    ("2025-02-28", "1", [("VIT01", 30, "9"), ("TRA01", 2, "120"), ("TRA01", 2, "120")]),
    ("2025-02-28", "2", [("VIT01", 20, "8.50"), ("AVV01", 2, "150")]),
    ("2025-02-28", "3", [("VER01", 10, "30"), ("COL01", 20, "6"), ("PIN01", 5, "12")]),
    # Typed at the counter: two kits and five tape measures.
    ("2025-03-10", "4", [(code, 2 * quantity, price) for code, quantity, price in KIT] + [("MET01", 5, "8")]),
    ("2025-05-15", "5", [("TRA01", 4, "120"), ("VIT01", 40, "10")]),
    ("2025-09-20", "6", [("AVV01", 4, "150")]),
    ("2025-10-15", "7", [("VER01", 15, "30")]),
]
CREDIT_NOTES = [
    ("2025-03-20", "1", [("PIN01", 1, "12")]),
]

# The invoices of the two builders, who pay by bank receipt at 30 days from the end of the month, each make a bill,
# numbered in that order; the bill of invoice 2 has been issued and presented to the bank.
BANK_RECEIPT_INVOICES = ["1", "2", "4", "6", "7"]
ISSUED_BILLS = [2]

# The suppliers' invoices in the journal: day of registration, number, taxable at 22%.
PURCHASE_INVOICES = [
    ("2025-01-21", "A/101", "2115"),
    ("2025-01-23", "CI/12", "750"),
    ("2025-07-11", "A/230", "285"),
]

VAT_RATE = Decimal("0.22")
# A quarter's VAT is paid with 1% interest; less than this is not paid, but carried to the next quarter.
QUARTERLY_INTEREST = Decimal("0.01")
SMALLEST_PAYMENT = Decimal("25.82")


def money(value):
    return Decimal(value).quantize(CENT, rounding=ROUND_HALF_UP)


def shown(value):
    """An amount as the prints write it: 1.234,56."""
    text = f"{money(value):,.2f}"
    return text.replace(",", " ").replace(".", ",").replace(" ", ".")


def quarter(day):
    return (int(day[5:7]) - 1) // 3 + 1


def taxable(rows):
    return sum((money(quantity * Decimal(price)) for _, quantity, price in rows), Decimal(0))


def vat(amount):
    return money(amount * VAT_RATE)


def closing_quantities():
    """Each article's stock at the end of the year, and what its purchases cost: quantity and value."""
    quantities = {}
    bought = {}
    for _, code, quantity, cost in RECEIPTS:
        quantities[code] = quantities.get(code, 0) + quantity
        total_quantity, total_value = bought.get(code, (0, Decimal(0)))
        bought[code] = (total_quantity + quantity, total_value + quantity * Decimal(cost))
    for _, _, rows in SALES:
        for code, quantity, _ in rows:
            quantities[code] = quantities.get(code, 0) - quantity
    for _, _, rows in CREDIT_NOTES:
        for code, quantity, _ in rows:
            quantities[code] = quantities.get(code, 0) + quantity
    for _, code, quantity in COUNT_DIFFERENCES:
        quantities[code] += quantity
    return quantities, bought


def stock(total_label):
    quantities, bought = closing_quantities()
    total = Decimal(0)
    for code in sorted(quantities):
        total_quantity, total_value = bought.get(code, (0, Decimal(0)))
        # The unit cost is kept to the cent, as a price is; the stock is valued at it.
        average = money(total_value / total_quantity) if total_quantity else Decimal(0)
        value = money(quantities[code] * average)
        total += value
        print(f"{code}\t{shown(quantities[code])}\t{shown(average)}\t{shown(value)}")
    print(f"{total_label}\t{shown(total)}")


def opening():
    """The stock that 2026 opens with, and holds before anything moves: the stock 2025 closed with."""
    quantities, _ = closing_quantities()
    for code in sorted(quantities):
        print(f"{code}\t{shown(quantities[code])}\t{shown(quantities[code])}")


def lots():
    """The lots still in stock, with what each loaded and unloaded, and their totals."""
    totals = [0, 0, 0]
    for number, code, lot in LOTS:
        loaded = sum(quantity for _, name, quantity in LOT_MOVES if name == lot and quantity > 0)
        unloaded = -sum(quantity for _, name, quantity in LOT_MOVES if name == lot and quantity < 0)
        if loaded == unloaded:
            continue
        figures = [loaded, unloaded, loaded - unloaded]
        totals = [total + figure for total, figure in zip(totals, figures)]
        print(f"{number} {code} {lot}\t" + "\t".join(shown(figure) for figure in figures))
    print("Totali\t" + "\t".join(shown(total) for total in totals))


def bills():
    """The bills not yet issued: number, due day, amount; their count and total."""
    count, total = 0, Decimal(0)
    for bill, number in enumerate(BANK_RECEIPT_INVOICES, start=1):
        if bill in ISSUED_BILLS:
            continue
        day, _, rows = next(sale for sale in SALES if sale[1] == number)
        amount = taxable(rows) + vat(taxable(rows))
        due = datetime.date.fromisoformat(day) + datetime.timedelta(days=30)
        due = due.replace(day=calendar.monthrange(due.year, due.month)[1])
        count, total = count + 1, total + amount
        print(f"{bill} {due:%d/%m/%Y}\t{shown(amount)}")
    print(f"Totale\t{count}\t{shown(total)}")


def settlements():
    """Each quarter's figures, the credit or the small debt of one carried into the next."""
    credit = debit = Decimal(0)
    figures = []
    for number in range(1, 5):
        on_sales = sum((vat(taxable(rows)) for day, _, rows in SALES if quarter(day) == number), Decimal(0))
        on_sales -= sum((vat(taxable(rows)) for day, _, rows in CREDIT_NOTES if quarter(day) == number), Decimal(0))
        on_purchases = sum((vat(Decimal(amount)) for day, _, amount in PURCHASE_INVOICES if quarter(day) == number),
                           Decimal(0))
        balance = on_sales - on_purchases + debit - credit
        previous_credit, previous_debit = credit, debit
        credit = debit = Decimal(0)
        due = interest = Decimal(0)
        if balance < 0:
            credit = -balance
        elif balance < SMALLEST_PAYMENT:
            debit = balance
        else:
            due = balance
            interest = money(due * QUARTERLY_INTEREST)
        figures.append({
            "IVA esigibile": on_sales,
            "IVA detratta": on_purchases,
            "Credito riportato dal periodo precedente": previous_credit,
            "Debito riportato dal periodo precedente": previous_debit,
            "Totale IVA dovuta": due,
            "Totale IVA a credito": credit,
            "Interessi dovuti (trimestrali)": interest,
            "Importo da versare": due + interest,
        })
    return figures


def day_shown(day):
    return f"{day[8:10]}/{day[5:7]}/{day[0:4]}"


def register(code):
    """The documents by the day of their registration, numbered in that order, and their total."""
    if code == "V1":
        documents = [(day, number, taxable(rows)) for day, number, rows in SALES]
        documents += [(day, number, -taxable(rows)) for day, number, rows in CREDIT_NOTES]
    else:
        documents = [(day, number, Decimal(amount)) for day, number, amount in PURCHASE_INVOICES]
    documents.sort(key=lambda document: document[0])
    total_taxable = total_vat = Decimal(0)
    for protocol, (day, number, amount) in enumerate(documents, start=1):
        tax = vat(amount) if amount >= 0 else -vat(-amount)
        total_taxable += amount
        total_vat += tax
        print(f"{day_shown(day)} {protocol} {number}\t{shown(amount)}\t{shown(tax)}")
    print(f"22 IVA 22%\t{shown(total_taxable)}\t{shown(total_vat)}")


def main(arguments):
    if arguments == ["stock"]:
        stock("Totale valore a costo medio")
    elif arguments == ["bills"]:
        bills()
    elif arguments == ["lots"]:
        lots()
    elif arguments == ["opening"]:
        opening()
    elif arguments == ["final"]:
        stock("Totale rimanenze dell'anno 2025")
    elif len(arguments) == 2 and arguments[0] == "vat" and arguments[1] in "1234":
        for label, amount in settlements()[int(arguments[1]) - 1].items():
            print(f"{label}\t{shown(amount)}")
    elif len(arguments) == 2 and arguments[0] == "register" and arguments[1] in ("V1", "A1"):
        register(arguments[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
