#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader finds in the window: the real program on X (Xvfb) in a D-Bus session of its
# own, read through at-spi as any screen reader reads it. Run inside `dbus-run-session`; takes the
# program and velmora-journal. Everything it starts is ended when it stops, whatever happens.
import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

# pyatspi's own deprecation notices say nothing about the window.
warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else ""
TOOL = sys.argv[2] if len(sys.argv) > 2 else ""
# How long the program may take to appear on the accessibility bus.
START_TIMEOUT = 20.0


def start_group(args, **kwargs):
    """Starts a process in a process group of its own, so that it ends with all it started."""
    return subprocess.Popen(args, start_new_session=True, **kwargs)


def end_group(process):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = start_group(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                       pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = pipe.readline().strip()
    if not display:
        end_group(xvfb)
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + display


class AccessibleTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.processes = []
        cls.folder = tempfile.mkdtemp(prefix="velmora-a11y-")
        try:
            cls.start()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def start(cls):
        program = os.path.join(cls.folder, "velmora")
        shutil.copy(PROGRAM, program)
        subprocess.run([TOOL, "init", cls.folder], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=30)
        xvfb, display = start_xvfb()
        cls.processes.append(xvfb)
        os.environ["DISPLAY"] = display
        # The accessibility bus of this session, started here so that it ends with the test.
        cls.processes.append(start_group(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8",
                   LANGUAGE="")
        env.pop("QT_SCALE_FACTOR", None)
        # What the program says is kept, so that a start that fails says why.
        cls.program_log = open(os.path.join(cls.folder, "program.log"), "w+", encoding="utf-8", errors="replace")
        cls.processes.append(start_group([program], env=env, stdout=subprocess.DEVNULL, stderr=cls.program_log))

        import pyatspi  # imported once the session's accessibility bus is there
        warnings.simplefilter("ignore", DeprecationWarning)
        cls.pyatspi = pyatspi
        deadline = time.monotonic() + START_TIMEOUT
        cls.window = None
        while cls.window is None:
            if time.monotonic() > deadline:
                raise RuntimeError("the window did not appear on the accessibility bus")
            if cls.processes[-1].poll() is not None:
                cls.program_log.seek(0)
                raise RuntimeError("the program ended at start with %s: %s"
                                   % (cls.processes[-1].returncode, cls.program_log.read().strip() or "(nothing said)"))
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.name.lower() == "velmora":
                    for child in app:
                        if child is not None and child.name == "Velmora" and child.childCount > 0:
                            cls.window = child
            time.sleep(0.2)
        cls.nodes = list(cls.walk(cls.window))

    @classmethod
    def tearDownClass(cls):
        for process in reversed(cls.processes):
            end_group(process)
        if getattr(cls, "program_log", None) is not None:
            cls.program_log.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def walk(cls, node, depth=0):
        yield node
        if depth > 12:
            return
        for child in node:
            if child is not None:
                yield from cls.walk(child, depth + 1)

    def value_of(self, node):
        try:
            return node.queryValue().currentValue
        except NotImplementedError:
            return None

    def find(self, role, name):
        found = [n for n in self.nodes if n.getRoleName() == role and n.name == name]
        self.assertEqual(len(found), 1, f"{role} «{name}»: {len(found)} found")
        return found[0]

    def test_print_tree(self):
        if os.environ.get("VELMORA_SHOW_TREE"):
            for node in self.nodes:
                print(node.getRoleName(), repr(node.name), repr(node.description), self.value_of(node))

    def test_controls(self):
        today = datetime.date.today()
        # control → role, name, numeric value (None: no value interface)
        table = [
            ("frame", "Velmora", None),
            ("text", "Заметка", None),
            ("combo box", "Тема", None),
            ("panel", "Дата", None),
            ("spin button", "Месяц", float(today.month)),
            ("spin button", "Год", float(min(today.year, 2073))),
            ("table", "Календарь", None),
            ("check box", "Текущая дата", None),
            ("push button", "Добавить", None),
        ]
        for role, name, value in table:
            with self.subTest(control=name):
                node = self.find(role, name)
                self.assertEqual(self.value_of(node), value)
        # Every control a user reaches has a name, and no name keeps the group's trailing blank.
        for node in self.nodes:
            if node.getState().contains(self.pyatspi.STATE_FOCUSABLE) and node.getRoleName() != "table cell":
                with self.subTest(role=node.getRoleName(), name=node.name):
                    self.assertTrue(node.name.strip(), "a control without a name")
                    self.assertEqual(node.name, node.name.strip())

    def test_theme_box_tells_its_text_apart_from_its_name(self):
        box = self.find("combo box", "Тема")
        texts = [n for n in self.walk(box) if n.getRoleName() == "text"]
        self.assertEqual(len(texts), 1)
        self.assertEqual(texts[0].name, "Тема")
        text = texts[0].queryText()
        self.assertEqual(text.getText(0, -1), "Без темы")

    def test_number_fields_have_named_buttons(self):
        for field in ("Месяц", "Год"):
            with self.subTest(field=field):
                spin = self.find("spin button", field)
                buttons = sorted(n.name for n in spin if n.getRoleName() == "push button")
                self.assertEqual(buttons, ["Увеличить", "Уменьшить"])

    def test_calendar_is_a_table_of_days_with_the_chosen_one_selected(self):
        calendar = self.find("table", "Календарь")
        grid = calendar.queryTable()
        self.assertEqual((grid.nRows, grid.nColumns), (7, 7))
        headers = [grid.getAccessibleAt(0, c).name for c in range(7)]
        self.assertEqual(headers, ["воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"])
        selected = [n for n in calendar if n.getState().contains(self.pyatspi.STATE_SELECTED)]
        self.assertEqual(len(selected), 1)
        months = ["января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября",
                  "ноября", "декабря"]
        today = datetime.date.today()
        self.assertTrue(selected[0].name.endswith(f"{today.day} {months[today.month - 1]} {today.year} г."),
                        selected[0].name)
        self.assertEqual(selected[0].getRoleName(), "table cell")
        days = [n for n in calendar if n.getRoleName() == "table cell" and n.name]
        self.assertGreaterEqual(len(days), 28)

    def test_check_box_describes_the_day_the_note_carries(self):
        box = self.find("check box", "Текущая дата")
        self.assertTrue(box.description.startswith("Заметка будет добавлена с датой: "), box.description)
        self.assertEqual(self.find("push button", "Добавить").description, box.description)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
