#!/usr/bin/python3
# Acts as a screen reader: listens to events and walks every application's
# accessible tree again and again, so the toolkit builds the interfaces of
# list and table cells.
import sys, time
import dbus

session = dbus.SessionBus()
address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
bus = dbus.bus.BusConnection(str(address))
registry = bus.get_object('org.a11y.atspi.Registry', '/org/a11y/atspi/registry')
for event in ('object:',):
    try:
        registry.RegisterEvent(event, dbus_interface='org.a11y.atspi.Registry')
    except Exception as e:
        print('register', event, e, file=sys.stderr)

def walk(name, path, depth, budget):
    if depth > 40 or budget[0] <= 0:
        return
    budget[0] -= 1
    try:
        node = bus.get_object(name, path, introspect=False)
        children = node.GetChildren(dbus_interface='org.a11y.atspi.Accessible', timeout=2)
        node.GetRole(dbus_interface='org.a11y.atspi.Accessible', timeout=2)
    except Exception:
        return
    for child_name, child_path in children:
        walk(str(child_name), str(child_path), depth + 1, budget)

end = time.time() + float(sys.argv[1]) if len(sys.argv) > 1 else time.time() + 60
while time.time() < end:
    root = bus.get_object('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root', introspect=False)
    try:
        apps = root.GetChildren(dbus_interface='org.a11y.atspi.Accessible', timeout=2)
    except Exception:
        apps = []
    for app_name, app_path in apps:
        walk(str(app_name), str(app_path), 0, [5000])
    time.sleep(0.3)
