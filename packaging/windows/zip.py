#!/usr/bin/env python3
"""Packs files into a zip with nothing of the machine in it: the members in the order given,
each with the same time (SOURCE_DATE_EPOCH, in UTC), the same permissions and no extra fields
(a file's access and change times would otherwise come in).

Usage: zip.py ZIP FOLDER STAGE MEMBER...  (STAGE/MEMBER packed as FOLDER/MEMBER)
"""
import os
import sys
import time
import zipfile

PERMISSIONS = 0o100644  # a plain file, readable by all
ZIP_EARLIEST = (1980, 1, 1, 0, 0, 0)  # the format's first time


def main():
    target, folder, stage, *members = sys.argv[1:]
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    stamp = max(stamp, ZIP_EARLIEST)
    with zipfile.ZipFile(target + ".part", "w") as archive:
        for member in members:
            info = zipfile.ZipInfo(f"{folder}/{member}", date_time=stamp)
            info.external_attr = PERMISSIONS << 16
            info.create_system = 3  # Unix, for the permissions
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(stage, member), "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
