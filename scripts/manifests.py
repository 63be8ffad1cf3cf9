#!/usr/bin/env python3
"""Writes the package managers' manifests of a release into <dist>/packaging:

  winget/  the version, installer and locale manifests (Russian by default,
           English beside it) of the per-user installer, as a pull request to
           winget-pkgs adds them under manifests/q/Quenorth/Veldmuro/<version>;
  scoop/   veldmuro.json, the portable archive as a Scoop bucket takes it.

The hashes are those of the files in <dist>; the addresses are where the
release's files are published (--url). Run by scripts/package.sh.
"""
import argparse
import hashlib
import json
import os
import time

PUBLISHER = "Quenorth"
NAME = "Veldmuro"
IDENTIFIER = PUBLISHER + "." + NAME
WINGET_SCHEMA = "1.28.0"
# The settings file beside the program keeps the options and the list.
SETTINGS = "veldmuro.ini"
TAGS = ["wallpaper", "desktop", "background", "slideshow", "tray", "heic", "avif"]

DESCRIPTIONS = {
    "ru-RU": (
        "Смена обоев рабочего стола из списка картинок: по кнопке или сама каждые N секунд.",
        "Маленькая программа в области уведомлений: хранит список картинок (BMP, JPEG, GIF, "
        "PNG, WebP, HEIC и AVIF, страницы HTML), ставит выбранную обоями по центру, черепицей "
        "или растянутой, листает список вперёд и назад или меняет обои сама через заданное "
        "время, по порядку или вразброс; следит за папками, понимает динамические обои macOS, "
        "даёт свою картинку каждому монитору. Настройки и список хранятся в файле рядом с "
        "программой.",
    ),
    "en-US": (
        "Changes the desktop wallpaper from a list of pictures, on request or every N seconds.",
        "A small tray utility (its interface is in Russian): it keeps a list of pictures "
        "(BMP, JPEG, GIF, PNG, WebP, HEIC and AVIF, HTML pages), sets the chosen one as the "
        "wallpaper centred, tiled or stretched, steps through the list or changes the wallpaper "
        "by itself at an interval, in order or shuffled; it follows watched folders, shows "
        "macOS dynamic desktops and can give each monitor a picture of its own. Its settings "
        "and list live in a file beside the program.",
    ),
}


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def yaml_value(v):
    """A scalar in YAML's double-quoted form where plain text could be misread."""
    if isinstance(v, bool):
        return "true" if v else "false"
    s = str(v)
    plain = s and s[0].isalnum() and not any(c in s for c in ":#'\"{}[],&*!|>%@`") and \
        s.lower() not in ("true", "false", "yes", "no", "null", "on", "off")
    if plain and not s.replace(".", "").isdigit():
        return s
    return json.dumps(s, ensure_ascii=False)


def yaml_document(kind, fields):
    """A manifest as winget-pkgs holds them: a schema comment, then the keys in order."""
    lines = ["# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json"
             % (kind, WINGET_SCHEMA), ""]

    def emit(key, value, indent):
        pad = " " * indent
        if isinstance(value, dict):
            lines.append("%s%s:" % (pad, key))
            for k, v in value.items():
                emit(k, v, indent + 2)
        elif isinstance(value, list):
            lines.append("%s%s:" % (pad, key))
            for item in value:
                if isinstance(item, dict):  # of scalars: an installer, an entry
                    for i, (k, v) in enumerate(item.items()):
                        lines.append("%s%s%s: %s" % (pad, "  " if i else "- ", k, yaml_value(v)))
                else:
                    lines.append("%s- %s" % (pad, yaml_value(item)))
        else:
            lines.append("%s%s: %s" % (pad, key, yaml_value(value)))

    for k, v in fields.items():
        emit(k, v, 0)
    lines.append("ManifestType: %s" % kind)
    lines.append("ManifestVersion: %s" % WINGET_SCHEMA)
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--version", required=True)
    ap.add_argument("--dist", required=True)
    ap.add_argument("--url", required=True, help="where the release's files are published")
    ap.add_argument("--homepage", required=True)
    ap.add_argument("--date", required=True, type=int, help="the release's time, seconds")
    a = ap.parse_args()
    version, url = a.version, a.url.rstrip("/")
    setup = "%s-%s-setup.exe" % (NAME, version)
    archive = "%s-%s-portable.zip" % (NAME, version)
    out = os.path.join(a.dist, "packaging")

    head = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    stem = os.path.join(out, "winget", IDENTIFIER)
    winget = [
        (stem + ".yaml", "version", dict(head, DefaultLocale="ru-RU")),
        (stem + ".installer.yaml", "installer", dict(head, **{
            "InstallerLocale": "ru-RU",
            "MinimumOSVersion": "6.1.0.0",
            "InstallerType": "nullsoft",
            "Scope": "user",
            "InstallModes": ["interactive", "silent", "silentWithProgress"],
            "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S"},
            # Over an installed copy, as its own installer does: the running
            # copy saves and closes, the settings file and list stay.
            "UpgradeBehavior": "install",
            "ReleaseDate": time.strftime("%Y-%m-%d", time.gmtime(a.date)),
            "AppsAndFeaturesEntries": [{"DisplayName": NAME, "Publisher": PUBLISHER,
                                        "DisplayVersion": version}],
            "Installers": [{"Architecture": "x86", "InstallerUrl": "%s/%s" % (url, setup),
                            "InstallerSha256": sha256(os.path.join(a.dist, setup)).upper()}],
        })),
    ]
    for locale, (short, long) in DESCRIPTIONS.items():
        kind = "defaultLocale" if locale == "ru-RU" else "locale"
        fields = dict(head, PackageLocale=locale, Publisher=PUBLISHER)
        fields.update({
            "PackageName": NAME,
            "PackageUrl": a.homepage,
            "License": "MIT",
            "LicenseUrl": a.homepage + "/blob/v%s/LICENSE" % version,
            "ShortDescription": short,
            "Description": long,
        })
        if kind == "defaultLocale":
            fields["Moniker"] = "veldmuro"
        fields["Tags"] = TAGS
        winget.append(("%s.locale.%s.yaml" % (stem, locale), kind, fields))

    os.makedirs(os.path.join(out, "winget"), exist_ok=True)
    for path, kind, fields in winget:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(yaml_document(kind, fields))

    base = url.replace(version, "$version")
    scoop = {
        "version": version,
        "description": DESCRIPTIONS["en-US"][0],
        "homepage": a.homepage,
        "license": "MIT",
        "url": "%s/%s" % (url, archive),
        "hash": sha256(os.path.join(a.dist, archive)),
        "extract_dir": NAME,
        "bin": "veldmuro.exe",
        "shortcuts": [["veldmuro.exe", NAME]],
        # Scoop keeps a file it persists only if one is there to keep: a new
        # install starts with an empty settings file (the program's defaults).
        "pre_install": "if (!(Test-Path \"$persist_dir\\%s\")) "
                       "{ New-Item \"$dir\\%s\" -ItemType File | Out-Null }" % (SETTINGS, SETTINGS),
        "persist": SETTINGS,
        "checkver": {"url": a.homepage + "/releases/latest",
                     "regex": "/releases/tag/v([\\d.]+)"},
        "autoupdate": {"url": "%s/%s" % (base, archive.replace(version, "$version")),
                       "hash": {"url": "$baseurl/SHA256SUMS"}},
    }
    os.makedirs(os.path.join(out, "scoop"), exist_ok=True)
    with open(os.path.join(out, "scoop", "veldmuro.json"), "w", encoding="utf-8",
              newline="\n") as f:
        json.dump(scoop, f, ensure_ascii=False, indent=4)
        f.write("\n")


if __name__ == "__main__":
    main()
