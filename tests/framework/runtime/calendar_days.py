"""Prints year, month, day and weekday (0 is Sunday) of every day number."""
import datetime

for number in range(65536):
    date = datetime.date(1900, 3, 1) + datetime.timedelta(number)
    print(date.year, date.month, date.day, date.isoweekday() % 7)
