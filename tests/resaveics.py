#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Saves an iCalendar file again as python3-icalendar writes it, as another
# calendar program that reads and saves the export would: its own folds,
# and the values of unknown properties escaped as TEXT.
import sys

from icalendar import Calendar

with open(sys.argv[1], 'rb') as f:
    calendar = Calendar.from_ical(f.read())
with open(sys.argv[2], 'wb') as f:
    f.write(calendar.to_ical())
