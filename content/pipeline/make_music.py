#!/usr/bin/env python3
"""The music under assets/data/music: the playlist's loop and the title theme the intro ends on, each a low
drone under a slow arpeggio, encoded as MP3 (the one format the music decoder reads) with lame. Without lame
it makes nothing and says so: tools/dev/setup.sh installs it.

Usage: make_music.py [--out DIR]   (see content_common.py)
"""
import math
import shutil
import struct
import subprocess
import sys
import tempfile

import content_common


def write_music(path, notes, drone, rate=11025, seconds=8):
    """A short loop: a low drone under a slow arpeggio, one note a second, at a low rate to stay small."""
    out = []
    for i in range(seconds * rate):
        t = i / rate
        note = notes[int(t) % len(notes)]
        local = t - int(t)
        low = 0.18 * math.sin(2 * math.pi * drone * t) + 0.08 * math.sin(2 * math.pi * drone * 1.5 * t)
        lead = 0.22 * math.sin(2 * math.pi * note * t) * math.exp(-2.5 * local)
        out.append(low + lead)
    pcm = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in out)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    # Music plays from MP3 (the music decoder reads nothing else): the loop is encoded with lame.
    full = content_common.target(path)
    with tempfile.NamedTemporaryFile(suffix=".wav") as wav:
        wav.write(header + pcm)
        wav.flush()
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "32", wav.name, full], check=True)


def music():
    # The playlist's loop, and the title theme the intro ends on.
    write_music("music/ember-theme.mp3", [110.0, 130.81, 164.81, 196.0, 164.81, 130.81, 98.0, 123.47], 55.0)
    write_music("music/main_title.mp3", [146.83, 174.61, 220.0, 261.63, 220.0, 196.0, 174.61, 164.81], 73.42)


if __name__ == "__main__":
    if shutil.which("lame") is None:
        print("make_music.py: lame is missing, the music is left as it is (tools/dev/setup.sh installs lame)")
        content_common.run(sys.argv[1:])
    else:
        content_common.run(sys.argv[1:], music)
