#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads an iCalendar file with python3-icalendar, a reader independent of
# the one that wrote it, and prints its calendar properties and its events
# as JSON for the tests.
import json
import sys

from icalendar import Calendar

with open(sys.argv[1], 'rb') as f:
    calendar = Calendar.from_ical(f.read())

events = []
for event in calendar.walk('VEVENT'):
    categories = event.get('CATEGORIES')
    if categories is None:
        categories = []
    elif not isinstance(categories, list):
        categories = [categories]
    names = []
    for entry in categories:
        names.extend(str(c) for c in getattr(entry, 'cats', [entry]))
    events.append({
        'uid': str(event.get('UID')),
        'start': event.decoded('DTSTART').isoformat(),
        'end': event.decoded('DTEND').isoformat(),
        'summary': str(event.get('SUMMARY')),
        'categories': names,
        'transp': str(event.get('TRANSP', '')),
    })
print(json.dumps({
    'version': str(calendar.get('VERSION')),
    'prodid': str(calendar.get('PRODID')),
    'calscale': str(calendar.get('CALSCALE')),
    'events': events,
}, ensure_ascii=False))
