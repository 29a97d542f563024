"""The layout that README.md and docs/architecture.md describe is the one the build declares."""
import re
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
LAYER_CALL = re.compile(r"wendmoor_layer\((\w+)(.*?)\)", re.S)
KEYWORDS = {"SOURCES", "USES", "SYSTEM"}


def declared_layers():
    """Each library of ours with the libraries of ours it names after USES, from the CMake files."""
    layers = {}
    for cmake in REPO.glob("*/CMakeLists.txt"):
        for call in LAYER_CALL.finditer(cmake.read_text()):
            words = call.group(2).split()
            uses, section = set(), None
            for word in words:
                if word in KEYWORDS:
                    section = word
                elif section == "USES":
                    uses.add(word.removeprefix("wendmoor_"))
            layers[call.group(1)] = uses
    return layers


def documented_uses():
    """The table of docs/architecture.md: library -> the libraries it uses."""
    table = {}
    for line in (REPO / "docs" / "architecture.md").read_text().splitlines():
        row = re.fullmatch(r"\| `(\w+)` \| (.*) \|", line.strip())
        if row:
            table[row.group(1)] = set(re.findall(r"`(\w+)`", row.group(2)))
    return table


def readme_layout():
    text = (REPO / "README.md").read_text()
    return text[text.index("## Layout"):]


def test_the_architecture_table_is_the_uses_lists_of_the_build():
    layers = declared_layers()
    assert {"platform", "core", "formats", "launcher", "pack"} <= set(layers)
    assert documented_uses() == layers


def test_the_readme_layout_names_every_library_folder():
    named = set(re.findall(r"`(\w+)/`", readme_layout()))
    assert set(declared_layers()) <= named


def test_files_the_layout_docs_name_exist():
    """A header or folder named by its path must be where the docs say (the drift a move leaves)."""
    texts = [(REPO / "docs" / "architecture.md").read_text(), readme_layout()]
    paths = {path for text in texts
             for path in re.findall(r"`((?:[a-z_]+/)+[a-z_0-9]*(?:\.h|\.cpp|/))`", text)}
    layers = declared_layers()
    missing = [path for path in sorted(paths)
               if path.split("/")[0] in layers and not (REPO / path).exists()]
    assert paths and not missing, missing


def test_every_pack_folder_is_described():
    described = set(re.findall(r"`(\w+)/`", readme_layout()))
    folders = {p.name for p in (REPO / "pack").iterdir() if p.is_dir()}
    assert folders and folders <= described
