"""The Debian package, as a listener's machine gets it.

The build's package (cpack) names what the program needs: what the linker
sees, and by name what it loads at run time. Its desktop entry and
AppStream metadata validate. Unpacked, its program runs as a system install
does: from a folder it cannot write to (bind-mounted read-only in a mount
namespace of its own), with the listener's data in $XDG_DATA_HOME/Aurilo and
the web player from its share/aurilo. It downloads the demo site's catalog
and plays a resource, which is heard.
"""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

import aurilo_e2e as e

APP_ID = "org.sonavel.Aurilo"
SPEECH = 500
RUNTIME_PACKAGES = ["qt6-qpa-plugins", "libqt6sql6-sqlite", "libqt6webenginecore6-bin",
                    "libqt6svg6", "fonts-noto-cjk"]
# A few of what dpkg-shlibdeps finds: Qt, libsodium, the sound server's library.
LINKED_PACKAGES = ["libqt6core6", "libqt6widgets6", "libqt6webenginecore6", "libsodium23",
                   "libpulse0"]


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=600, **options)


class TestPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="aurilo-package-")
        done = run("cpack", "-G", "DEB", "-B", cls.scratch,
                   "--config", os.path.join(os.environ["AURILO_BUILD_DIR"], "CPackConfig.cmake"))
        if done.returncode != 0:
            raise AssertionError("cpack failed:\n" + done.stdout + done.stderr)
        debs = glob.glob(os.path.join(cls.scratch, "aurilo_*.deb"))
        if len(debs) != 1:
            raise AssertionError("no single package in %r" % os.listdir(cls.scratch))
        cls.deb = debs[0]
        cls.root = os.path.join(cls.scratch, "root")
        done = run("dpkg-deb", "-x", cls.deb, cls.root)
        if done.returncode != 0:
            raise AssertionError(done.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_name_and_needs(self):
        self.assertRegex(os.path.basename(self.deb), r"^aurilo_\d+\.\d+\.\d+_amd64\.deb$")
        self.assertEqual(run("dpkg-deb", "-f", self.deb, "Package").stdout.strip(), "aurilo")
        depends = [part.strip().split(" ")[0]
                   for part in run("dpkg-deb", "-f", self.deb, "Depends").stdout.split(",")]
        for package in RUNTIME_PACKAGES + LINKED_PACKAGES:
            self.assertIn(package, depends)

    def test_desktop_files(self):
        usr = os.path.join(self.root, "usr")
        desktop = os.path.join(usr, "share/applications", APP_ID + ".desktop")
        metainfo = os.path.join(usr, "share/metainfo", APP_ID + ".metainfo.xml")
        icon = os.path.join(usr, "share/icons/hicolor/scalable/apps", APP_ID + ".svg")
        for path in (desktop, metainfo, icon, os.path.join(usr, "bin/Aurilo"),
                     os.path.join(usr, "share/aurilo/ruffle/ruffle.js"),
                     os.path.join(usr, "share/aurilo/Server.ini")):
            self.assertTrue(os.path.isfile(path), path)
        checked = run("desktop-file-validate", desktop)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        checked = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(metainfo, encoding="utf-8") as text:
            component = text.read()
        self.assertIn("<id>%s</id>" % APP_ID, component)
        self.assertIn("<launchable type=\"desktop-id\">%s.desktop</launchable>" % APP_ID, component)
        self.assertIn("<screenshot type=\"default\">", component)

    def test_installed_program_runs_and_plays(self):
        # The install's folders are made read-only in a mount namespace of the
        # program's own. Inside a chroot (whose root is no mount point) no such
        # namespace can be had; a real machine, and CI, always can.
        probe = run("unshare", "-m", "true")
        if probe.returncode != 0:
            self.skipTest("no mount namespace here: " + probe.stderr.strip())
        buses = e.Buses()
        self.addCleanup(buses.close)
        sound = e.SoundServer()
        self.addCleanup(sound.close)
        site = e.DemoSite()
        self.addCleanup(site.close)
        home = tempfile.mkdtemp(prefix="aurilo-home-")
        self.addCleanup(shutil.rmtree, home, True)
        data = os.path.join(home, "data")
        # The listener's own Server.ini, for the demo site: it wins over the
        # one the package brings.
        os.makedirs(os.path.join(data, "Aurilo"))
        with open(os.path.join(data, "Aurilo", "Server.ini"), "wb") as ini:
            ini.write(b"[Server]\r\nBaseUrl=" + site.url.encode() + b"\r\n")
        environment = sound.environment()
        environment.update({"HOME": home, "XDG_DATA_HOME": data,
                            "XDG_CACHE_HOME": os.path.join(home, "cache")})
        program = e.Program(site, environment)
        self.addCleanup(program.close)
        usr = os.path.join(self.root, "usr")
        before = sorted(os.listdir(os.path.join(usr, "bin")))
        # The installed program, its folders read-only as a system's are.
        program.start(["Yes"], command=[
            "unshare", "-m", "sh", "-c",
            'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec "$1/bin/Aurilo"',
            "sh", usr])
        app = e.application(program)
        main = e.wait_window(app, "Aurilo")
        resources = e.wait_find(main, "list", "List2")
        titles = e.wait_for(lambda: e.rows(resources), "the catalog from the demo site")

        # The data where the listener's are; nothing beside the program.
        e.wait_for(lambda: os.path.isfile(os.path.join(data, "Aurilo", "LDsend.Dll")),
                   "the catalog in the data folder")
        self.assertTrue(os.path.isdir(os.path.join(data, "Aurilo", "Path")))
        self.assertEqual(sorted(os.listdir(os.path.join(usr, "bin"))), before)

        recorder = e.Recorder(sound)
        self.addCleanup(recorder.close)
        e.wait_for(lambda: recorder.samples() >= e.Recorder.RATE, "a second of recording")
        line = e.row(resources, titles[0])
        e.click(e.centre(line))
        start = recorder.samples()
        e.double_click(e.centre(line))
        e.wait_for(lambda: recorder.loudest(start) > SPEECH, "speech from the installed player")


if __name__ == "__main__":
    unittest.main(verbosity=2)
