# GNOME Files (Nautilus) extension: "Check with Tessaly" in the menu of the selected files and
# folders. Read by nautilus-python (the python3-nautilus package) from the system's
# nautilus-python/extensions folder, for every user.
import subprocess

from gi.repository import GObject, Nautilus


class TessalyCheck(GObject.GObject, Nautilus.MenuProvider):
    def _check(self, _item, files):
        # get_path() keeps a name's bytes (as surrogate escapes), and Popen hands them on as bytes.
        paths = [f.get_location().get_path() for f in files]
        paths = [p for p in paths if p]
        if paths:
            subprocess.Popen(["tessaly", "--"] + paths, start_new_session=True)

    # Nautilus 43 and later pass (files); older ones (window, files).
    def get_file_items(self, *args):
        files = args[-1]
        if not files:
            return []
        item = Nautilus.MenuItem(
            name="TessalyCheck::CheckWithTessaly",
            label="Check with Tessaly",
            tip="Compute the hashes of the selected files and check them against their hash files",
        )
        item.connect("activate", self._check, files)
        return [item]
