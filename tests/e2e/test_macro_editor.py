"""The macro editor under Wine as a user works it: opened from the main window, a macro recorded
from typed keys, its options set and saved, the library commands of the right-click menus with
the system's file and folder dialogs, the recorded macro given to a key and sent to the simulated
keyboard; every result checked in the library folder on disk, in the log or on the wire."""
import functools
import shutil
import struct
import sys
from dataclasses import dataclass, field

import file_dialog as fd
import harness as h
import main_window as mw
import picker

EDITOR = mw.TEXTS["tc_page2"]
# Control identifiers of the editor (src/dialogs/macro_editor_win.cpp) and of the message box.
LIBRARY, EVENTS, LOOP_FIELD = 261, 262, 263
RECORD, DELAY, MODE2, MODE0, INSERT, SAVE, EXIT = range(300, 307)
BOX_FIELD = 103
TEXTS = {
    "tc_macro_start": "Start Recording",
    "tc_macro_stop": "Stop Recording",
    "tc_macro_msg11": "Enter a name for the macro:",
    "tc_macro_msg13": "Enter a name for the folder:",
    "tc_msg6": "Delete the selected item? This cannot be undone.",
}
# Rows of the skinned tree: 20 pixels high, 19 pixels of indent per level after a 3-pixel margin.
ROW, INDENT, MARGIN = 20, 19, 3

# The right-click menu's commands in the order it lists them; a menu offers some of them.
NEW_MACRO, NEW_FOLDER, DELETE, EXPORT_MACRO, IMPORT_MACRO, RENAME = 0x001, 0x002, 0x004, 0x008, 0x010, 0x020
MODIFY_EVENT, IMPORT_FOLDER, EXPORT_FOLDER, DELETE_EVENT = 0x040, 0x100, 0x200, 0x400
MENU_ORDER = [NEW_MACRO, NEW_FOLDER, EXPORT_MACRO, RENAME, MODIFY_EVENT, DELETE, DELETE_EVENT, IMPORT_MACRO,
              IMPORT_FOLDER, EXPORT_FOLDER]
ON_EMPTY, ON_FOLDER, ON_MACRO = 0x313, 0x337, 0x02C

# --- The .mck file --------------------------------------------------------------------------

MCK_BYTES, MCK_MAGIC, MCK_EVENTS = 834, 0xFAFB88A0, 91
RIGHT_SHIFT = 161


@dataclass
class Macro:
    name: str
    ident: int = 0x123456
    events: list = field(default_factory=list)  # (code, down, delay ms)
    mode: int = 0
    count: int = 1
    auto_delay: int = 1
    dirty: int = 0
    buffer: int = 0


def decode_mck(data):
    """A .mck file: the 834-byte record with every byte rotated right by two bits."""
    assert len(data) >= MCK_BYTES, len(data)
    raw = bytes(((b << 2) | (b >> 6)) & 0xFF for b in data[:MCK_BYTES])
    magic, ident, dirty, auto_delay, mode = struct.unpack_from("<5I", raw, 0)
    assert magic == MCK_MAGIC, hex(magic)
    name = raw[20:100].decode("utf-16-le").split("\0", 1)[0]
    (buffer,), (count,) = struct.unpack_from("<I", raw, 100), struct.unpack_from("<H", raw, 104)
    events = []
    for i in range(MCK_EVENTS):
        code, down, delay = struct.unpack_from("<HHI", raw, 106 + 8 * i)
        if code == 0:
            break
        events.append((code, down, delay))
    return Macro(name, ident, events, mode, count, auto_delay, dirty, buffer)


def encode_mck(m):
    raw = bytearray(MCK_BYTES)
    struct.pack_into("<5I", raw, 0, MCK_MAGIC, m.ident, m.dirty, m.auto_delay, m.mode)
    raw[20:100] = m.name.encode("utf-16-le").ljust(80, b"\0")
    struct.pack_into("<IH", raw, 100, m.buffer, m.count)
    for i, event in enumerate(m.events):
        struct.pack_into("<HHI", raw, 106 + 8 * i, *event)
    return bytes(((b >> 2) | (b << 6)) & 0xFF for b in raw)


def library():
    return mw.appdata() / "Mac"


def read_macro(relative):
    return decode_mck((library() / relative).read_bytes())


def mck_files(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file())


# --- The editor as a user works it ----------------------------------------------------------

class Editor:
    def __init__(self):
        mw.click_child(mw.MACROS)
        mw.wait_box(EDITOR)
        h.wait_until(lambda: h.window_state(EDITOR).get("foreground") == 1, 20, "the editor in front")

    @functools.cached_property
    def lists(self):
        return {c: mw.child(c, EDITOR) for c in (LIBRARY, EVENTS)}

    def row_point(self, control, row, depth=0):
        box = self.lists[control]
        return box["x"] + MARGIN + (depth + 1) * INDENT + 30, box["y"] + row * ROW + ROW // 2

    def click_row(self, control, row, depth=0):
        h.click(*self.row_point(control, row, depth))

    def menu(self, control, row=None, depth=0, offered=None):
        """Right-clicks a row (None: the empty space below the rows) and waits for the menu; checks
        that it lists the commands `offered`."""
        box = self.lists[control]
        x, y = self.row_point(control, row, depth) if row is not None else (box["x"] + 40, box["y"] + box["h"] - 12)
        h.xdotool("mousemove", str(x), str(y), "click", "3")
        menu = h.wait_until(lambda: (lambda s: s.get("visible") == 1 and s)(h.probe("state", "class=VorlaxMenu")),
                            20, "the right-click menu")
        if offered is not None:
            assert menu["h"] == ROW * bin(offered).count("1"), (menu, hex(offered))
        return menu, offered

    def pick(self, menu, command):
        state, offered = menu
        picker.pick_menu_row(state, [c for c in MENU_ORDER if c & offered].index(command))

    def command(self, command, row=None, depth=0, offered=ON_EMPTY):
        self.pick(self.menu(LIBRARY, row, depth, offered), command)

    def click(self, control):
        mw.click_child(control, EDITOR)

    def type_into(self, control, text, title=EDITOR):
        mw.click_child(control, title)
        h.xdotool("key", "End", "shift+Home", "BackSpace")
        h.xdotool("type", "--delay", "15", text)
        h.wait_until(lambda: h.probe("text", title, str(control)).get("text") == text, 10, f"'{text}' typed")

    def answer_text(self, prompt, text):
        """Types into the text-input box the editor asks with, then OK."""
        mw.wait_box(prompt)
        self.type_into(BOX_FIELD, text, prompt)
        mw.answer_box(prompt, mw.BOX_OK)

    def save_visible(self):
        return mw.child(SAVE, EDITOR).get("visible") == 1

    def save(self):
        h.wait_until(self.save_visible, 10, "the Save button")
        self.click(SAVE)
        h.wait_until(lambda: not self.save_visible(), 10, "the Save button to hide")

    def close(self):
        self.click(EXIT)
        h.wait_until(lambda: h.window_state(EDITOR).get("found") == 0, 30, "the editor to close")


def start(name, macros=None):
    """A fresh program folder and user, `macros` ({file name: Macro}) in the library, Velkor up
    with its log in a file."""
    h.fresh_user_files()
    for file_name, m in (macros or {}).items():
        library().mkdir(parents=True, exist_ok=True)
        (library() / file_name).write_bytes(encode_mck(m))
    folder = h.ProgramFolder(name)
    for key, value in {"TrayIcon": 2, "Debug": 2, "MacroDir": 1}.items():
        folder.set_option(key, str(value))
    return folder, mw.start(folder)


def log_lines(prefix):
    return [e for e in h.log_entries() or [] if e.startswith(prefix)]


# --- Recording, options and the keyboard ----------------------------------------------------

# What is typed, as xdotool commands, and the events with the delays that should come of it.
# Right Shift goes by its key code on the virtual display: named, xdotool presses left Shift too.
SHIFT_R = "62"
TYPED = (f"keydown a sleep 0.25 keyup a sleep 0.4 keydown {SHIFT_R} sleep 0.2 keydown b sleep 0.2 keyup b "
         f"sleep 0.2 keyup {SHIFT_R} sleep 0.3 keydown Return sleep 0.15 keyup Return").split()
RECORDED = [(0x41, 1, 250), (0x41, 0, 400), (RIGHT_SHIFT, 1, 200), (0x42, 1, 200), (0x42, 0, 200),
            (RIGHT_SHIFT, 0, 300), (0x0D, 1, 150), (0x0D, 0, 0)]
# How far a stored delay may be from the pause xdotool made (the figures: tools/bench_macro_record.py).
DELAY_SLACK = 120

USAGES = {0x41: 0x04, 0x42: 0x05, 0x0D: 0x28}
MODIFIER_BITS = {16: 0x02, 160: 0x02, 161: 0x02, 17: 0x01, 162: 0x01, 163: 0x01, 18: 0x04, 164: 0x04, 165: 0x04,
                 91: 0x08, 92: 0x08}


def hardware_macro(events):
    """The 48-byte buffer the keyboard gets for a macro: 3 bytes an event."""
    out = bytearray(48)
    for i, (code, down, delay) in enumerate(events[:15]):
        d = (delay // 10) & 0xFFFF
        modifier = code in MODIFIER_BITS
        out[3 * i] = (0 if down else 0x80) | (d & 0x7F)
        out[3 * i + 1] = (0xF0 if modifier else 0) | ((d >> 7) & 0x0F)
        out[3 * i + 2] = MODIFIER_BITS[code] if modifier else USAGES[code]
    return bytes(out)


def test_recorded_macro_is_saved_with_its_options_and_reaches_the_keyboard():
    folder, app = start("macro-record")
    try:
        editor = Editor()
        editor.command(NEW_MACRO)
        editor.answer_text(TEXTS["tc_macro_msg11"], "Burst")

        editor.click(RECORD)
        h.wait_until(lambda: mw.child(RECORD, EDITOR).get("text") == TEXTS["tc_macro_stop"], 10, "recording")
        h.xdotool(*TYPED)
        editor.click(RECORD)
        h.wait_until(lambda: mw.child(RECORD, EDITOR).get("text") == TEXTS["tc_macro_start"], 10, "recording to stop")
        h.screenshot("macro-editor-recorded")

        # Played seven times: the count radio, then the count typed over the proposed 1.
        editor.click(MODE0)
        editor.type_into(LOOP_FIELD, "7")
        editor.save()
        editor.close()

        burst = read_macro("Burst.mck")
        assert (burst.name, burst.mode, burst.count, burst.auto_delay, burst.dirty) == ("Burst", 0, 7, 1, 0), burst
        assert [e[:2] for e in burst.events] == [e[:2] for e in RECORDED], burst.events
        for got, wanted in zip(burst.events, RECORDED):
            assert abs(got[2] - wanted[2]) <= DELAY_SLACK, (got, wanted, burst.events)
        assert mck_files(library()) == ["Burst.mck"]

        # The macro on F5, sent with Apply: its events in buffer 1, the key's word pointing there.
        title = picker.open_on_key(folder, "F5")
        picker.switch_page(title, 2)
        picker.click_tree_row(title, 0)
        picker.press_ok(title)
        reports = picker.apply_and_wait(folder)
        assert picker.MACRO_BANK in reports, reports.keys()
        bank = reports[picker.MACRO_BANK][1:]
        assert bank[:48] == hardware_macro(burst.events), bank[:48].hex()
        assert bank[48:] == bytes(len(bank) - 48)
        f5 = picker.find_key(folder, "F5")
        assert picker.matrix_word(reports[picker.MATRIX], f5.matrix) == bytes([0x02, 0, 1, 7])
        assert mw.close(app) == 0
    finally:
        app.kill()


# --- The library commands -------------------------------------------------------------------

COMBO = Macro("Combo", 0x0A0B0C, [(0x41, 1, 30), (0x41, 0, 40), (0x42, 1, 0), (0x42, 0, 0)], mode=2)
PACK = {"Jump": Macro("Jump", 0x0D0E01, [(0x20, 1, 10), (0x20, 0, 0)]),
        "Dash": Macro("Dash", 0x0D0E02, [(0x44, 1, 0), (0x44, 0, 0)], count=5)}


def desktop_folder(name):
    """A folder on the desktop, where the folder browser shows it at the top; emptied first."""
    path = h.desktop() / name
    shutil.rmtree(path, ignore_errors=True)
    return path


def test_library_commands_change_the_folder_on_disk():
    folder, app = start("macro-library")
    outside = folder.path / "outside"
    outside.mkdir()
    (outside / "Combo.mck").write_bytes(encode_mck(COMBO))
    pack, exported = desktop_folder("MacroPack"), desktop_folder("MacroExport")
    pack.mkdir()
    exported.mkdir()
    for name, m in PACK.items():
        (pack / f"{name}.mck").write_bytes(encode_mck(m))
    shutil.copy(folder.file("skins/TM_N.png"), pack / "MacroPack.png")
    try:
        editor = Editor()
        # Rows as they come: Alpha; Games; Fire inside Games (shown open once it has a macro).
        editor.command(NEW_MACRO)
        editor.answer_text(TEXTS["tc_macro_msg11"], "Alpha")
        editor.command(NEW_FOLDER)
        editor.answer_text(TEXTS["tc_macro_msg13"], "Games")
        editor.command(NEW_MACRO, 1, offered=ON_FOLDER)
        editor.answer_text(TEXTS["tc_macro_msg11"], "Fire")

        # Renaming writes the new macro under its new name.
        editor.command(RENAME, 0, offered=ON_MACRO)
        editor.answer_text(TEXTS["tc_macro_msg11"], "Beta")
        assert mck_files(library()) == ["Beta.mck"]
        assert read_macro("Beta.mck").name == "Beta"

        # Export: the library's file, copied where the save dialog was told.
        editor.command(EXPORT_MACRO, 0, offered=ON_MACRO)
        fd.choose_file(fd.wine_path(outside / "Beta copy.mck"))
        h.wait_until(lambda: (outside / "Beta copy.mck").exists(), 10, "the exported macro")
        assert (outside / "Beta copy.mck").read_bytes() == (library() / "Beta.mck").read_bytes()

        # Import into Games: the events and mode of the file, a new identifier, the source untouched.
        editor.command(IMPORT_MACRO, 1, offered=ON_FOLDER)
        fd.choose_file(fd.wine_path(outside / "Combo.mck"))
        combo = h.wait_until(lambda: (library() / "Games/Combo.mck").exists() and read_macro("Games/Combo.mck"),
                             10, "the imported macro in Games")
        assert (combo.name, combo.events, combo.mode) == ("Combo", COMBO.events, 2), combo
        assert combo.ident != COMBO.ident
        assert (outside / "Combo.mck").read_bytes() == encode_mck(COMBO)

        # Export of Games (changes not written yet go with it), then import of a folder with an icon.
        editor.command(EXPORT_FOLDER, 1, offered=ON_FOLDER)
        fd.choose_folder(exported)
        assert mck_files(exported) == ["Games/Combo.mck", "Games/Fire.mck"], mck_files(exported)
        assert decode_mck((exported / "Games/Fire.mck").read_bytes()).name == "Fire"
        editor.command(IMPORT_FOLDER)
        fd.choose_folder(pack)
        # The copy lands first and the flush gives its macros their new identifiers after it.
        pack_ids = {m.ident for m in PACK.values()}

        def imported_and_flushed():
            if len(mck_files(library() / "MacroPack")) != 3:
                return None
            try:
                found = {n: read_macro(f"MacroPack/{n}.mck") for n in PACK}
            except (OSError, ValueError, AssertionError, struct.error):  # a file still being copied
                return None
            return found if not {m.ident for m in found.values()} & pack_ids else None
        imported = h.wait_until(imported_and_flushed, 10, "the imported folder with new identifiers")
        for name, m in PACK.items():
            assert (imported[name].events, imported[name].count) == (m.events, m.count), imported[name]
        ids = {m.ident for m in imported.values()} | {combo.ident, read_macro("Beta.mck").ident}
        assert len(ids) == 4 and not ids & {m.ident for m in PACK.values()}, ids
        # Rows: Beta, Games, Fire, Combo, MacroPack; opened, MacroPack shows its two macros.
        x, y = editor.row_point(LIBRARY, 4)
        h.click(x - INDENT - 20, y)
        h.screenshot("macro-library-folders")

        # Delete asks first: Cancel keeps the macro, OK removes it; a folder goes with its files.
        editor.command(DELETE, 0, offered=ON_MACRO)
        mw.answer_box(TEXTS["tc_msg6"], mw.BOX_CANCEL)
        assert (library() / "Beta.mck").exists()
        editor.command(DELETE, 0, offered=ON_MACRO)
        mw.answer_box(TEXTS["tc_msg6"], mw.BOX_OK)
        h.wait_until(lambda: not (library() / "Beta.mck").exists(), 10, "Beta.mck deleted")
        editor.command(DELETE, 0, offered=ON_FOLDER)
        mw.answer_box(TEXTS["tc_msg6"], mw.BOX_OK)
        h.wait_until(lambda: not (library() / "Games").exists(), 10, "the folder Games deleted")
        editor.close()
        assert mck_files(library()) == ["MacroPack/Dash.mck", "MacroPack/Jump.mck", "MacroPack/MacroPack.png"]
        assert mw.close(app) == 0
    finally:
        app.kill()
        shutil.rmtree(pack, ignore_errors=True)
        shutil.rmtree(exported, ignore_errors=True)


# --- Failed writes and repeated openings ------------------------------------------------------

def test_a_save_onto_a_read_only_file_keeps_the_file_and_the_change():
    fire = Macro("Fire", 0x0F0F0F, [(0x46, 1, 20), (0x46, 0, 0)], count=3)
    folder, app = start("macro-read-only", {"Fire.mck": fire})
    path = library() / "Fire.mck"
    try:
        editor = Editor()
        path.chmod(0o444)  # made read-only while the editor is open
        editor.click_row(LIBRARY, 0)
        h.wait_until(lambda: h.probe("text", EDITOR, str(LOOP_FIELD)).get("text") == "3", 10, "Fire's count")
        editor.type_into(LOOP_FIELD, "9")
        h.wait_until(editor.save_visible, 10, "the Save button")
        editor.click(SAVE)
        h.wait_until(lambda: log_lines("Flush_Dirty_Macro: WriteFile err=0x5"), 10, "the failed write in the log")
        assert editor.save_visible()
        assert path.read_bytes() == encode_mck(fire)
        assert sorted(p.name for p in library().iterdir()) == ["Fire.mck"]  # nothing left half-written

        # Writable again, the change is still there to be written: closing writes it.
        path.chmod(0o644)
        editor.close()
        assert read_macro("Fire.mck").count == 9
        assert mw.close(app) == 0
    finally:
        app.kill()


def test_opening_the_editor_again_reads_no_macro_twice():
    macros = {f"M{i:03}.mck": Macro(f"M{i:03}", 0x200000 + i, [(0x41 + i % 26, 1, 0), (0x41 + i % 26, 0, 0)])
              for i in range(200)}
    folder, app = start("macro-reopen", macros)
    written = {name: encode_mck(m) for name, m in macros.items()}
    try:
        for _ in range(5):
            Editor().close()
        opened = log_lines("CMacroDlg: ")
        assert opened == ["CMacroDlg: 200 library items, 200 macros in memory"] * 5, opened
        assert {p.name: p.read_bytes() for p in library().iterdir()} == written  # nothing rewritten
        assert mw.close(app) == 0
    finally:
        app.kill()


def main():
    return h.run_tests([test_recorded_macro_is_saved_with_its_options_and_reaches_the_keyboard,
                        test_library_commands_change_the_folder_on_disk,
                        test_a_save_onto_a_read_only_file_keeps_the_file_and_the_change,
                        test_opening_the_editor_again_reads_no_macro_twice])


if __name__ == "__main__":
    sys.exit(main())
