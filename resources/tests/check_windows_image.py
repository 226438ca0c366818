#!/usr/bin/env python3
"""Cross-builds a small 64-bit Windows GUI image with the client's resources and link
options, then reads it back with pefile: the image header, the resource directory, the
icon group, the version information and the manifest.

Usage: check_windows_image.py --windres W --cc C --root R --work DIR -- <link options>
Run with Debian's /usr/bin/python3, which loads the python3-pefile package.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

OPTIONS = None
LINK_OPTIONS = []

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
LANG_EN_US = 1033

# The icon group: (width, height, colour count, planes, bits per pixel, image id).
ICON_GROUP = [
    (32, 32, 0, 1, 32, 1),
    (16, 16, 0, 1, 32, 2),
    (24, 24, 0, 1, 32, 3),
    (48, 48, 0, 1, 32, 4),
    (64, 64, 0, 1, 32, 5),
    (0, 0, 0, 1, 32, 6),  # 256 x 256
]

VERSION_STRINGS = [
    (b"CompanyName", b"corvane"),
    (b"FileDescription", b"Corvane"),
    (b"FileVersion", b"1.0.0"),
    (b"ProductName", b"Corvane"),
    (b"ProductVersion", b"1.0.0"),
]

IDENTITY_ATTRIBUTES = [
    ("type", "win32"),
    ("name", "Microsoft.Windows.Common-Controls"),
    ("version", "6.0.0.0"),
    ("processorArchitecture", "*"),
    ("publicKeyToken", "6595b64144ccf1df"),
    ("language", "*"),
]


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")


def build_image(work):
    """Compiles the resources, links the image and clears its checksum, as the Windows
    build does. Returns the paths of the image before and after the checksum step."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    resources = os.path.join(work, "corvane_res.o")
    linked = os.path.join(work, "probe_linked.exe")
    image = os.path.join(work, "probe.exe")
    root = OPTIONS.root
    run(OPTIONS.windres, "-I", root, "-i", os.path.join(root, "resources", "corvane.rc"),
        "-O", "coff", "-o", resources)
    run(OPTIONS.cc, "-O2", "-Wall", "-Werror",
        os.path.join(root, "resources", "tests", "probe_main.c"), resources, "-o", linked,
        *LINK_OPTIONS)
    shutil.copyfile(linked, image)
    run(sys.executable, os.path.join(root, "resources", "clear_pe_checksum.py"), image)
    return linked, image


def ico_images(path):
    """The image bytes of an icon file, in directory order."""
    with open(path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind) == (0, 1), "not an icon file"
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset:offset + size])
    return images


class WindowsImage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.linked_path, cls.image_path = build_image(OPTIONS.work)
        cls.pe = pefile.PE(cls.image_path)

    def resource(self, type_id, entry_id):
        for t in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if t.id == type_id:
                for e in t.directory.entries:
                    if e.id == entry_id:
                        lang = e.directory.entries[0].data
                        return self.pe.get_data(lang.struct.OffsetToData, lang.struct.Size)
        self.fail(f"no resource {type_id}/{entry_id}")

    def test_image_header(self):
        fh, oh = self.pe.FILE_HEADER, self.pe.OPTIONAL_HEADER
        self.assertEqual(fh.Machine, 0x8664)  # x86-64
        self.assertEqual(oh.Magic, 0x20B)  # PE32+, 64-bit
        self.assertEqual(oh.Subsystem, 2)  # Windows GUI
        self.assertEqual((oh.MajorOperatingSystemVersion, oh.MinorOperatingSystemVersion),
                         (6, 0))
        self.assertEqual((oh.MajorSubsystemVersion, oh.MinorSubsystemVersion), (6, 0))
        self.assertTrue(fh.Characteristics & 0x0020, "large-address aware")
        self.assertFalse(fh.Characteristics & 0x0001, "relocations stripped")
        relocations = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[5]
        self.assertGreater(relocations.Size, 0, "no base relocations")
        for flag, name in [(0x0020, "high-entropy address randomisation"),
                           (0x0040, "dynamic base"), (0x0100, "DEP compatible"),
                           (0x8000, "terminal-server aware")]:
            self.assertTrue(oh.DllCharacteristics & flag, name)
        self.assertEqual(oh.SizeOfStackReserve, 1024 * 1024)
        self.assertEqual(oh.SizeOfStackCommit, 4096)
        self.assertEqual(oh.CheckSum, 0)

    def test_checksum_step_changes_only_the_checksum(self):
        with open(self.linked_path, "rb") as f:
            linked = f.read()
        with open(self.image_path, "rb") as f:
            image = f.read()
        offset = self.pe.OPTIONAL_HEADER.get_file_offset() + 64
        self.assertNotEqual(linked[offset:offset + 4], b"\0\0\0\0",
                            "the linker wrote no checksum; the step is not exercised")
        self.assertEqual(linked[:offset] + b"\0\0\0\0" + linked[offset + 4:], image)

    def test_resource_directory(self):
        found = {}
        for t in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            self.assertIsNone(t.name, "named resource type")
            ids = []
            for e in t.directory.entries:
                self.assertIsNone(e.name, f"named entry in type {t.id}")
                langs = [lang.id for lang in e.directory.entries]
                self.assertEqual(langs, [LANG_EN_US], f"languages of {t.id}/{e.id}")
                ids.append(e.id)
            found[t.id] = ids
        self.assertEqual(found, {RT_ICON: [1, 2, 3, 4, 5, 6], RT_GROUP_ICON: [32512],
                                 RT_VERSION: [1], RT_MANIFEST: [1]})

    def test_icon_group_and_images(self):
        group = self.resource(RT_GROUP_ICON, 32512)
        self.assertEqual(struct.unpack_from("<HHH", group, 0), (0, 1, 6))
        self.assertEqual(len(group), 6 + 6 * 14)
        ico = ico_images(os.path.join(OPTIONS.root, "icons", "icon.ico"))
        self.assertEqual(len(ico), 6)
        for i, expected in enumerate(ICON_GROUP):
            with self.subTest(entry=i + 1):
                (width, height, colours, reserved, planes, bits, size,
                 image_id) = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
                self.assertEqual((width, height, colours, planes, bits, image_id), expected)
                self.assertEqual(reserved, 0)
                image = self.resource(RT_ICON, image_id)
                self.assertEqual(size, len(image))
                self.assertEqual(image, ico[i], "differs from icons/icon.ico")
                # A complete PNG file: 8-bit RGBA, not interlaced, of the entry's size.
                self.assertEqual(image[:16], b"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR")
                side = width or 256
                self.assertEqual(struct.unpack_from(">IIBBBBB", image, 16),
                                 (side, side, 8, 6, 0, 0, 0))

    def test_version_fixed_part(self):
        fixed = self.pe.VS_FIXEDFILEINFO
        self.assertEqual(len(fixed), 1)
        f = fixed[0]
        self.assertEqual(f.Signature, 0xFEEF04BD)
        self.assertEqual(f.StrucVersion, 0x00010000)
        self.assertEqual((f.FileVersionMS, f.FileVersionLS), (0x00010000, 0))
        self.assertEqual((f.ProductVersionMS, f.ProductVersionLS), (0x00010000, 0))
        self.assertEqual(f.FileFlagsMask, 0x3F)
        self.assertEqual(f.FileFlags, 0)
        self.assertEqual(f.FileOS, 0x40004)
        self.assertEqual(f.FileType, 1)
        self.assertEqual(f.FileSubtype, 0)
        self.assertEqual((f.FileDateMS, f.FileDateLS), (0, 0))

    def test_version_strings_and_translation(self):
        self.assertEqual(len(self.pe.FileInfo), 1)
        infos = {info.Key: info for info in self.pe.FileInfo[0]}
        self.assertEqual(sorted(infos), [b"StringFileInfo", b"VarFileInfo"])
        tables = infos[b"StringFileInfo"].StringTable
        self.assertEqual(len(tables), 1)
        self.assertEqual(tables[0].LangID, b"000004b0")
        self.assertEqual(list(tables[0].entries.items()), VERSION_STRINGS)
        variables = infos[b"VarFileInfo"].Var
        self.assertEqual(len(variables), 1)
        self.assertEqual(variables[0].entry, {b"Translation": "0x0000 0x04b0"})
        self.assertEqual(variables[0].ValueLength, 4, "exactly one language/code-page pair")

    def test_manifest(self):
        manifest = self.resource(RT_MANIFEST, 1)
        with open(os.path.join(OPTIONS.root, "resources", "corvane.manifest"), "rb") as f:
            self.assertEqual(manifest, f.read())
        self.assertEqual(len(manifest), 334)
        self.assertFalse(manifest.startswith(b"\xef\xbb\xbf"), "byte-order mark")
        self.assertNotIn(b"<?xml", manifest)
        text = manifest.decode("ascii")
        self.assertNotIn("\n", text)
        self.assertTrue(text.startswith(" <") and not text.startswith("  "))
        self.assertTrue(text.endswith("> ") and not text.endswith("  "))
        self.assertEqual(re.findall(r">(\s*)<", text), ["  "] * 6)

        ns = "{urn:schemas-microsoft-com:asm.v1}"
        root = ElementTree.fromstring(text)
        self.assertEqual(root.tag, ns + "assembly")
        self.assertEqual(root.attrib, {"manifestVersion": "1.0"})
        self.assertEqual([c.tag for c in root], [ns + "dependency"])
        self.assertEqual([c.tag for c in root[0]], [ns + "dependentAssembly"])
        self.assertEqual([c.tag for c in root[0][0]], [ns + "assemblyIdentity"])
        identity = root[0][0][0]
        self.assertEqual(list(identity.attrib.items()), IDENTITY_ATTRIBUTES)
        self.assertEqual(len(identity), 0)


def main():
    global OPTIONS, LINK_OPTIONS
    argv = sys.argv[1:]
    if "--" in argv:
        split = argv.index("--")
        argv, LINK_OPTIONS = argv[:split], argv[split + 1:]
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--windres", required=True)
    parser.add_argument("--cc", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--work", required=True)
    OPTIONS = parser.parse_args(argv)
    for tool in (OPTIONS.windres, OPTIONS.cc):
        if not os.access(tool, os.X_OK):
            sys.exit(f"missing MinGW-w64 tool {tool}: run scripts/setup.sh")
    unittest.main(argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()
