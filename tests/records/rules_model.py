"""Prints random cases of the company's percentages, included shares, conversions and row totals, each with the result
that Python's decimal module gives by the rules that the bookkeeping follows.

A line is a kind, the company (first currency's amount and price decimals, second's, quantity decimals, currency of
the selected year: 1 lire, 2 euro), the inputs, and the expected results, decimals with a comma.
"""
import random
from decimal import ROUND_DOWN, ROUND_HALF_UP, ROUND_UP, Decimal, getcontext

getcontext().prec = 60
RATE = Decimal("1936.27")
random.seed(170)


def quantum(decimals):
    return Decimal(1).scaleb(-decimals)


def half_up(value, decimals):
    return value.quantize(quantum(decimals), ROUND_HALF_UP)


def cut(value, decimals):
    return value.quantize(quantum(decimals), ROUND_DOWN)


def up(value, decimals):
    return value.quantize(quantum(decimals), ROUND_UP)


def text(value):
    return f"{value + 0:f}".replace(".", ",")


class Company:
    def __init__(self):
        self.first = (random.choice([0, 0, 2]), random.choice([0, 2, 3]))
        self.second = (random.choice([2, 2, 3]), random.choice([2, 3, 4]))
        self.quantity = random.choice([0, 2, 3])
        self.year_currency = random.choice([1, 2, 2])

    def decimals(self, currency, prices):
        return (self.second if currency == 2 else self.first)[1 if prices else 0]

    def current(self):
        return self.decimals(self.year_currency, False)

    def fields(self):
        return [*self.first, *self.second, self.quantity, self.year_currency]


def percent_of(company, percentage, amount, extra, currency, prices):
    result = cut(half_up(percentage * amount, company.current()) / 100, 4)
    if extra:
        d = company.decimals(1, prices)
        step = quantum(d) if company.year_currency == 2 and 1 <= d <= 4 else Decimal(1)
        result = (result / step).to_integral_value(ROUND_UP) * step
    return half_up(result, company.decimals(currency, prices))


def included(company, rate, gross, currency, prices):
    product = half_up(rate * gross, company.decimals(currency, True))
    quotient = product / half_up(100 + rate, 4)
    decimals = company.decimals(currency, prices)
    return half_up(quotient, decimals) if currency == 2 else up(quotient, decimals)


def chain(terms):
    running = Decimal(100)
    for sign, term in terms:
        factor = 100 + term if sign == "-" else 100 - term
        running = cut(cut(running * factor, 4) / 100, 4)
    return -(running - 100)


def amount(decimals, digits=9):
    return Decimal(random.randint(-10**digits, 10**digits)).scaleb(-decimals) if decimals else \
        Decimal(random.randint(-10**digits, 10**digits))


def percentage():
    return Decimal(random.randint(0, 10000)).scaleb(-2)


def main():
    for _ in range(3000):
        company = Company()
        kind = random.choice(["percent", "included", "convert", "row"])
        fields = [kind, *company.fields()]
        if kind == "percent":
            p, a = percentage(), amount(random.choice([0, 2, 3]))
            extra, currency, prices = random.randint(0, 1), random.choice([1, 2]), random.randint(0, 1)
            fields += [text(p), text(a), extra, currency, prices, text(percent_of(company, p, a, extra, currency, prices))]
        elif kind == "included":
            r, g = percentage(), amount(2)
            currency, prices = random.choice([1, 2]), random.randint(0, 1)
            fields += [text(r), text(g), currency, prices, text(included(company, r, g, currency, prices))]
        elif kind == "convert":
            a = amount(random.choice([0, 2]))
            to_first = [half_up(abs(a) * RATE, company.decimals(1, p)).copy_sign(a) for p in (False, True)]
            to_second = [half_up(abs(a) / RATE, company.decimals(2, p)).copy_sign(a) for p in (False, True)]
            fields += [text(a), *(text(v) for v in to_first + to_second)]
        else:
            price = Decimal(random.randint(1, 10**6)).scaleb(-2)
            quantity = Decimal(random.randint(1, 10**5)).scaleb(-company.quantity)
            terms = []
            for i in range(random.randint(1, 3)):
                decimals = random.choice([0, 1, 2])
                terms.append(("+" if i == 0 else random.choice("+-"),
                              Decimal(random.randint(0, 50 * 10**decimals)).scaleb(-decimals)))
            expression = "".join((sign if i else "") + f"{term:f}".replace(".", ",") for i, (sign, term) in enumerate(terms))
            if len(expression) > 12:
                continue
            amounts = company.decimals(2, False)
            gross = half_up(price * quantity, amounts)
            discount = percent_of(company, chain(terms), gross, False, 2, False)
            net = half_up(gross - discount, amounts)
            divisor = half_up(quantity, max(company.decimals(2, True), company.quantity) + 2)
            unit = half_up(net / divisor, company.decimals(2, True))
            fields += [text(price), text(quantity), expression, text(gross), text(discount), text(net), text(unit)]
        print(*fields)


if __name__ == "__main__":
    main()
