#!/usr/bin/env bash
# The floors of the sources, as CMakeLists.txt names them, read from the
# includes: the ground (src/common) includes from no other folder, no file
# of the core includes a header of the widget library, and no feature
# includes the main window, which only start-up (src/app) and the main
# window itself know.
set -euo pipefail
source_dir=$2

python3 - "$source_dir" <<'PY'
import os, re, sys

root = sys.argv[1]
cmake = open(os.path.join(root, 'CMakeLists.txt')).read()

def folders(name):
    found = re.search(r'set\(' + name + r'\s+([^)]*)\)', cmake)
    if not found:
        sys.exit('FAIL: no %s in CMakeLists.txt' % name)
    return found.group(1).split()

core = set(folders('core_folders'))
widgets = set(folders('widget_folders'))
src = os.path.join(root, 'src')
faults = []
for folder, _, names in os.walk(src):
    here = os.path.relpath(folder, src)
    for name in sorted(names):
        if not name.endswith(('.cpp', '.h')):
            continue
        path = os.path.join(here, name)
        for line in open(os.path.join(folder, name), encoding='utf-8'):
            included = re.match(r'#include "([^"]+)"', line)
            if not included:
                continue
            header = included.group(1)
            header_folder = os.path.dirname(header) or here
            if here == 'common' and header_folder != 'common':
                faults.append('%s: the ground includes %s' % (path, header))
            if here in core and header_folder in widgets:
                faults.append('%s: the core includes %s of the widget library' % (path, header))
            if header == 'ui/main_window.h' and here != 'app':
                faults.append('%s: a feature includes the main window' % path)
for fault in faults:
    print('FAIL: ' + fault)
sys.exit(1 if faults else 0)
PY
