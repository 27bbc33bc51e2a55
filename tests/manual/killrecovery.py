#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Kills the program at random moments and checks that no edit is lost.

Run under an X display with a window manager (Xvfb and openbox):
    tests/manual/killrecovery.py build/piko [ROUNDS] [SEED]

Each round starts the program on a fresh calendar (January 2026), marks days
and types day memos with xdotool at random intervals, and kills it with
SIGKILL at a random moment. The recovery copy must then be a whole file that
holds every edit made more than one second before the kill, and no PIKO.CSV
may exist. The program is started again: the question must come when the copy
holds anything, Yes restores it, and a normal end (SIGTERM) writes exactly the
restored calendar to PIKO.CSV and removes the copy.
"""
import datetime
import glob
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PIKO = os.path.abspath(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 20261220
GRID_START = datetime.date(2025, 12, 28)  # cell 0 of the January 2026 tab
RECORD = re.compile(r'^(0|1),#(\d{4})-(\d\d)-(\d\d)#,"([^"]*)","([^"]*)",(-?\d+)$')


def xdotool(*args):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True).stdout


def window(name, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        for wid in xdotool('search', '--onlyvisible', '--name', name).split():
            geometry = xdotool('getwindowgeometry', wid)
            size = re.search(r'Geometry: (\d+)x(\d+)', geometry)
            if size and int(size.group(1)) > 50:
                return wid
        time.sleep(0.05)
    return None


def cell_centre(cell):
    # The main window at its first-run place (100, 100 twips) under openbox.
    return 54 + 72 * (cell % 7), 121 + 52 * (cell // 7)


def parse(path):
    """The day states a PIKO.CSV holds; raises on any damaged line."""
    with open(path, 'rb') as f:
        data = f.read()
    if not data.endswith(b'\r\n'):
        raise ValueError('does not end with CR LF')
    lines = data[:-2].split(b'\r\n')
    if len(lines) < 12:
        raise ValueError('fewer than twelve month records')
    days = {}
    for i, line in enumerate(lines):
        m = RECORD.match(line.decode('ascii'))
        if not m or (m.group(1) == '0') != (i < 12):
            raise ValueError('damaged record %d: %r' % (i, line))
        if m.group(1) == '1':
            date = datetime.date(int(m.group(2)), int(m.group(3)), int(m.group(4)))
            days[date] = (int(m.group(7)), m.group(5))
    return days


def apply(state, edit):
    state = dict(state)
    date, kind, text = edit
    flag, memo = state.get(date, (0, ''))
    if kind == 'toggle':
        flag = 0 if flag else -1
    else:
        memo = text
    if flag == 0 and memo == '':
        state.pop(date, None)
    else:
        state[date] = (flag, memo)
    return state


def start(home):
    env = dict(os.environ, XDG_CONFIG_HOME=home + '/config', XDG_DATA_HOME=home + '/data')
    return subprocess.Popen([PIKO], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def one_round(rng, number):
    # Keys sent to a window that went away can stay down on the X server.
    xdotool('keyup', 'Return', 'keyup', 'ctrl', 'keyup', 'm', 'mouseup', '1', 'mouseup', '3')
    home = tempfile.mkdtemp(prefix='piko-kill-')
    os.makedirs(home + '/config')
    os.makedirs(home + '/calendar')
    with open(home + '/config/ぴこれだ.ini', 'w', encoding='utf-8') as f:
        f.write('[System]\nPath=%s/calendar\nStart=2026年1月\n' % home)
    csv = home + '/calendar/PIKO.CSV'
    process = start(home)
    main = window('^ぴこれだ$')
    if not main:
        return 'round %d: no window' % number
    time.sleep(0.3)
    edits = []  # (time done, edit)
    state = {}
    last = None
    for _ in range(rng.randint(1, 12)):
        # The leading December days are not saved; two clicks on one cell in
        # a row could make a double-click, which counts as one click.
        cell = rng.choice([c for c in range(4, 42) if c != last])
        last = cell
        date = GRID_START + datetime.timedelta(days=cell)
        x, y = cell_centre(cell)
        if rng.random() < 0.7:
            xdotool('mousemove', str(x), str(y), 'click', '1')
            edit = (date, 'toggle', None)
        else:
            text = 'k%dr%d' % (rng.randint(0, 9999), number)
            # The pop-up menu opens on the press; its access key opens the memo window.
            xdotool('mousemove', str(x), str(y), 'mousedown', '3')
            time.sleep(0.4)
            xdotool('key', 'm')
            dialog = window('メモの入力', 5)
            xdotool('mouseup', '3')
            if not dialog:
                # The key came before the menu: what the release did is unknown.
                process.kill()
                process.wait()
                shutil.rmtree(home, ignore_errors=True)
                return None
            xdotool('key', 'ctrl+a')
            xdotool('type', text)
            xdotool('key', 'Return')
            end = time.time() + 5
            while window('メモの入力', 0.05) and time.time() < end:
                pass
            edit = (date, 'memo', text)
        edits.append((time.time(), edit))
        state = apply(state, edit)
        time.sleep(rng.uniform(0, 0.6))
    time.sleep(rng.uniform(0, 2.5))
    killed = time.time()
    process.send_signal(signal.SIGKILL)
    process.wait()

    problems = []
    if os.path.exists(csv):
        problems.append('PIKO.CSV written before the close')
    copies = glob.glob(home + '/data/ぴこれだ/recovery/PIKO-*.CSV')
    copies = [c for c in copies if '-set-aside-' not in c]
    if len(copies) > 1:
        problems.append('more than one copy: %s' % copies)
    try:
        copied = parse(copies[0]) if copies else {}
    except ValueError as e:
        return 'round %d: damaged copy: %s' % (number, e)
    # The copy holds the edits up to some point, at least every one older than a second.
    older = sum(1 for t, _ in edits if t < killed - 1.0)
    states = [{}]
    for _, edit in edits:
        states.append(apply(states[-1], edit))
    if not any(states[k] == copied for k in range(older, len(states))):
        problems.append('copy lost an edit: %d edits, %d older than a second, copy %s, wanted %s' %
                        (len(edits), older, copied, states[older]))

    process = start(home)
    question = window('^確認$', 8 if copied else 3)
    if copied and not question:
        problems.append('no question at the start')
        subprocess.run(['import', '-window', 'root', '/tmp/piko-kill-noquestion-%d.png' % number])
    if question:
        if not copied:
            problems.append('a question though the copy held nothing')
        xdotool('windowactivate', '--sync', question)
        xdotool('key', 'Return')
        end = time.time() + 5
        while window('^確認$', 0.05) and time.time() < end:
            pass
    window('^ぴこれだ$')
    time.sleep(0.3)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(20)
    except subprocess.TimeoutExpired:
        process.kill()
        problems.append('no end after SIGTERM')
    try:
        saved = parse(csv)
    except (OSError, ValueError) as e:
        saved = None
        problems.append('PIKO.CSV after the restart: %s' % e)
    if saved is not None and saved != copied:
        problems.append('PIKO.CSV %s, copy %s' % (saved, copied))
    left = [c for c in glob.glob(home + '/data/ぴこれだ/recovery/*') if '-set-aside-' not in c]
    if left:
        problems.append('copy left after a normal end: %s' % left)
    shutil.rmtree(home, ignore_errors=True)
    summary = 'round %d: %d edits, %d older than 1 s, copy %s days' % (number, len(edits), older, len(copied))
    return summary + ('' if not problems else ' FAILED: ' + '; '.join(problems))


def main():
    rng = random.Random(SEED)
    failed = 0
    missed = 0
    number = 0
    while number < ROUNDS:
        result = one_round(rng, number + 1)
        if result is None:
            missed += 1
            print('round %d: the memo window did not open in time; round tried again' % (number + 1), flush=True)
            continue
        number += 1
        print(result, flush=True)
        failed += 'FAILED' in result or 'no window' in result or 'damaged' in result
    print('%d of %d rounds failed, %d rounds tried again (seed %d)' % (failed, ROUNDS, missed, SEED))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
