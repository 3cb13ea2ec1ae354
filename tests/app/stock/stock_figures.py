"""Computes from the stock movements of a written-out company what every block of every article must hold, and
compares it with the blocks that the company holds. Prints the first differences and fails when there are any.

The file has one record a line: "decimals", "causal", "article", "movement" and its "row"s, and the stored "block"s
and "extra" totals of each article, warehouse and year (0 the current, 1 the previous), as stock_figures.cpp writes
them.
"""
import collections
import decimal
import sys

D = decimal.Decimal
ZERO = D(0)

STANDARD_ARTICLE = 1
THIRD_PARTY_GOODS = 2
PREVIOUS_YEAR_FLAG = 0x1
THIRD_PARTY_FLAG = 0x20
ORDER_LINKED_FLAG = 0x40
SUPPLIER_ORDER_BIT = 0x40000000
ROW_FULFILLED, ROW_COUNTED, ROW_PARTLY_FULFILLED, ROW_DONE = 0x10, 0x20, 0x40, 0x100
ORDER_CONFIRMED, ORDER_FULFILLED, ORDER_PARTLY_FULFILLED = 0x1, 0x2, 0x4
STATUS_NOT_CONFIRMED, STATUS_CONFIRMED, STATUS_PARTLY_FULFILLED, STATUS_FULFILLED = 1, 2, 3, 4
LOAD, UNLOAD, DEPOSIT_TRANSFER, WAREHOUSE_TRANSFER = 1, 2, 3, 4
TOTALS = ("opening_stock", "purchases", "other_loads", "sales", "other_unloads")


def blank(code):
    return "" if code == "-" else code


def rounded(value, decimals):
    return value.quantize(D(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_UP)


def deposit_slot(code):
    """Titles 01 to 30 hold own goods in slots 0 to 29, titles 50 to 59 third parties' goods in slots 30 to 39."""
    if len(code) != 2 or not code.isdigit():
        return None
    number = int(code)
    if 1 <= number <= 30:
        return number - 1
    if 50 <= number <= 59:
        return number - 20
    return None


def empty_block():
    block = collections.defaultdict(lambda: ZERO)
    for name in ("previous_purchase_date", "last_purchase_date", "last_unload_date"):
        block[name] = 0
    return block


class Books:
    def __init__(self, path):
        self.causals = {}
        self.articles = {}
        self.article_numbers = {}
        self.ordered = {}
        self.orders = {}
        self.order_rows = collections.defaultdict(dict)
        self.movements = {}
        self.rows = collections.defaultdict(list)
        self.stored = {}
        self.stored_extra = {}
        self.lots = {}
        self.lot_movements = {}
        self.lot_rows = []
        for line in open(path, encoding="utf-8"):
            words = line.split()
            if not words:
                continue
            what, rest = words[0], words[1:]
            if what == "decimals":
                self.quantity_decimals, self.first_decimals, self.second_decimals = map(int, rest)
            elif what == "causal":
                self.causals[rest[0]] = (int(rest[1]), int(rest[2]))
            elif what == "article":
                self.articles[rest[0]] = int(rest[1])
                self.article_numbers[rest[0]] = int(rest[2])
                self.ordered[rest[0]] = {"customer": D(rest[3]), "supplier": D(rest[4])}
            elif what == "movement":
                number, day, causal, kind, exit_w, entry_w, exit_t, entry_t, flags, note, party = rest
                self.movements[int(number)] = {
                    "day": int(day), "causal": causal, "type": int(kind), "exit_warehouse": blank(exit_w),
                    "entry_warehouse": blank(entry_w), "exit_title": blank(exit_t), "entry_title": blank(entry_t),
                    "flags": int(flags), "year": 1 if int(flags) & PREVIOUS_YEAR_FLAG else 0,
                    "delivery_note": note, "party": party}
            elif what == "row":
                movement, number, article, quantity, first, second, agreement, day, article_number, flags, year, \
                    order, order_row, moved = rest
                self.rows[int(movement)].append({
                    "number": int(number), "article": article, "quantity": D(quantity),
                    "unit": (D(first), D(second)), "has_agreement": agreement != "-", "day": int(day),
                    "article_number": int(article_number), "flags": int(flags), "year": int(year),
                    "order": int(order), "order_row": int(order_row), "moved": D(moved)})
            elif what == "block":
                article, warehouse, year, which = rest[:4]
                self.stored[(article, warehouse, int(year), which)] = dict(pair.split("=") for pair in rest[4:])
            elif what == "extra":
                article, warehouse, year = rest[:3]
                self.stored_extra[(article, warehouse, int(year))] = dict(pair.split("=") for pair in rest[3:])
            elif what == "lot":
                number, article, identifier, loaded, unloaded, stock, mark = rest
                self.lots[int(number)] = {
                    "article": article, "identifier": identifier, "loaded": D(loaded), "unloaded": D(unloaded),
                    "stock": D(stock), "mark": blank(mark)}
            elif what == "lot_movement":
                number, direction, day, note, party = rest
                self.lot_movements[int(number)] = {
                    "direction": int(direction), "day": int(day), "delivery_note": note, "party": party}
            elif what == "lot_row":
                master, lot, quantity, movement, movement_row = rest
                self.lot_rows.append({
                    "master": int(master), "lot": int(lot), "quantity": D(quantity), "movement": int(movement),
                    "movement_row": int(movement_row)})
            elif what == "order":
                side, number, state, status = rest
                self.orders[(side, int(number))] = {"state": int(state), "status": int(status)}
            elif what == "order_row":
                side, order, number, article, ordered, delivered, not_deliverable, elsewhere, flags = rest
                self.order_rows[(side, int(order))][int(number)] = {
                    "article": article, "ordered": D(ordered), "delivered": D(delivered),
                    "not_deliverable": D(not_deliverable), "elsewhere": D(elsewhere), "flags": int(flags)}
            else:
                raise ValueError("unknown line: " + line)

    def kind(self, causal):
        """1 to 12 for own goods, 13 to 24 for third parties'; none for a causal that the table lacks."""
        if causal not in self.causals:
            return None
        goods, causal_type = self.causals[causal]
        if not 1 <= causal_type <= 12:
            return None
        return causal_type + 12 if goods == THIRD_PARTY_GOODS else causal_type

    def value(self, quantity, unit):
        return (rounded(quantity * unit[0], self.first_decimals), rounded(quantity * unit[1], self.second_decimals))


def warehouses_moved(movement):
    """Loads and deposit transfers move goods in the entry warehouse, unloads in the exit one, a transfer in both."""
    kind = movement["type"]
    if kind in (LOAD, DEPOSIT_TRANSFER):
        return {movement["entry_warehouse"]}
    if kind == UNLOAD:
        return {movement["exit_warehouse"]}
    if kind == WAREHOUSE_TRANSFER:
        return {movement["exit_warehouse"], movement["entry_warehouse"]}
    return set()


def compute(books):
    """The blocks and the purchases without agreement, by article, warehouse and year."""
    blocks = collections.defaultdict(empty_block)
    extras = collections.defaultdict(empty_block)
    # The latest purchases with a value and the latest unload, in the order of day, movement and row.
    purchases = collections.defaultdict(list)
    for number in sorted(books.movements):
        movement = books.movements[number]
        kind = books.kind(movement["causal"])
        if kind is None:
            continue
        own = kind <= 12
        causal_type = (kind - 1) % 12 + 1
        goods = "own_goods" if own else "third_party_goods"
        for row in books.rows[number]:
            if books.articles.get(row["article"]) != STANDARD_ARTICLE:
                continue
            quantity = row["quantity"]
            first, second = books.value(quantity, row["unit"])
            for warehouse in warehouses_moved(movement):
                place = (row["article"], warehouse, movement["year"])
                block = blocks[place]

                def move(name, sign):
                    block[name + ".quantity"] += sign * quantity
                    block[name + ".first"] += sign * first
                    block[name + ".second"] += sign * second

                def into_title(code, sign):
                    slot = deposit_slot(code)
                    if slot is not None:
                        block["deposit.%d" % slot] += sign * quantity

                if causal_type <= 4:
                    if own:
                        move(("opening_stock", "purchases", "sales", "other_loads")[causal_type - 1],
                             -1 if causal_type == 3 else 1)
                        if causal_type == 2 and not row["has_agreement"]:
                            extra = extras[place]
                            extra["purchases_without_agreement.quantity"] += quantity
                            extra["purchases_without_agreement.first"] += first
                            extra["purchases_without_agreement.second"] += second
                        if causal_type == 2 and (row["unit"][0] != 0 or row["unit"][1] != 0):
                            purchases[place].append((movement["day"], number, row["number"], row["unit"]))
                    into_title(movement["entry_title"], 1)
                    block[goods] += quantity
                elif causal_type <= 10:
                    if own:
                        if causal_type in (5, 6):
                            move("sales", 1)
                        elif causal_type == 7:
                            move("purchases", -1)
                        else:
                            move("other_unloads", 1)
                        block["last_unload_date"] = max(block["last_unload_date"], movement["day"])
                    into_title(movement["exit_title"], -1)
                    block[goods] -= quantity
                elif causal_type == 11:
                    into_title(movement["entry_title"], 1)
                    into_title(movement["exit_title"], -1)
                else:
                    if warehouse == movement["entry_warehouse"]:
                        if own:
                            block["transferred_in"] += quantity
                        into_title(movement["entry_title"], 1)
                        block[goods] += quantity
                    if warehouse == movement["exit_warehouse"]:
                        if own:
                            block["transferred_out"] += quantity
                        into_title(movement["exit_title"], -1)
                        block[goods] -= quantity
    for place, made in purchases.items():
        made.sort(key=lambda purchase: purchase[:3])
        block = blocks[place]
        for name, purchase in (("last", made[-1]), ("previous", made[-2] if len(made) > 1 else None)):
            if purchase:
                block[name + "_cost.first"], block[name + "_cost.second"] = purchase[3]
                block[name + "_purchase_date"] = purchase[0]
    return blocks, extras


def completion_differences(books):
    """What the database completes in a movement it stores: the goods' group and the order links in the head, the
    places that the type needs, and in each row the head's day and year and the article's number."""
    differences = []
    for number, movement in sorted(books.movements.items()):
        kind = books.kind(movement["causal"])
        if kind is None:
            differences.append("movement %d: stored with a causal that the table lacks" % number)
            continue
        flags = movement["flags"]
        rows = books.rows[number]
        if bool(flags & THIRD_PARTY_FLAG) != (kind > 12):
            differences.append("movement %d: flag 0x20 for kind %d" % (number, kind))
        if bool(flags & ORDER_LINKED_FLAG) != any(row["order"] != 0 for row in rows):
            differences.append("movement %d: flag 0x40 with its order links" % number)
        uses_exit = movement["type"] != LOAD
        uses_entry = movement["type"] != UNLOAD
        for side, used in (("exit", uses_exit), ("entry", uses_entry)):
            if used and movement[side + "_warehouse"] not in ("01", "02"):
                differences.append("movement %d: %s warehouse %r" % (number, side, movement[side + "_warehouse"]))
            title = movement[side + "_title"]
            if used and deposit_slot(title) is None:
                differences.append("movement %d: %s title %r" % (number, side, title))
        if movement["type"] == DEPOSIT_TRANSFER and movement["exit_warehouse"] != movement["entry_warehouse"]:
            differences.append("movement %d: a deposit transfer between two warehouses" % number)
        for row in rows:
            expected = {
                "day": movement["day"], "year": movement["year"],
                "flags": (flags & PREVIOUS_YEAR_FLAG) | (flags & THIRD_PARTY_FLAG),
                "article_number": books.article_numbers.get(row["article"], 0)}
            for name, value in expected.items():
                stored = row[name] & (PREVIOUS_YEAR_FLAG | THIRD_PARTY_FLAG) if name == "flags" else row[name]
                if stored != value:
                    differences.append("movement %d row %d: %s %d, not %d" %
                                       (number, row["number"], name, stored, value))
    return differences


def lot_differences(books):
    """A lot holds what its lot rows loaded and unloaded, and is marked "S" while its stock is not zero. A stock
    movement's lot movement loads for a load and unloads for anything else, with the movement's day, delivery note and
    party, and each of its rows names a lot of the article of the row it is tied to. A lot movement typed in the lots'
    window is tied to none."""
    differences = []
    moved = collections.defaultdict(lambda: [ZERO, ZERO])
    for row in books.lot_rows:
        lot_movement = books.lot_movements.get(row["master"])
        if row["lot"] not in books.lots:
            differences.append("lot movement %d: a row of the missing lot %d" % (row["master"], row["lot"]))
            continue
        moved[row["lot"]][0 if lot_movement["direction"] == 1 else 1] += row["quantity"]
        if row["movement"] == 0 and row["movement_row"] == 0:
            continue  # typed in the lots' window, of no stock movement
        movement = books.movements.get(row["movement"])
        if movement is None:
            differences.append("lot movement %d: tied to the missing movement %d" % (row["master"], row["movement"]))
            continue
        for name in ("day", "delivery_note", "party"):
            if lot_movement[name] != movement[name]:
                differences.append("lot movement %d: %s %s, its movement's %s" %
                                   (row["master"], name, lot_movement[name], movement[name]))
        if (lot_movement["direction"] == 1) != (movement["type"] == LOAD):
            differences.append("lot movement %d: direction %d for a movement of type %d" %
                               (row["master"], lot_movement["direction"], movement["type"]))
        rows = books.rows[row["movement"]]
        if not 1 <= row["movement_row"] <= len(rows):
            differences.append("lot movement %d: tied to row %d of movement %d, which has %d" %
                               (row["master"], row["movement_row"], row["movement"], len(rows)))
        elif rows[row["movement_row"] - 1]["article"] != books.lots[row["lot"]]["article"]:
            differences.append("lot movement %d: lot %d is not of the article of its row" % (row["master"], row["lot"]))
    for number, lot in sorted(books.lots.items()):
        loaded, unloaded = moved[number]
        expected = {"loaded": loaded, "unloaded": unloaded, "stock": loaded - unloaded,
                    "mark": "S" if loaded != unloaded else ""}
        for name, value in expected.items():
            if lot[name] != value:
                differences.append("lot %d (%s %s): %s %s, computed %s" %
                                   (number, lot["article"], lot["identifier"], name, lot[name], value))
    return differences


def order_differences(books):
    """A movement row that names an order and a row of it delivers its quantity there, whatever its direction, once
    the link names a row of its own article; a link to an order that has no row of the article is kept and delivers
    nothing. A row is fulfilled when delivered and not deliverable reach the ordered quantity, else partly while
    something is delivered; the order is fulfilled when each row that delivers goods is fulfilled or done, else partly
    when one of them is begun. The articles' committed (customers) and on-order (suppliers) quantities change by what
    the movements changed of what the counted rows still have to deliver; the orders are written with the quantities
    that no movement delivered, and the articles with none of them."""
    differences = []
    moved = collections.defaultdict(lambda: ZERO)
    for number in sorted(books.movements):
        for row in books.rows[number]:
            if row["order"] == 0 or row["order_row"] == 0:
                continue
            side = "supplier" if row["order"] & SUPPLIER_ORDER_BIT else "customer"
            order = (side, row["order"] & ~SUPPLIER_ORDER_BIT)
            rows = books.order_rows.get(order, {})
            if not any(line["article"] == row["article"] for line in rows.values()):
                continue
            named = rows.get(row["order_row"])
            if named is None or named["article"] != row["article"]:
                differences.append("movement %d row %d: linked to row %d of the %s order %d, of another article" %
                                   (number, row["number"], row["order_row"], side, order[1]))
                continue
            moved[order + (row["order_row"],)] += row["moved"]
    still_open = collections.defaultdict(lambda: ZERO)
    for order, head in sorted(books.orders.items()):
        rows = books.order_rows.get(order, {})
        marks = []
        for number, row in sorted(rows.items()):
            delivered = row["elsewhere"] + moved[order + (number,)]
            fulfilled = delivered + row["not_deliverable"] >= row["ordered"]
            flags = (row["flags"] & ~(ROW_FULFILLED | ROW_PARTLY_FULFILLED)) | (
                ROW_FULFILLED if fulfilled else ROW_PARTLY_FULFILLED if delivered != 0 else 0)
            place = "%s order %d row %d" % (order[0], order[1], number)
            if row["delivered"] != delivered:
                differences.append("%s: delivered %s, computed %s" % (place, row["delivered"], delivered))
            # A descriptive row delivers nothing, and keeps the marks that the order gave it.
            if not row["article"].startswith("#"):
                if row["flags"] != flags:
                    differences.append("%s: flags 0x%x, computed 0x%x" % (place, row["flags"], flags))
                marks.append(flags)
            if row["flags"] & ROW_COUNTED:
                def still_to_deliver(done):
                    return max(ZERO, row["ordered"] - done - row["not_deliverable"])
                change = still_to_deliver(delivered) - still_to_deliver(row["elsewhere"])
                still_open[(row["article"], order[0])] += change
        state = head["state"] & ~(ORDER_FULFILLED | ORDER_PARTLY_FULFILLED)
        if marks and all(mark & (ROW_FULFILLED | ROW_DONE) for mark in marks):
            state |= ORDER_FULFILLED
        elif any(mark & (ROW_FULFILLED | ROW_PARTLY_FULFILLED) for mark in marks):
            state |= ORDER_PARTLY_FULFILLED
        status = (STATUS_NOT_CONFIRMED if not state & ORDER_CONFIRMED else STATUS_FULFILLED if state & ORDER_FULFILLED
                  else STATUS_PARTLY_FULFILLED if state & ORDER_PARTLY_FULFILLED else STATUS_CONFIRMED)
        if (head["state"], head["status"]) != (state, status):
            differences.append("%s order %d: state 0x%x and status %d, computed 0x%x and %d" %
                               (order[0], order[1], head["state"], head["status"], state, status))
    for article, kind in sorted(books.articles.items()):
        if kind != STANDARD_ARTICLE:
            continue
        for side in ("customer", "supplier"):
            if books.ordered[article][side] != still_open[(article, side)]:
                differences.append("article %s: %s %s, computed %s" %
                                   (article, "committed" if side == "customer" else "on order",
                                    books.ordered[article][side], still_open[(article, side)]))
    return differences


def compare(books):
    blocks, extras = compute(books)
    differences = completion_differences(books) + lot_differences(books) + order_differences(books)
    for (article, warehouse, year, which), stored in sorted(books.stored.items()):
        place = (article, warehouse, year)
        # The take-over's block is not posted; neither are the counted quantities of the latest one.
        expected = blocks[place] if which == "latest" and place in blocks else empty_block()
        for name, text in stored.items():
            value = int(text) if name.endswith("_date") else D(text)
            if value != expected[name]:
                differences.append("%s %s year %d %s %s: stored %s, computed %s" %
                                   (article, warehouse, year, which, name, text, expected[name]))
    for place, stored in sorted(books.stored_extra.items()):
        for name, text in stored.items():
            if D(text) != extras[place][name]:
                differences.append("%s %s year %d %s: stored %s, computed %s" %
                                   (*place, name, text, extras[place][name]))
    stored_places = {key[:3] for key in books.stored}
    for place in sorted(set(blocks) - stored_places):
        differences.append("%s %s year %d: moved, and no block is stored" % place)
    return differences


def main():
    books = Books(sys.argv[1])
    differences = compare(books)
    for line in differences[:20]:
        print(line)
    if differences:
        print("%d differences" % len(differences))
        return 1
    print("%d movements, %d blocks, %d lots, %d orders agree" %
          (len(books.movements), len(books.stored), len(books.lots), len(books.orders)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
