"""Prints decimal operations with the results that Python's decimal module gives them.

A line is: operation, size, scale rule, rounding mode, operand, accumulator, result or "range".
"""
import decimal
import itertools
import random
from decimal import Decimal

decimal.getcontext().prec = 200
CUT, HALF_UP, UP, NONE = range(4)
ROUNDINGS = [decimal.ROUND_DOWN, decimal.ROUND_HALF_UP, decimal.ROUND_UP, decimal.ROUND_DOWN]
WORK_LIMIT = 2**191


def scale_of(value):
    return -value.as_tuple().exponent


def rounded(value, scale, mode):
    return value.quantize(Decimal(1).scaleb(-scale), ROUNDINGS[mode])


def random_value(size):
    bits = 8 * (size - 1)
    units = random.choice([random.getrandbits(random.randint(1, bits))] * 6 + [2**bits - 1, 5, 250])
    scale = random.choice([0, 2, 2, 3, random.randint(0, 15)])
    return Decimal(random.choice([1, -1]) * units).scaleb(-scale)


def result_of(operation, rule, mode, operand, accumulator):
    """None when the work integer overflows."""
    scales = [scale_of(operand), scale_of(accumulator)]
    scale = {-1: scales[0], -2: scales[1], -3: max(scales), -4: min(scales)}.get(rule, rule)
    if operation == "add":
        return rounded(accumulator + operand, scale, mode)
    if operation == "subtract":
        return rounded(accumulator - operand, scale, mode)
    if operation == "multiply":
        product = accumulator * operand
        return rounded(product, scale, mode) if abs(product.scaleb(sum(scales))) < WORK_LIMIT else None
    if operation == "divide":
        work_scale = max(*scales, scale)
        if abs(accumulator.scaleb(2 * work_scale)) >= WORK_LIMIT:
            return None
        return rounded(rounded(accumulator / operand, work_scale, CUT), scale, mode)
    if operation == "round":
        return rounded(accumulator, rule if rule >= 0 else scales[1], mode)
    if mode == NONE:
        return accumulator
    return rounded(rounded(accumulator / operand, 0, mode) * operand, scales[1], CUT)


def text_of(value):
    return f"{value if value else abs(value):f}".replace(".", ",")


def main():
    random.seed(1)
    operations = ["add", "subtract", "multiply", "divide", "round", "multiple"]
    for operation, size, rule, mode, _ in itertools.product(operations, [4, 6, 8, 16], range(-4, 16), range(4), range(20)):
        operand, accumulator = random_value(size), random_value(size)
        if (operation in ("divide", "multiple") and not operand) or (operation == "round" and rule < -1):
            continue
        result = result_of(operation, rule, mode, operand, accumulator)
        fits = result is not None and abs(result.scaleb(scale_of(result))) < 256 ** (size - 1)
        print(operation, size, rule, mode, text_of(operand), text_of(accumulator), text_of(result) if fits else "range")


main()
