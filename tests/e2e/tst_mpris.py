"""The desktop's player controls (MPRIS 2), which the keyboard's media keys
reach through the desktop.

The real program plays a resource of the demo site on a sound server of the
test's own. A client on the test's own session bus pauses it with PlayPause,
and the null sink falls silent; PlayPause again, and the speech returns.
The metadata names what plays, and follows a new play request.
"""

import unittest

import aurilo_e2e as e

SILENCE = 50
SPEECH = 500
SERVICE = "org.mpris.MediaPlayer2.Aurilo"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


class Client:
    """A client of the session bus that speaks to the program's player."""

    def __init__(self):
        from gi.repository import Gio
        self.Gio = Gio
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, interface, method, arguments=None):
        return self.bus.call_sync(SERVICE, PATH, interface, method, arguments, None,
                                  self.Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def property(self, name, interface=PLAYER):
        from gi.repository import GLib
        try:
            return self.call("org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", (interface, name)))[0]
        except Exception:  # not on the bus (yet)
            return None

    def player(self, method):
        self.call(PLAYER, method)


class TestMpris(unittest.TestCase):
    def setUp(self):
        self.buses = e.Buses()
        self.addCleanup(self.buses.close)
        self.sound = e.SoundServer()
        self.addCleanup(self.sound.close)
        self.site = e.DemoSite()
        self.addCleanup(self.site.close)
        self.program = e.Program(self.site, self.sound.environment())
        self.addCleanup(self.program.close)

    def quiet_after(self, recorder, start):
        """Whether a whole second after `start` is silent."""
        return (recorder.samples() - start >= e.Recorder.RATE and
                recorder.loudest(recorder.samples() - e.Recorder.RATE) < SILENCE)

    def test_pause_resume_and_what_plays(self):
        client = Client()
        self.program.start(["Yes"])  # download the catalog at the first start
        app = e.application(self.program)
        main = e.wait_window(app, "Aurilo")
        resources = e.wait_find(main, "list", "List2")
        titles = e.wait_for(lambda: e.rows(resources), "the resources of the new catalog")
        categories = e.wait_find(main, "list", "List1")
        category = e.wait_for(lambda: e.rows(categories), "the categories")[0]

        # On the bus from the start, with nothing to play.
        self.assertEqual(e.wait_for(lambda: client.property("Identity", "org.mpris.MediaPlayer2"),
                                    "the program on the session bus"), "Aurilo")
        self.assertEqual(client.property("DesktopEntry", "org.mpris.MediaPlayer2"),
                         "org.sonavel.Aurilo")
        self.assertEqual(client.property("PlaybackStatus"), "Stopped")
        self.assertFalse(client.property("CanPlay"))

        recorder = e.Recorder(self.sound)
        self.addCleanup(recorder.close)
        e.wait_for(lambda: recorder.samples() >= e.Recorder.RATE, "a second of recording")
        line = e.row(resources, titles[0])
        e.click(e.centre(line))
        before = recorder.samples()
        e.double_click(e.centre(line))
        e.wait_for(lambda: recorder.loudest(before) > SPEECH, "speech from the player")
        self.assertEqual(e.wait_for(lambda: client.property("PlaybackStatus") == "Playing" and "Playing",
                                    "the player playing"), "Playing")
        metadata = client.property("Metadata")
        self.assertEqual(metadata["xesam:title"], titles[0])
        self.assertEqual(metadata["xesam:album"], category)
        self.assertTrue(metadata["mpris:artUrl"].startswith(self.site.url + "/"))
        first_track = metadata["mpris:trackid"]

        # The media key's PlayPause: the sink falls silent.
        client.player("PlayPause")
        paused = recorder.samples()
        self.assertEqual(client.property("PlaybackStatus"), "Paused")
        e.wait_for(lambda: self.quiet_after(recorder, paused), "silence after the pause")
        # And again: the speech comes back where it stopped.
        client.player("PlayPause")
        resumed = recorder.samples()
        self.assertEqual(client.property("PlaybackStatus"), "Playing")
        e.wait_for(lambda: recorder.loudest(resumed) > SPEECH, "speech after the resume")

        # Another resource: the metadata follows the new play request.
        second = e.row(resources, titles[1])
        e.click(e.centre(second))
        e.double_click(e.centre(second))
        metadata = e.wait_for(
            lambda: (lambda m: m if m and m.get("xesam:title") == titles[1] else None)(
                client.property("Metadata")),
            "the metadata of the second resource")
        self.assertNotEqual(metadata["mpris:trackid"], first_track)


if __name__ == "__main__":
    unittest.main(verbosity=2)
