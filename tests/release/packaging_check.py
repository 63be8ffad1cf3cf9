#!/usr/bin/env python3
"""The release's checksums and package managers' manifests, checked as their
tools would take them: every field each one requires, the values its schema
allows, and hashes that are those of the files beside them.

Usage: packaging_check.py <dist> <version>
Run by scripts/test-release.sh; the checks also run once on a copy of the
release with its archive and installer changed, where each must fail.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import yaml

SCHEMA = "1.28.0"
IDENTIFIER = re.compile(r"^[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}$")
LOCALE = re.compile(r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$")
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
HTTPS = re.compile(r"^[Hh][Tt][Tt][Pp][Ss]?://.+$")
TAG = re.compile(r"^\S{1,40}$")

# Per manifest type: the fields winget requires, and the ones it knows (a
# misspelt key is no field of the schema).
WINGET = {
    "version": ({"PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                 "ManifestVersion"}, set()),
    "installer": ({"PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                   "ManifestVersion"},
                  {"InstallerLocale", "Platform", "MinimumOSVersion", "InstallerType", "Scope",
                   "InstallModes", "InstallerSwitches", "UpgradeBehavior", "ReleaseDate",
                   "AppsAndFeaturesEntries", "Commands", "FileExtensions", "Dependencies",
                   "ElevationRequirement"}),
    "defaultLocale": ({"PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                       "PackageName", "License", "ShortDescription", "ManifestType",
                       "ManifestVersion"},
                      {"PublisherUrl", "PublisherSupportUrl", "PrivacyUrl", "Author",
                       "PackageUrl", "LicenseUrl", "Copyright", "CopyrightUrl", "Description",
                       "Moniker", "Tags", "ReleaseNotes", "ReleaseNotesUrl"}),
    "locale": ({"PackageIdentifier", "PackageVersion", "PackageLocale", "ManifestType",
                "ManifestVersion"},
               {"Publisher", "PublisherUrl", "PublisherSupportUrl", "PrivacyUrl", "Author",
                "PackageName", "PackageUrl", "License", "LicenseUrl", "Copyright",
                "CopyrightUrl", "ShortDescription", "Description", "Tags", "ReleaseNotes",
                "ReleaseNotesUrl"}),
}
INSTALLER_KEYS = {"Architecture", "InstallerUrl", "InstallerSha256"}


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_sums(dist, zip_name, setup_name, problems):
    sums = os.path.join(dist, "SHA256SUMS")
    if not os.path.exists(sums):
        problems.append("no SHA256SUMS")
        return
    listed = sorted(line.split()[1].lstrip("*") for line in open(sums) if line.strip())
    if listed != sorted([zip_name, setup_name]):
        problems.append("SHA256SUMS lists %s" % listed)
    run = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=dist, capture_output=True,
                         text=True)
    if run.returncode != 0:
        problems.append("sha256sum -c SHA256SUMS: %s" % run.stdout.strip())


def check_winget(dist, version, setup_name, problems):
    folder = os.path.join(dist, "packaging", "winget")
    manifests = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        doc = yaml.safe_load(text)
        kind = doc.get("ManifestType")
        if kind not in WINGET:
            problems.append("%s: manifest type %r" % (name, kind))
            continue
        required, optional = WINGET[kind]
        for key in sorted(required - doc.keys()):
            problems.append("%s: no %s" % (name, key))
        for key in sorted(doc.keys() - required - optional):
            problems.append("%s: %s is no field of a %s manifest" % (name, key, kind))
        if doc.get("ManifestVersion") != SCHEMA or "manifest.%s.%s.schema" % (kind, SCHEMA) not in text:
            problems.append("%s: not schema %s" % (name, SCHEMA))
        if not IDENTIFIER.match(str(doc.get("PackageIdentifier", ""))):
            problems.append("%s: identifier %r" % (name, doc.get("PackageIdentifier")))
        if doc.get("PackageVersion") != version:
            problems.append("%s: version %r, not %s" % (name, doc.get("PackageVersion"), version))
        expected = doc.get("PackageIdentifier", "") + {
            "version": "", "installer": ".installer"}.get(kind, ".locale.%s" % doc.get("PackageLocale"))
        if name != expected + ".yaml":
            problems.append("%s: named otherwise than winget-pkgs names it (%s.yaml)" % (name, expected))
        manifests.setdefault(kind, []).append(doc)

    if sorted(manifests) != sorted(WINGET):
        problems.append("winget manifests of types %s" % sorted(manifests))
        return
    ids = {d["PackageIdentifier"] for docs in manifests.values() for d in docs}
    if len(ids) != 1:
        problems.append("winget manifests of several packages: %s" % sorted(ids))
    default = manifests["version"][0].get("DefaultLocale")
    if [d.get("PackageLocale") for d in manifests["defaultLocale"]] != [default]:
        problems.append("the default locale %r has no defaultLocale manifest" % default)
    locales = {d.get("PackageLocale"): d for docs in (manifests["defaultLocale"], manifests["locale"])
               for d in docs}
    for locale, doc in locales.items():
        if not LOCALE.match(str(locale)):
            problems.append("locale %r" % locale)
        for key, low, high in (("ShortDescription", 3, 256), ("Description", 3, 10000),
                               ("License", 3, 512)):
            if key in doc and not low <= len(doc[key]) <= high:
                problems.append("%s: %s of %d characters" % (locale, key, len(doc[key])))
        tags = doc.get("Tags", [])
        if len(tags) > 16 or not all(TAG.match(t) and t == t.lower() for t in tags):
            problems.append("%s: tags %s" % (locale, tags))
    cyrillic = re.compile("[а-яё]", re.I)
    if not ("ru-RU" in locales and cyrillic.search(locales["ru-RU"].get("Description", ""))):
        problems.append("no Russian description")
    if not ("en-US" in locales and locales["en-US"].get("Description", "").isascii()):
        problems.append("no English description")

    installer = manifests["installer"][0]
    expect = {"InstallerType": "nullsoft", "Scope": "user"}
    for key, value in expect.items():
        if installer.get(key) != value:
            problems.append("installer: %s is %r, not %r" % (key, installer.get(key), value))
    if installer.get("UpgradeBehavior") not in ("install", "uninstallPrevious", "deny"):
        problems.append("installer: upgrade behaviour %r" % installer.get("UpgradeBehavior"))
    switches = installer.get("InstallerSwitches", {})
    if switches.get("Silent") != "/S" or switches.get("SilentWithProgress") != "/S":
        problems.append("installer: silent switches %s" % switches)
    if not set(installer.get("InstallModes", [])) <= {"interactive", "silent", "silentWithProgress"}:
        problems.append("installer: modes %s" % installer.get("InstallModes"))
    if not re.match(r"^\d{4}-\d{2}-\d{2}$", str(installer.get("ReleaseDate", ""))):
        problems.append("installer: release date %r" % installer.get("ReleaseDate"))
    entries = installer.get("Installers") or []
    if not entries:
        problems.append("installer: no installers")
    for entry in entries:
        for key in sorted(INSTALLER_KEYS - entry.keys()):
            problems.append("installer: an installer without %s" % key)
        if entry.get("Architecture") not in ("x86", "x64", "arm", "arm64", "neutral"):
            problems.append("installer: architecture %r" % entry.get("Architecture"))
        url = str(entry.get("InstallerUrl", ""))
        if not HTTPS.match(url) or not url.endswith("/" + setup_name):
            problems.append("installer: address %r" % url)
        digest = str(entry.get("InstallerSha256", ""))
        if not SHA256.match(digest) or digest.lower() != sha256(os.path.join(dist, setup_name)):
            problems.append("installer: SHA-256 %s is not the installer's" % digest)


def check_scoop(dist, version, zip_name, problems):
    path = os.path.join(dist, "packaging", "scoop", "veldmuro.json")
    with open(path, encoding="utf-8") as f:
        m = json.load(f)
    missing = [key for key in ("version", "description", "homepage", "license", "url", "hash",
                               "bin", "shortcuts", "persist", "checkver", "autoupdate")
               if key not in m]
    problems.extend("scoop: no %s" % key for key in missing)
    if missing:
        return
    if m["version"] != version:
        problems.append("scoop: version %r" % m["version"])
    if not HTTPS.match(m["url"]) or not m["url"].endswith("/" + zip_name):
        problems.append("scoop: address %r" % m["url"])
    if m["hash"].lower() != sha256(os.path.join(dist, zip_name)):
        problems.append("scoop: hash %s is not the archive's" % m["hash"])
    with zipfile.ZipFile(os.path.join(dist, zip_name)) as z:
        names = set(z.namelist())
    inside = m.get("extract_dir", "")
    prefix = inside + "/" if inside else ""
    for exe in [m["bin"]] + [s[0] for s in m["shortcuts"]]:
        if prefix + exe not in names:
            problems.append("scoop: %s is not in the archive's %r" % (exe, inside))
    # The settings file beside the program: persisted, so an update keeps the
    # list, and made before the first install so that Scoop links a file.
    program = os.path.splitext(m["bin"])[0]
    if m["persist"] != program + ".ini":
        problems.append("scoop: persists %r, not the settings file" % m["persist"])
    if prefix + m["persist"] in names:
        problems.append("scoop: the archive carries a settings file, which persisting would hide")
    if m["persist"] not in m.get("pre_install", ""):
        problems.append("scoop: nothing makes the settings file before it is persisted")
    regex = m["checkver"].get("regex", "")
    found = re.search(regex, "/quenorth/veldmuro/releases/tag/v%s\"" % version)
    if not HTTPS.match(m["checkver"].get("url", "")) or not found or found.group(1) != version:
        problems.append("scoop: checkver %s finds no version" % m["checkver"])
    auto = m["autoupdate"]
    if auto.get("url", "").replace("$version", version) != m["url"]:
        problems.append("scoop: autoupdate's address %r is not the release's" % auto.get("url"))
    if not auto.get("hash", {}).get("url", "").endswith("/SHA256SUMS"):
        problems.append("scoop: autoupdate takes no hash from SHA256SUMS")


def check(dist, version):
    zip_name = "Veldmuro-%s-portable.zip" % version
    setup_name = "Veldmuro-%s-setup.exe" % version
    problems = []
    check_sums(dist, zip_name, setup_name, problems)
    check_winget(dist, version, setup_name, problems)
    check_scoop(dist, version, zip_name, problems)
    return problems


def main():
    dist, version = sys.argv[1], sys.argv[2]
    problems = check(dist, version)
    for p in problems:
        print("packaging: " + p)
    if problems:
        sys.exit(1)
    # A release whose files changed after the manifests were made: every hash
    # is caught.
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "dist")
        shutil.copytree(dist, copy)
        for name in ("Veldmuro-%s-portable.zip" % version, "Veldmuro-%s-setup.exe" % version):
            with open(os.path.join(copy, name), "ab") as f:
                f.write(b"\0")
        found = "\n".join(check(copy, version))
        for expected in ("sha256sum -c", "is not the installer's", "is not the archive's"):
            if expected not in found:
                sys.exit("packaging: a changed release went unnoticed (%s):\n%s" % (expected, found))
    print("packaging: SHA256SUMS, winget's four manifests and Scoop's manifest hold")


if __name__ == "__main__":
    main()
