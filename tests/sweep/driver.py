"""Child of the bad-input sweep. Calls each named function of _PyCorv with the argument
table and writes every call to the log before making it, so that the parent can name
the call that crashed or hung this process.

    python driver.py NAMES_FILE START LOG

Log lines: "C <index> <function> <args>" before a call, "V <function> <args> <error>"
for a call that broke the rules, "D" when the chunk is done."""
import os
import resource
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import PyCorv  # noqa: E402  registers the proxies, so results come back as proxies
import _PyCorv  # noqa: E402

from sweep import args as A  # noqa: E402

# Calls that change the fixtures for the calls after them: last, in this order.
MUTATING = ("DeInit", "Release", "Clear", "Remove", "Unregister", "Reset")


def order(names):
    def key(n):
        if n.startswith(("delete_", "disown_")):
            return (3, n)
        if any(w in n for w in MUTATING):
            return (2, n)
        if n.startswith("new_"):
            return (0, n)
        return (1, n)
    return sorted(names, key=key)


class Sweep:
    def __init__(self, log_fd):
        self.fd = log_fd
        self.fx = A.Fixtures(PyCorv, _PyCorv)
        self.labels = {}
        for attr, val in vars(self.fx).items():
            if attr not in ("m", "hostile"):
                self.labels[id(val)] = "<" + attr + ">"
        self.fx.by_class = {}
        for val in (self.fx.cam, self.fx.cams, self.fx.system, self.fx.image, self.fx.live_node,
                    self.fx.record, self.fx.cam.GetNodeMap(), self.fx.cam.get(), *self.fx.node_ptrs,
                    *self.fx.more):
            self.remember(val)
        self.calls = 0
        self.index = 0

    def remember(self, obj):
        if obj is None or not hasattr(obj, "this"):
            return
        for cls in type(obj).__mro__[:-1]:
            self.fx.by_class.setdefault(cls.__name__, [obj])

    def text(self, a):
        label = self.labels.get(id(a))
        if label:
            return label
        r = repr(a) if not hasattr(a, "this") else f"<{type(a).__name__}>"
        return r if len(r) < 60 else r[:57] + "..."

    def write(self, line):
        os.write(self.fd, (line.replace("\n", " ") + "\n").encode("utf-8", "backslashreplace"))

    def call(self, name, fn, argv):
        """Returns (ok, error) after checking that the call obeyed the rules."""
        shown = "(" + ", ".join(self.text(a) for a in argv) + ")"
        self.write(f"C\t{self.index}\t{name}\t{shown}")
        self.calls += 1
        try:
            res = fn(*argv)
        except SystemError as e:
            self.write(f"V\t{name}\t{shown}\tSystemError: {e}")
            return False, e
        except MemoryError as e:  # fine under the child's memory limit; listed for review
            self.write(f"M\t{name}\t{shown}")
            return False, e
        except Exception as e:  # a Python exception is the expected answer to bad input
            return False, e
        except BaseException as e:
            self.write(f"V\t{name}\t{shown}\t{type(e).__name__}: {e}")
            return False, e
        if not A.restricted(name):
            if name.startswith("new_") and type(res).__name__ == "SwigPyObject":
                self.fx.by_class.setdefault(name[4:], [res])  # constructors make bare objects
            self.remember(res)
        return True, None

    def sweep(self, name):
        fn = getattr(_PyCorv, name)
        lo, hi, types = A.signature(name, fn.__doc__)
        self.call(name, fn, ())
        self.call(name, fn, (None,) * (hi + 1))
        self.call(name, fn, (0,) * (hi + 1))
        if A.restricted(name):
            live = (id(self.fx.cam), id(self.fx.live_node))
            for v in self.fx.hostile:
                if id(v) not in live and hi:
                    self.call(name, fn, (v,) + (None,) * (hi - 1))
            return
        prefix = []
        for i in range(hi):
            rest = (None,) * (hi - i - 1)
            for v in self.fx.hostile:
                self.call(name, fn, tuple(prefix) + (v,) + rest)
            chosen = self.valid(name, fn, i, types[i] if i < len(types) else "", prefix, rest)
            if chosen is None:
                break
            prefix.append(chosen)
        self.write(f"R\t{name}\t{len(prefix)}\t{hi}")
        if lo < len(prefix) == hi:
            self.call(name, fn, tuple(prefix[:lo]))

    def valid(self, name, fn, i, type_text, prefix, rest):
        """A value that gets past the conversion of argument i+1, or None."""
        if type_text == "self":
            cands = self.receivers(name)
        else:
            cands = self.fx.typed(type_text)
        marker = f"argument {i + 1} of type"
        for c in cands[:3]:
            ok, err = self.call(name, fn, tuple(prefix) + (c,) + rest)
            if ok:
                return c
            msg = str(err)
            if marker not in msg and "overloaded function" not in msg and not isinstance(err, TypeError):
                return c
            if isinstance(err, TypeError) and marker not in msg and "overloaded" not in msg \
                    and f"argument {i + 2} of type" in msg:
                return c
            if "overloaded function" in msg and rest:
                # the dispatcher names no argument: the overload without the later ones tells
                ok, err = self.call(name, fn, tuple(prefix) + (c,))
                if ok or "overloaded function" not in str(err) and marker not in str(err):
                    return c
        return None

    def receivers(self, name):
        best = ""
        for key in self.fx.by_class:
            if name.startswith(key + "_") and len(key) > len(best):
                best = key
        if not best:
            stripped = name.split("_", 1)[1] if name.startswith(("new_", "delete_", "disown_")) else ""
            return self.fx.by_class.get(stripped, [])
        return self.fx.by_class[best]


def main():
    # A huge count must fail as MemoryError, not take the shared machine's memory.
    # AddressSanitizer reserves terabytes of address space for its shadow memory: no cap there.
    if "libasan" not in os.environ.get("LD_PRELOAD", ""):
        resource.setrlimit(resource.RLIMIT_AS, (6 << 30, 6 << 30))
    names_file, start, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    names = [n for n in open(names_file).read().split() if n]
    fd = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    sw = Sweep(fd)
    for i in range(start, len(names)):
        sw.index = i
        sw.sweep(names[i])
    sw.write(f"D\t{sw.calls}")
    os.close(fd)


if __name__ == "__main__":
    main()
