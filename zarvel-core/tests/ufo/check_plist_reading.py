"""Our property-list reading and writing, judged by fontTools' plistlib (what ufoLib and ufoLib2
read with). For each document of the table our tool reads it and writes it back; plistlib must
then read from what we wrote exactly the value it reads from the document. A document plistlib
refuses we must refuse too, and one it reads we may refuse only where the table says why.
Run with /usr/bin/python3 (Debian's fontTools lives there).

usage: check_plist_reading.py PLIST_ROUNDTRIP_TOOL
"""
import datetime
import math
import pathlib
import subprocess
import sys
import tempfile

from fontTools.misc import plistlib

HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
        b'<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        b'"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n')


def plist(body, head=HEAD):
    if isinstance(body, str):
        body = body.encode()
    return head + b'<plist version="1.0">' + body + b"</plist>"


# Documents plistlib reads that we refuse, and why. Entities: expanding them is the XML parser's
# work, which ours does not do; a file that uses one is refused rather than read differently.
REFUSED_ON_PURPOSE = {
    "internal entity": "entities are not expanded",
    "entity holding markup": "entities are not expanded",
    "nested entities": "entities are not expanded",
    "parameter entity": "entities are not expanded",
    "undeclared entity beside an external DTD": "entities are not expanded",
    "integer of other scripts' digits": "digits other than ASCII",
    "real of other scripts' digits": "digits other than ASCII",
    "base64 with stray characters": "data that is not base64",
    "Latin-1": "encodings other than UTF-8, UTF-16 and UTF-32",
}

CASES = [
    # numbers as Python's int() and float() take them
    ("negative zero", plist("<real>-0.0</real>")),
    ("negative zero without fraction", plist("<real>-0</real>")),
    ("zero", plist("<real>0.0</real>")),
    ("overflow to infinity", plist("<real>1e400</real>")),
    ("overflow to minus infinity", plist("<real>-1E400</real>")),
    ("just past the largest real", plist("<real>1.7976931348623159e308</real>")),
    ("largest real", plist("<real>1.7976931348623157e308</real>")),
    ("underflow to zero", plist("<real>1e-400</real>")),
    ("underflow to negative zero", plist("<real>-1e-400</real>")),
    ("smallest subnormal", plist("<real>4e-324</real>")),
    ("rounds down to zero", plist("<real>2e-324</real>")),
    ("real with underscores", plist("<real>1_000.5e1_0</real>")),
    ("real with a trailing point", plist("<real>1.</real>")),
    ("real with a leading point", plist("<real> +.5 </real>")),
    ("real without digits", plist("<real>.</real>")),
    ("real in hexadecimal", plist("<real>0x10</real>")),
    ("infinity spelt out", plist("<real>-Infinity</real>")),
    ("not a number with a sign", plist("<real>-nan</real>")),
    ("signalling not a number", plist("<real>snan</real>")),
    ("real with no-break spaces", plist("<real>\u00a01.5\u2002</real>")),
    ("real of other scripts' digits", plist("<real>\u0661.\u0665</real>")),
    ("integer with underscores", plist("<integer>-1_000</integer>")),
    ("integer with doubled underscores", plist("<integer>1__0</integer>")),
    ("integer with a trailing underscore", plist("<integer>10_</integer>")),
    ("integer with leading zeros", plist("<integer>007</integer>")),
    ("integer with a plus", plist("<integer> +42 </integer>")),
    ("integer beyond 64 bits", plist("<integer>99999999999999999999</integer>")),
    ("integer below 64 bits", plist("<integer>-9223372036854775809</integer>")),
    ("integer with a point", plist("<integer>1.0</integer>")),
    ("integer with no-break spaces", plist("<integer>\u00a042</integer>")),
    ("integer of other scripts' digits", plist("<integer>\u0663</integer>")),
    # text: comments, processing instructions and character data
    ("comment inside a string", plist("<string> a <!-- c --> b </string>")),
    ("comment between blanks", plist("<string>  <!-- c -->  </string>")),
    ("comment after a line end", plist("<string>\n\t<!-- c -->\n</string>")),
    ("comment inside a key", plist("<dict><key> k <!-- c --> </key><true/></dict>")),
    ("comment inside an integer", plist("<integer> 4<!-- c -->2 </integer>")),
    ("processing instruction inside a string", plist("<string> a <?x y?> b </string>")),
    ("blanks around character data", plist("<string> <![CDATA[ x ]]> </string>")),
    ("line ends around character data", plist("<string>\n<![CDATA[x]]>\n</string>")),
    ("blank string", plist("<string>   </string>")),
    ("blanks beside an element inside a string", plist("<string> <b/> </string>")),
    ("blanks inside an element inside a key", plist("<dict><key>a<b> <c/> </b></key><true/></dict>")),
    ("layout blanks between values", plist("<array>\n\t<string>a</string>\n\t<string> </string>\n</array>")),
    ("line ends", plist("<string>a\r\nb\rc</string>")),
    ("character references", plist("<string>&#x1F600;&#13;&apos;&quot;</string>")),
    ("reference to character 0", plist("<string>&#0;</string>")),
    ("reference to character 1", plist("<string>&#1;</string>")),
    ("reference to a surrogate", plist("<string>&#xD800;</string>")),
    ("reference to U+FFFE", plist("<string>&#xFFFE;</string>")),
    ("reference beyond Unicode", plist("<string>&#x110000;</string>")),
    # entities
    ("internal entity", plist("<string>&e;</string>",
                              b'<?xml version="1.0"?><!DOCTYPE plist [ <!ENTITY e "bar &amp; baz"> ]>')),
    ("entity holding markup", plist("<array>&e;</array>",
                                    b'<?xml version="1.0"?><!DOCTYPE plist [ <!ENTITY e "<string>q</string>"> ]>')),
    ("nested entities", plist("<string>&e;</string>",
                              b'<!DOCTYPE plist [ <!ENTITY a "x"> <!ENTITY e "&a;&a;"> ]>')),
    ("parameter entity", plist("<string>&e;</string>",
                               b"<!DOCTYPE plist [ <!ENTITY % p \"<!ENTITY e 'q'>\"> %p; ]>")),
    ("entity declared, not used", plist("<string>x</string>", b'<!DOCTYPE plist [ <!ENTITY e "bar"> ]>')),
    ("undeclared entity", plist("<string>a&e;b</string>", b"")),
    ("undeclared entity beside an external DTD", plist("<string>a&e;b</string>")),
    ("external entity", plist("<string>&e;</string>", b'<!DOCTYPE plist [ <!ENTITY e SYSTEM "/etc/hostname"> ]>')),
    # encodings and versions
    ("byte-order mark", b"\xef\xbb\xbf" + plist("<string>x</string>", b"")),
    ("Latin-1", plist(b"<string>\xe9</string>", b'<?xml version="1.0" encoding="ISO-8859-1"?>')),
    ("UTF-16", ('<?xml version="1.0" encoding="UTF-16"?><plist><string>\u00e9</string></plist>').encode("utf-16")),
    ("XML 1.1", plist("<string>&#1;</string>", b'<?xml version="1.1"?>')),
    # dates and data
    ("date", plist("<date>2020-01-02T03:04:05Z</date>")),
    ("date of a year alone", plist("<date>2020Z</date>")),
    ("date with blanks", plist("<date> 2020-01-01T00:00:00Z </date>")),
    ("date with a bad month", plist("<date>2020-13-01T00:00:00Z</date>")),
    ("date followed by more", plist("<date>2020-01-01T00:00:00Zjunk</date>")),
    ("date that is no date", plist("<date>soon</date>")),
    ("base64 with blanks", plist("<data> AA== </data>")),
    ("base64 without padding", plist("<data>AA</data>")),
    ("base64 with stray characters", plist("<data>A!A==</data>")),
    # structure
    ("namespaced element", plist('<x:string xmlns:x="u">a</x:string><string>b</string>')),
    ("empty key", plist("<dict><key/><true/></dict>")),
]


def same(a, b):
    """Equal values of the same types; a float's sign of zero and NaN count."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        if math.isnan(a) or math.isnan(b):
            return math.isnan(a) and math.isnan(b)
        return a == b and math.copysign(1, a) == math.copysign(1, b)
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


def reference(data):
    try:
        return True, plistlib.loads(data)
    except Exception as error:  # plistlib raises what its parts raise
        return False, error


def main():
    tool = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory() as temp:
        work = pathlib.Path(temp)
        args = []
        for index, (_, data) in enumerate(CASES):
            (work / f"{index}.plist").write_bytes(data)
            args += [str(work / f"{index}.plist"), str(work / f"{index}.out")]
        run = subprocess.run([tool, *args], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr)
            return 1
        refused = set(line.split(":")[0] for line in run.stdout.splitlines())
        for index, (name, data) in enumerate(CASES):
            read, expected = reference(data)
            source = str(work / f"{index}.plist")
            ours = None if source in refused else (work / f"{index}.out").read_bytes()
            if not read:
                if ours is not None:
                    problems.append(f"{name}: plistlib refuses it ({expected}), we read it")
                continue
            if ours is None:
                if name not in REFUSED_ON_PURPOSE:
                    problems.append(f"{name}: plistlib reads {expected!r}, we refuse it")
                continue
            if name in REFUSED_ON_PURPOSE:
                problems.append(f"{name}: listed as refused, we read it")
            again_read, again = reference(ours)
            if not again_read or not same(expected, again):
                problems.append(f"{name}: plistlib reads {expected!r}, from what we wrote "
                                f"{again!r}:\n    {ours.decode(errors='replace')!r}")
    for problem in problems:
        print(problem)
    print(f"{len(CASES)} documents, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
