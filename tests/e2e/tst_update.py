"""The whole update cycle in the real program, on the demo site.

A first evening keeps a favourite. Then the listener ticks "版本自动更新":
five seconds after the start the program asks "发现新版本！是否更新？", the
updater reads the site's descriptor, and "升级" downloads the signed demo
update (the same program, version 1.0.2). Its signature holds, so it takes the
old program's place in the program folder, starts from there and the old one
ends. The new version finds the favourite, knows itself as 1.0.2, and the old
program waits in update/ in case the new one never gets going.
"""

import filecmp
import os
import signal
import unittest

import aurilo_e2e as e

CONFIG = [
    "[用户设置]",
    "版本自动更新=%d",
    "开启启动=0",
    "欢迎动画=0",
    "自检测=0",
    "增加音量=0",
    "减少音量=0",
    "禁音=0",
]
# The "volume up" hot key on Ctrl+Alt+F10 (virtual key 121, mask 1 Alt + 2 Ctrl).
HOT_KEY = [
    "[RKHotKey]",
    "HK1Text=Ctrl + Alt + F10",
    "HK1KeyCode=121",
    "HK1ModKeyCode=3",
]


def write_config(program, update_check):
    """The settings; with the update check the old version also holds a hot
    key, which the new one takes over."""
    lines = list(CONFIG)
    if update_check:
        lines[lines.index("增加音量=0")] = "增加音量=1"
        lines += HOT_KEY
    text = "\r\n".join(lines) % (1 if update_check else 0) + "\r\n"
    with open(program.file("Config.dll"), "wb") as config:
        config.write(text.encode("gbk"))


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def processes_running(path):
    """Pids of the live processes whose executable is the file at path."""
    wanted = os.stat(path)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            running = os.stat("/proc/%s/exe" % entry)
            with open("/proc/%s/stat" % entry) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if (running.st_dev, running.st_ino) == (wanted.st_dev, wanted.st_ino) and state != "Z":
            found.append(int(entry))
    return found


class Started:
    """A program the test did not start itself, known by its pid."""

    def __init__(self, pid):
        self.pid = pid

    def stop(self):
        try:
            sid = os.getsid(self.pid)
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        e.wait_for(lambda: not os.path.exists("/proc/%d/exe" % self.pid)
                   or self.pid not in e.processes_in_session(sid), "the new version to end")
        for pid in e.processes_in_session(sid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def signed_version(program):
    """The version the site signed the program as: its trusted comment reads
    "Aurilo <version>"."""
    with open(program + ".minisig", encoding="utf-8") as signature:
        for line in signature:
            if line.startswith("trusted comment: Aurilo "):
                return line.split("Aurilo ", 1)[1].strip()
    raise AssertionError("no version in the signature of " + program)


class TestUpdate(unittest.TestCase):
    def setUp(self):
        self.update = os.environ["AURILO_UPDATE_PROGRAM"]
        self.buses = e.Buses()
        self.addCleanup(self.buses.close)
        self.site = e.DemoSite(update_program=self.update)
        self.addCleanup(self.site.close)
        self.program = e.Program(self.site)
        self.addCleanup(self.program.close)

    def keep_a_favourite(self):
        program = self.program
        write_config(program, False)
        program.start(["Yes", "OK"])  # the catalog, then the favourite's message
        app = e.application(program)
        main = e.wait_window(app, "Aurilo")
        resources = e.wait_find(main, "list", "List2")
        rows = e.wait_for(lambda: e.rows(resources), "the first category's resources")
        line = e.row(resources, rows[0])
        e.click(e.centre(line))
        e.press_button(e.centre(line), 3)
        e.release_button(3)
        menu = e.wait_menu(app, "列表右键菜单")
        e.press(e.wait_find(menu, "menu item", "添加收藏"))
        e.wait_for(lambda: any("已经成功添加至收藏列表" in d for d in program.dialogs()),
                   "the favourite kept")
        e.click(e.centre(e.wait_find(main, "push button", "关闭")))
        self.assertEqual(program.wait_exit(), 0)
        return rows[0]

    def test_update_in_place(self):
        program = self.program
        favourite = self.keep_a_favourite()
        original = program.file("Aurilo")
        old_copy = program.file("Aurilo.before")
        os.link(original, old_copy)  # the old program's file, to compare with later

        # The second start checks for a new version.
        write_config(program, True)
        program.start(["Yes"])
        question = "0|YesNo|发现新版本！是否更新？ => Yes"
        program.wait_dialog(question)
        app = e.application(program)
        updater = e.wait_window(app, "Aurilo在线升级")
        button = e.wait_find(updater, "push button", "升级")
        atspi = e.atspi()
        e.wait_for(lambda: has_state(button, atspi.STATE_SENSITIVE), "“升级” to be enabled", 60)
        old_pid = program.pid
        e.press(button)

        # The old program ends by itself; the new one runs from the folder.
        self.assertEqual(program.wait_exit(), 0)
        self.assertTrue(filecmp.cmp(original, self.update, shallow=False))
        self.assertTrue(os.access(original, os.X_OK))
        pids = e.wait_for(lambda: [p for p in processes_running(original) if p != old_pid],
                          "the new version to run")
        new = Started(pids[0])
        self.addCleanup(new.stop)
        program.watch(new.pid)
        self.assertEqual(os.path.realpath("/proc/%d/cwd" % new.pid), os.path.realpath(program.folder))
        self.assertTrue(filecmp.cmp(program.file("update/Aurilo.previous"), old_copy, shallow=False))

        # It got going: the main window, without the old one's lock or hot
        # key in its way (either would have said so), and with the
        # listener's favourite.
        new_app = e.application(new)
        main = e.wait_window(new_app, "Aurilo")
        e.wait_for(lambda: not os.path.exists(program.file("update/Aurilo.starts")),
                   "the start marker to go")
        e.click(e.centre(e.wait_find(main, "push button", "我的收藏")))
        favourites = e.wait_find(main, "list", "List4")
        rows = e.wait_for(lambda: e.rows(favourites), "the favourites")
        self.assertEqual(len(rows), 1)
        self.assertTrue(rows[0].rstrip(" ").endswith("-" + favourite), rows)

        # It is the new version, and it asks nothing: the site offers what
        # it is.
        button = e.wait_find(main, "push button", "设置栏")
        e.press_button(e.centre(button), 1)
        e.release_button(1)
        menu = e.wait_menu(new_app, "设置栏")
        e.press(e.wait_find(menu, "menu item", "关于Aurilo"))
        about = e.wait_window(new_app, "关于Aurilo")
        e.wait_find(about, "label", "Aurilobeta" + signed_version(self.update))
        self.assertEqual([d for d in program.dialogs() if d != question], [])
        self.assertNotIn("Aurilo已经在运行咯", "".join(program.dialogs()))
        self.assertNotIn("热键冲突", "".join(program.dialogs()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
