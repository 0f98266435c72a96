#!/usr/bin/env python3
"""platform/sys is the one door for files the program and the driver library write
(docs/architecture.md): its files DOOR_FILES. This reads every other source of app/,
driver/ and platform/ (the rest of platform/sys too) and fails, naming file and line, on
any opening of a file for writing, and on anything else that makes, changes or removes a
file or a folder (copies, renames, links, truncation, removal, folders made or removed,
modes and owners changed, Qt's writers):

  check_file_doors.py ROOT         scans the tree at ROOT
  check_file_doors.py --self-test  runs the checker over its table of lines and a planted tree

Comments and the text inside string literals are not code and never match; an fopen mode is
read from its string literal.
"""
import os
import re
import sys
import tempfile

SCANNED = ("app", "driver", "platform")
# The door, file by file: a new file under platform/sys is checked as any other source.
DOOR_FILES = (
    "platform/sys/textfile.cpp",    # readers, whole-file reads, FileResult
    "platform/sys/write_door.cpp",  # the write rule, rewrites, in-place writes, streams, leftovers
    "platform/sys/log_file.cpp",    # LogFile
    "platform/sys/kept_text.cpp",   # the named copy of an old text kept while it is written over
)
SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".c", ".cc", ".cpp", ".cxx", ".c++")

# What may open for writing outside the door, and why: (file, rule, reason).
ALLOWED = [
    ("platform/io/serial_link.cpp", "open",
     "an instrument's serial port is a terminal device opened read-write, not a file"),
    ("platform/sql/sql.cpp", "sqlite",
     "the one connection function: every SQLite database is opened there"),
    ("platform/sys/external_module.cpp", "link",
     "the module loader's view: links to checked descriptors, in a folder of its own made for one load"),
    ("platform/sys/external_module.cpp", "remove",
     "the module loader's view is removed, through its folder's descriptor, when the load is done; "
     "a later load removes the links and folders of views whose process is gone (only links to "
     "descriptors, reached through the folders held open)"),
    ("platform/sys/external_module.cpp", "folder",
     "the module loader's view: a folder of its own (mkdtemp) and its subfolders, made for one load "
     "and removed when it is done, or at once when it fails its owner and mode check"),
    ("platform/sys/private_folder.cpp", "folder",
     "the private folder (mkdtemp, removed at the end when empty) and the state folder with its "
     "missing parents: each made 0700 and taken only as this user's own, closed to others"),
    ("platform/sys/private_folder.cpp", "mode",
     "the state folder and its missing parents get exactly 0700 whatever the umask, and a folder of "
     "the program's that an earlier run left without its owner's rights gets them back (only "
     "this user's own folders, not links; nothing else of the mode changes)"),
]

WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\b")


def blank(text):
    """Two copies of text with the same offsets: comments blanked (strings kept), and
    comments and the insides of string and character literals blanked."""
    keep = list(text)
    code = list(text)
    i, n = 0, len(text)

    def wipe(start, end, both):
        for k in range(start, end):
            if text[k] != "\n":
                code[k] = " "
                if both:
                    keep[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            wipe(i, end, True)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            wipe(i, end, True)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if not m:
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end
            wipe(i + m.end(), end, False)
            i = end + len(close)
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            wipe(i + 1, min(j, n), False)
            i = j + 1
        else:
            i += 1
    return "".join(keep), "".join(code)


def call_args(code, open_paren):
    """The arguments of the call whose "(" is at open_paren, as (start, end) spans at its top
    level, and the offset after its ")"."""
    depth, start, spans = 0, open_paren + 1, []
    for k in range(open_paren, len(code)):
        ch = code[k]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                spans.append((start, k))
                return spans, k + 1
        elif ch == "," and depth == 1:
            spans.append((start, k))
            start = k + 1
    spans.append((start, len(code)))
    return spans, len(code)


def literal_text(arg):
    """The text of an argument made only of string literals, or None."""
    parts = re.findall(r'"((?:[^"\\\n]|\\.)*)"', arg)
    if not parts or re.sub(r'"(?:[^"\\\n]|\\.)*"', "", arg).strip():
        return None
    return "".join(parts)


def qualifier(code, at):
    """What stands before the name at offset at: "member" for x.f / x->f, "global" for ::f,
    "scoped" for ns::f, "" for a plain call."""
    k = at
    while k > 0 and code[k - 1] in " \t\n":
        k -= 1
    if code[max(0, k - 1):k] == "." or code[max(0, k - 2):k] == "->":
        return "member"
    if code[max(0, k - 2):k] == "::":
        k -= 2
        return "scoped" if k > 0 and (code[k - 1].isalnum() or code[k - 1] == "_") else "global"
    return ""


def declared(code, at):
    """True when the name at offset at is declared or defined there (a type stands before
    it: "Status open(...)"), not called."""
    k = at
    while k > 0 and code[k - 1] in " \t\n":
        k -= 1
    m = re.search(r"([A-Za-z_][A-Za-z0-9_]*|[>*&])$", code[max(0, k - 64):k])
    return bool(m) and m.group(1) not in ("return", "co_return", "else", "do")


def scope(code, at):
    """The namespace or class written before the name at offset at ("std" for std::f), ""
    for ::f or a plain name; None for a member call (x.f, x->f)."""
    how = qualifier(code, at)
    if how == "member":
        return None
    if how != "scoped":
        return ""
    k = at
    while k > 0 and code[k - 1] in " \t\n":
        k -= 1
    m = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*::$", code[max(0, k - 64):k])
    return m.group(1) if m else ""


def arg_count(code, open_paren):
    """The number of arguments of the call whose "(" is at open_paren."""
    spans, _ = call_args(code, open_paren)
    return 0 if len(spans) == 1 and not code[spans[0][0]:spans[0][1]].strip() else len(spans)


def find_writes(text):
    """(line, rule, what) for every place in one source text that opens a file for writing
    or makes, changes or removes one."""
    keep, code = blank(text)
    found = []

    def add(offset, rule, what):
        found.append((code.count("\n", 0, offset) + 1, rule, what))

    for m in re.finditer(r"\b(fopen|fopen64|freopen|freopen64|fdopen)\s*\(", code):
        spans, _ = call_args(code, m.end() - 1)
        if len(spans) < 2:
            continue
        a, b = spans[1]
        mode = literal_text(keep[a:b])
        if mode is None:
            add(m.start(), "fopen", m.group(1) + " with a mode held in a variable")
        elif any(ch in mode for ch in "wa+"):
            add(m.start(), "fopen", '%s with the write mode "%s"' % (m.group(1), mode))

    for m in re.finditer(r"\b(?:basic_)?(ofstream|fstream|filebuf)\b", code):
        statement = code[m.start():code.find(";", m.start()) if ";" in code[m.start():] else len(code)]
        if m.group(1) == "ofstream":
            add(m.start(), "ofstream", "std::ofstream")
        elif not (re.search(r"\bios(_base)?::in\b", statement) and not re.search(r"\bios(_base)?::(out|app|trunc)\b", statement)):
            add(m.start(), "ofstream", "std::%s opened for output" % m.group(1))

    for m in re.finditer(r"\b(open|open64|openat|openat64|creat|creat64)\s*\(", code):
        if qualifier(code, m.start()) in ("member", "scoped") or declared(code, m.start()):
            continue
        name = m.group(1)
        if name.startswith("creat"):
            add(m.start(), "open", name)
            continue
        spans, _ = call_args(code, m.end() - 1)
        flags_at = 2 if name.startswith("openat") else 1
        if len(spans) <= flags_at:
            continue
        a, b = spans[flags_at]
        flags = code[a:b]
        w = WRITE_FLAGS.search(flags)
        if w:
            add(m.start(), "open", "%s with %s" % (name, w.group(0)))
        elif "O_" not in flags:
            add(m.start(), "open", "%s with flags held in a variable" % name)

    # C and POSIX calls by a plain name, ::name or std::name (a member or another class's
    # function of the same name is something else: QString::truncate, QString::remove),
    # with how many arguments make it the call on files (std::remove of three is the
    # algorithm).
    posix = [
        (r"\b(truncate|truncate64|ftruncate|ftruncate64)\s*\(", "truncate", "{} changes a file's length", None),
        (r"\b(unlink|unlinkat)\s*\(", "remove", "{} removes a file", None),
        (r"\b(remove)\s*\(", "remove", "{} removes a file", 1),
        (r"\b(symlink|symlinkat|link|linkat)\s*\(", "link", "{} makes a link", None),
        (r"\b(mkdir|mkdirat|rmdir|mkdtemp)\s*\(", "folder", "{} makes or removes a folder", None),
        (r"\b(chmod|fchmod|fchmodat|lchmod)\s*\(", "mode", "{} changes a file's mode", None),
        (r"\b(chown|fchown|lchown|fchownat)\s*\(", "mode", "{} changes a file's owner", None),
    ]
    for pattern, rule, what, count in posix:
        for m in re.finditer(pattern, code):
            if scope(code, m.start()) not in ("", "std") or declared(code, m.start()):
                continue
            if count is None or arg_count(code, m.end() - 1) == count:
                add(m.start(), rule, what.format(m.group(1)))

    for m in re.finditer(r"\b(popen)\s*\(", code):
        if scope(code, m.start()) not in ("", "std") or declared(code, m.start()):
            continue
        spans, _ = call_args(code, m.end() - 1)
        mode = literal_text(keep[spans[1][0]:spans[1][1]]) if len(spans) > 1 else None
        if mode is None:
            add(m.start(), "popen", "popen with a mode held in a variable")
        elif "w" in mode:
            add(m.start(), "popen", 'popen with the write mode "%s"' % mode)

    # Member calls whose argument count tells the writer from its namesakes: QImage's and
    # QPixmap's save(file) (QPainter's save() has none), QFile's copy(new name)
    # (std::string's copy takes two or three) and remove() (QString's takes one or two).
    # A member call of these names is QDir's or QFile's (the C calls of the same names are
    # above): folders made or removed, a file's mode changed.
    for m in re.finditer(r"\b(mkdir|mkpath|rmdir|rmpath|removeRecursively|setPermissions)\s*\(", code):
        if qualifier(code, m.start()) == "member":
            if m.group(1) == "setPermissions":
                add(m.start(), "mode", "setPermissions(...) changes a file's mode")
            else:
                add(m.start(), "folder", "%s(...) of a QDir makes or removes a folder" % m.group(1))

    for name, rule, what, accepts in (
        ("save", "qt", "save(...) of an image writes a file", lambda n: n >= 1),
        ("copy", "copy", "copy(...) of a QFile copies it to a new file", lambda n: n == 1),
        ("remove", "remove", "remove() of a QFile removes its file", lambda n: n == 0),
    ):
        for m in re.finditer(r"\b%s\s*\(" % name, code):
            if qualifier(code, m.start()) == "member" and accepts(arg_count(code, m.end() - 1)):
                add(m.start(), rule, what)

    simple = [
        (r"\b(mkstemp|mkstemps|mkostemp|mkostemps|tmpfile|tmpfile64)\s*\(", "temp", "{} makes and opens a file"),
        (r"\b(QTemporaryFile)\b", "temp", "{} makes and opens a file"),
        (r"\b(rename|renameat|renameat2)\s*\(", "rename", "{}"),
        (r"\b(?:filesystem|fs)::(copy_file|copy|copy_symlink)\s*\(", "copy", "std::filesystem::{}"),
        (r"\b(QFile::copy)\s*\(", "copy", "{}"),
        (r"\b(?:filesystem|fs)::(resize_file)\s*\(", "truncate", "std::filesystem::{}"),
        (r"\b(?:filesystem|fs)::(remove|remove_all)\s*\(", "remove", "std::filesystem::{}"),
        (r"\b(?:filesystem|fs)::(create_directory|create_directories)\s*\(", "folder", "std::filesystem::{}"),
        (r"\b(?:filesystem|fs)::(permissions)\s*\(", "mode", "std::filesystem::{}"),
        (r"\b(QFile::remove|QFile::moveToTrash)\s*\(", "remove", "{}"),
        (r"\b(?:filesystem|fs)::(create_symlink|create_directory_symlink|create_hard_link)\s*\(", "link",
         "std::filesystem::{}"),
        (r"\b(QFile::link)\s*\(", "link", "{}"),
        (r"\b(QSaveFile)\b", "qt", "{}"),
        (r"\b(QSettings)\b", "qt", "{} writes its settings file"),
        (r"\b(QImageWriter)\b", "qt", "{} writes an image file"),
        (r"\b(?:QIODevice|QIODeviceBase|QFile)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b", "qt",
         "QFile opened {}"),
        (r"\b(QPdfWriter|setOutputFileName)\b", "qt", "{} writes a file by its path"),
        (r"\b(HPDF_SaveToFile)\s*\(", "pdf", "{}"),
        (r"\b(jpeg_stdio_dest)\s*\(", "jpeg", "{} (JPEG output to a file)"),
        (r"\b(sqlite3_open(?:_v2|16)?)\s*\(", "sqlite", "{}"),
    ]
    for pattern, rule, what in simple:
        # Member calls count too: a QFile's or QDir's rename renames a file all the same.
        for m in re.finditer(pattern, code):
            add(m.start(), rule, what.format(m.group(1)))
    return sorted(found)


def scan(root, entries=None):
    """Findings outside the door and the allow-list (ALLOWED unless entries are given), and
    the allow-list entries that allow nothing, as message lines."""
    used = set()
    faults = []
    entries = ALLOWED if entries is None else entries
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.lower().endswith(SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel in DOOR_FILES:
                    continue
                with open(path, encoding="latin-1") as f:
                    text = f.read()
                lines = text.split("\n")
                for line, rule, what in find_writes(text):
                    hit = [e for e in entries if e[0] == rel and e[1] in ("*", rule)]
                    if hit:
                        used.update((e[0], e[1]) for e in hit)
                        continue
                    faults.append("%s:%d: %s outside the door: %s" % (rel, line, what, lines[line - 1].strip()))
    for f, r, why in entries:
        if (f, r) not in used:
            faults.append("allow-list entry %s (%s) allows nothing any more: remove it" % (f, r))
    return faults


# ---- self test ---------------------------------------------------------------------------

# Each text with the rule it must be found under, or None for text that opens nothing for
# writing. Texts of several lines are found at their first line.
CASES = [
    ('std::FILE* f = std::fopen(path.c_str(), "wb");', "fopen"),
    ('FILE* f = fopen(p, "a");', "fopen"),
    ('fopen(p, "r+");', "fopen"),
    ('fopen(p, "rb+");', "fopen"),
    ('fopen(p, "w" "b");', "fopen"),
    ("std::FILE* f = std::fopen(path, mode);", "fopen"),
    ('fopen(p, append ? "ab" : "rb");', "fopen"),
    ('auto* f = std::fopen(\n    name,\n    "w");', "fopen"),
    ('freopen("log.txt", "w", stdout);', "fopen"),
    ('std::FILE* f = ::fdopen(fd, "wb");', "fopen"),
    ("std::ofstream out(path, std::ios::binary);", "ofstream"),
    ("std::basic_ofstream<char> out;", "ofstream"),
    ("std::fstream io(path);", "ofstream"),
    ("std::fstream io(path, std::ios::in | std::ios::out);", "ofstream"),
    ("int fd = ::open(p, O_WRONLY | O_CREAT, 0644);", "open"),
    ("const int fd = open(p.c_str(), O_RDWR);", "open"),
    ("int fd = ::openat(dir, name, O_CREAT | O_EXCL, 0600);", "open"),
    ("int fd = ::open(p,\n  O_RDONLY |\n  O_TRUNC);", "open"),
    ("int fd = ::open(p, flags, 0666);", "open"),
    ("int fd = ::creat(p, 0644);", "open"),
    ("const int fd = ::mkstemp(name.data());", "temp"),
    ("int fd = mkstemps(buf, 4);", "temp"),
    ("std::FILE* t = std::tmpfile();", "temp"),
    ("std::rename(from.c_str(), to.c_str());", "rename"),
    ("::renameat(AT_FDCWD, a, AT_FDCWD, b);", "rename"),
    ("std::filesystem::rename(a, b, ec);", "rename"),
    ("QFile::rename(a, b);", "rename"),
    ("std::filesystem::copy_file(a, b, ec);", "copy"),
    ("QSaveFile file(name);", "qt"),
    ("file.open(QIODevice::WriteOnly | QIODevice::Truncate);", "qt"),
    ("f.open(QFile::Append);", "qt"),
    ("QPdfWriter writer(path);", "qt"),
    ("printer.setOutputFileName(path);", "qt"),
    ("ok = HPDF_SaveToFile(doc, name) == HPDF_OK;", "pdf"),
    ("jpeg_stdio_dest(&cinfo, out);", "jpeg"),
    ("sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);", "sqlite"),
    ('sqlite3_open("x.db", &db);', "sqlite"),
    ("Status open(Session rm, std::string_view resource, std::uint32_t mode);", None),
    ("int fd = flag ? -1 : open(p, O_WRONLY);", "open"),
    ("return ::open(p, O_RDWR);", "open"),
    ('std::FILE* f = std::fopen(path.c_str(), "rb");', None),
    ('std::FILE* f = fopen(p, "r");', None),
    ("const int fd = ::open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC);", None),
    ("s = io::open(rm, resource, io::kNoLock, 0, vi);", None),
    ("status = io().open(rm, res, vio::kNoLock, 0, &vi);", None),
    ("transcript.open(path);", None),
    ("log->open(path);", None),
    ("std::ifstream in(path, std::ios::binary);", None),
    ("std::fstream in(path, std::ios::in);", None),
    ('// std::fopen(p, "wb") wrote here once; ::open(p, O_WRONLY) too', None),
    ('/* std::rename(a, b);\n   HPDF_SaveToFile(doc, p); */', None),
    ('show("fopen(p, \\"wb\\") and rename(a, b) failed");', None),
    ('const char* t = R"(std::ofstream out(p); rename(a, b);)";', None),
    ("char q = '\"'; int fd = ::open(p, O_RDONLY);", None),
    ("bool copy_file(const std::string& from, const std::string& to);", None),
    ("do_rename(a, b); renamed = true;", None),
    ("std::FILE* f = sys::open_file(path, \"wb\");", None),
    ("path = QFile::encodeName(name).toStdString();", None),
    ("f.open(QIODevice::ReadOnly);", None),
    ('image.save(path, "JPG", 90);', "qt"),
    ("ok = grab().save(QString::fromStdString(path));", "qt"),
    ("QImageWriter writer(path);", "qt"),
    ('QFile::copy(from, to);', "copy"),
    ("file.copy(to);", "copy"),
    ("std::filesystem::copy_symlink(a, b);", "copy"),
    ('QSettings settings("varnel.ini", QSettings::IniFormat);', "qt"),
    ("QTemporaryFile scratch;", "temp"),
    ("::truncate(path.c_str(), 0);", "truncate"),
    ("if (ftruncate(fd, n) != 0) return false;", "truncate"),
    ("std::filesystem::resize_file(p, 0);", "truncate"),
    ("fs::resize_file(p, 0, ec);", "truncate"),
    ('std::FILE* pipe = popen("lpr", "w");', "popen"),
    ("FILE* pipe = ::popen(command.c_str(), mode);", "popen"),
    ("std::filesystem::remove(path, ec);", "remove"),
    ("fs::remove_all(dir);", "remove"),
    ("::unlink(path.c_str());", "remove"),
    ("unlinkat(dir, name, 0);", "remove"),
    ("std::remove(path.c_str());", "remove"),
    ("QFile::remove(name);", "remove"),
    ("log_file.remove();", "remove"),
    ("std::filesystem::create_symlink(target, link);", "link"),
    ("fs::create_hard_link(a, b);", "link"),
    ("::symlink(target, path);", "link"),
    ("symlinkat(target, dir, name);", "link"),
    ("::link(a, b);", "link"),
    ("p.save();", None),
    ("painter->save();", None),
    ("live.copy();", None),
    ("s.copy(buffer, n);", None),
    ("std::copy(a.begin(), a.end(), out);", None),
    ("copy(s->type, type);", None),
    ("text.truncate(5);", None),
    ("text.remove(QChar('\\r'));", None),
    ("text.remove(caret, 1);", None),
    ("items.erase(std::remove(items.begin(), items.end(), x), items.end());", None),
    ('FILE* pipe = popen("lpstat -p", "r");', None),
    ("int unlink(const char* path);", None),
    ("QSettingsLike s;", None),
    ("if (::mkdir(dir.c_str(), 0755) == 0) continue;", "folder"),
    ("if (mkdirat(folder_, name.c_str(), 0700) != 0) return false;", "folder"),
    ("::rmdir(path.c_str());", "folder"),
    ("if (!mkdtemp(root_.data())) return false;", "folder"),
    ("std::filesystem::create_directory(p);", "folder"),
    ("fs::create_directories(p / \"a\", ec);", "folder"),
    ("QDir().mkpath(path);", "folder"),
    ("dir.mkdir(name);", "folder"),
    ("QDir(folder).rmdir(name);", "folder"),
    ("dir->rmpath(path);", "folder"),
    ("QDir(path).removeRecursively();", "folder"),
    ("::chmod(p.c_str(), 0600);", "mode"),
    ("if (fchmod(fd, 0644) != 0) return;", "mode"),
    ("fchmodat(AT_FDCWD, name, 0600, 0);", "mode"),
    ("::chown(p, uid, gid);", "mode"),
    ("fchown(fd, uid, gid);", "mode"),
    ("lchown(link, uid, gid);", "mode"),
    ("::fchownat(dir, name, uid, gid, AT_SYMLINK_NOFOLLOW);", "mode"),
    ("std::filesystem::permissions(p, fs::perms::owner_all);", "mode"),
    ("file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);", "mode"),
    ("int mkdir(const char* path, mode_t mode);", None),
    ("const auto perms = fs::status(p).permissions();", None),
    ("if (info.permissions() & QFile::WriteOwner) return true;", None),
    ("fs::create_directory_symlink(a, b);", "link"),
    ("if (fs::is_directory(p) && QDir(p).exists()) return;", None),
    ("const FileResult made = sys::make_folder(dir, 0755);", None),
    ('show("mkdir(p) and chmod(p, 0600) failed");', None),
]


def self_test():
    faults = []
    for text, rule in CASES:
        found = find_writes(text)
        rules = sorted({r for _, r, _ in found})
        want = [rule] if rule else []
        if rules != want or (rule and found[0][0] != 1):
            faults.append("%r: expected %s, found %s" % (text, want or "nothing", found or "nothing"))
    # A planted tree: faults in app/, in a .cxx file and in a file of platform/sys that is
    # not the door; the same line in each file of the door, and in allowed places.
    with tempfile.TemporaryDirectory() as root:
        def plant(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        bad = 'std::FILE* f = std::fopen(p, "wb");\n'
        plant("app/core/x.cpp", "// one line\n" + bad)
        plant("driver/y/z.cxx", bad)
        plant("platform/sys/new_helper.cpp", bad)
        for door in DOOR_FILES:
            plant(door, bad)
        plant("platform/io/serial_link.cpp", "int fd = ::open(p, O_RDWR | O_NOCTTY);\n")
        plant("platform/sql/sql.cpp", "sqlite3_open_v2(p, &db, f, nullptr);\n")
        plant("driver/x/notes.txt", bad)
        allowed = [e for e in ALLOWED if e[0] in ("platform/io/serial_link.cpp", "platform/sql/sql.cpp")]
        got = scan(root, allowed)
        want = ['%s: fopen with the write mode "wb" outside the door: %s' % (at, bad.strip())
                for at in ("app/core/x.cpp:2", "driver/y/z.cxx:1", "platform/sys/new_helper.cpp:1")]
        if got != want:
            faults.append("planted tree: expected %s, found %s" % (want, got))
        # An allowed file that stops writing leaves its entry allowing nothing.
        plant("platform/sql/sql.cpp", "// nothing\n")
        if not any("platform/sql/sql.cpp (sqlite) allows nothing" in f for f in scan(root, allowed)):
            faults.append("planted tree: an allow-list entry that allows nothing is not reported")
    return faults


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        faults = self_test()
        what = "the checker misses or mistakes these (%d cases):" % len(CASES)
    elif len(argv) == 2:
        faults = scan(argv[1])
        what = "files written outside the door, %s (docs/architecture.md):" % ", ".join(DOOR_FILES)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    if faults:
        print(what + "\n  " + "\n  ".join(faults), file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
