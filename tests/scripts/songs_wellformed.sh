#!/bin/bash
# Checks the song files shipped in data/: header values, lyric lines, note
# values within the on-screen keyboard, line markers that highlight the line
# they name, and no note left sounding when a song ends.
# Usage: songs_wellformed.sh BUILD_DIR SOURCE_DIR
SOURCE_DIR=${2:-.}
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed, the song files cannot be checked"
    exit 77
fi
shopt -s nullglob
songs=("$SOURCE_DIR"/data/*.ppr)
if [ ${#songs[@]} -eq 0 ]; then
    echo "FAIL: no .ppr files in $SOURCE_DIR/data"
    exit 1
fi
exec python3 - "${songs[@]}" <<'PY'
import re, sys

def parse(path):
    text = open(path, 'rb').read().decode('latin-1')
    sections, cur = {}, None
    for line in text.replace('\r\n', '\n').split('\n'):
        if not line.strip() or line.startswith(';'):
            continue
        m = re.fullmatch(r'\[([^\]]+)\]', line)
        if m:
            if m.group(1) in sections:
                raise ValueError(f'section [{m.group(1)}] appears twice')
            cur = sections.setdefault(m.group(1), {})
            continue
        if cur is None or '=' not in line:
            raise ValueError(f'stray line {line!r}')
        key, value = line.split('=', 1)
        if key in cur:
            raise ValueError(f'key {key} appears twice')
        cur[key] = value
    return sections

def integer(value, what):
    if not re.fullmatch(r'-?\d+', value):
        raise ValueError(f'{what}: {value!r} is not an integer')
    n = int(value)
    if not -32768 <= n <= 32767:
        raise ValueError(f'{what}: {n} does not fit 16 bits')
    return n

def check(path):
    errors = []
    s = parse(path)
    head, words = s.get('0', {}), s.get('Words', {})
    title = head.get('Title', '')
    if not title or len(title) > 35: errors.append(f'Title {title!r} empty or longer than 35')
    if len(head.get('Key', 'C')) > 7: errors.append('Key longer than 7')
    tempo = integer(head.get('Tempo', '-1'), 'Tempo')
    length = integer(head.get('Length', '-1'), 'Length')
    lines = integer(head.get('Lines', '-1'), 'Lines')
    if tempo < 50: errors.append(f'Tempo {tempo} missing or too fast')
    if length < 1: errors.append('Length missing')
    if lines < 1: errors.append('Lines missing')
    if 'Intro' in head and not 0 <= integer(head['Intro'], 'Intro') < length:
        errors.append('Intro outside the song')
    for k, v in words.items():
        if integer(k, 'Words key') > lines: errors.append(f'Words line {k} beyond Lines')
        if len(v) > 63: errors.append(f'Words line {k} longer than 63')
    for k, v in s.get('Volume', {}).items():
        integer(k, 'Volume step')
        if not 1 <= integer(v, f'Volume {k}') <= 127: errors.append(f'Volume {k}={v} outside 1..127')
    sheet = title + '\r\n' + ''.join(words.get(str(i), '') + '\r\n' for i in range(lines + 1))
    starts, pos = {}, len(title) + 2
    for i in range(lines + 1):
        starts[i] = pos
        pos += len(words.get(str(i), '')) + 2
    steps = {}
    for name, sec in s.items():
        if name in ('0', 'Words', 'Volume'): continue
        n = integer(name, 'section name')
        if not 1 <= n <= length: errors.append(f'step [{n}] outside 1..Length')
        steps[n] = sec
    held = {}
    for n in range(1, length + 1):
        sec = steps.get(n, {})
        for k, v in sec.items():
            if k not in ('M', 'L') and not k.isdigit(): errors.append(f'[{n}] unknown key {k}')
            integer(v, f'[{n}] {k}')
        values, i = [], 1
        while str(i) in sec:
            values.append(int(sec[str(i)])); i += 1
        if any(k.isdigit() and int(k) >= i for k in sec):
            errors.append(f'[{n}] numbered keys with a gap')
        if 'M' in sec:
            m = int(sec['M'])
            if not (m == 0 or 29 <= m <= 88): errors.append(f'[{n}] M={m} outside 29..88')
            if m and not values: errors.append(f'[{n}] melody note without a chord step')
            if m and values and values[-1] % 100 != m:
                errors.append(f'[{n}] last numbered note is not the melody note')
        if 'L' in sec:
            line = int(sec['L'])
            text = words.get(str(line), '')
            if not 0 <= line <= lines or not text:
                errors.append(f'[{n}] L={line} names no lyric line')
            elif sheet.find(text) != starts[line]:
                errors.append(f'[{n}] L={line}: the same text stands earlier in the sheet')
        if values:
            held = {k: (a, ln) for k, (a, ln) in held.items() if a + ln - 1 >= n}
            for v in values:
                if v <= 0: continue
                note = v % 100
                if not 29 <= note <= 88: errors.append(f'[{n}] note {note} outside 29..88')
                if note in held: errors.append(f'[{n}] note {note} struck again while sounding')
                held[note] = (n, v // 100 + 1)
    if '1' not in steps.get(length, {}):
        errors.append('the last step is no chord step, so held notes would go on sounding')
    elif any(a + ln - 1 >= length for a, ln in held.values()):
        errors.append('notes outlast the last step')
    return errors

failed = False
for path in sys.argv[1:]:
    try:
        errs = check(path)
    except (ValueError, OSError) as e:
        errs = [str(e)]
    print(('FAIL ' if errs else 'ok   ') + path)
    for e in errs: print('     ', e)
    failed |= bool(errs)
sys.exit(1 if failed else 0)
PY
