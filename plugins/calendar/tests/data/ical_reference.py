"""Prints what Python's icalendar package reads from an iCalendar file, one line per event
or task that has a date: kind, title, local start, local end (the last day for whole days)
and local due time, tab-separated; "-" where the value is absent. Local means the process's
time zone (TZ)."""
import datetime
import sys

import icalendar


def local(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            value = value.astimezone().replace(tzinfo=None)
        return value.strftime("%Y-%m-%d %H:%M")
    return value.strftime("%Y-%m-%d 00:00")


def main(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    for component in calendar.walk():
        if component.name not in ("VEVENT", "VTODO"):
            continue
        start = component.decoded("DTSTART") if "DTSTART" in component else None
        end = component.decoded("DTEND") if "DTEND" in component else None
        due = component.decoded("DUE") if "DUE" in component else None
        if end is None and start is not None and "DURATION" in component:
            end = start + component.decoded("DURATION")
        if end is not None and not isinstance(end, datetime.datetime):
            end = end - datetime.timedelta(days=1) if start is None or end > start else end
        if component.name == "VEVENT" and start is None and end is None:
            continue
        title = str(component.get("SUMMARY", ""))
        row = [component.name, title.replace("\n", "\\n").replace("\r", "")]
        row += [local(v) if v is not None else "-" for v in (start, end, due)]
        print("\t".join(row))


main(sys.argv[1])
