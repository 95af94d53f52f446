"""The tree of 20,000 small files the benchmarks share: 200 folders of 100
files each, one folder in ten with an empty subfolder beside."""

import os


def make_small_tree(root, content):
    """content(index) returns (name suffix, bytes) for the index-th file of a folder."""
    for d in range(200):
        folder = os.path.join(root, f"dir{d:03}", f"sub{d % 7}")
        os.makedirs(folder, exist_ok=True)
        if d % 10 == 0:
            os.makedirs(os.path.join(root, f"dir{d:03}", "empty"), exist_ok=True)
        for f in range(100):
            suffix, data = content(f)
            with open(os.path.join(folder, f"file{f:03}.{suffix}"), "wb") as out:
                out.write(data)
